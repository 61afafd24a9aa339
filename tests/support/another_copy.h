#pragma once
// Another running copy of the program, started from any install folder, as a
// database file sees it: it holds the database's lock shared and has a
// connection open, until end().

#include <sys/stat.h>

#include <QFile>
#include <QString>

#include "platform/database.h"
#include "platform/db_lock.h"

namespace snv::testing {

class AnotherCopy {
public:
    explicit AnotherCopy(const QString& dbPath) {
        lock.setDatabase(dbPath);
        if (lock.lockShared()) db = Database::open(dbPath, nullptr, Database::Sharing::Separate);
    }
    bool running() const { return lock.held() && db.isOpen(); }
    void end() {
        db.close();
        lock.unlock();
    }

    DatabaseLock lock;
    Database db;
};

// The file's inode: a file replaced by a rename has a new one.
inline ino_t inodeOf(const QString& path) {
    struct stat s {};
    return ::stat(QFile::encodeName(path).constData(), &s) == 0 ? s.st_ino : 0;
}

}  // namespace snv::testing
