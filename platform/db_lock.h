#pragma once
// The lock of one database file, beside it: "<folder>/.<file name>.lock"
// (for c:\ktrvsnv\dj1.mdb the file .dj1.mdb.lock in the install folder).
//
// Every copy of the program holds the lock shared for as long as it has the
// database open; the start-up upkeep replaces the database file (restore,
// compaction) only while it holds the lock exclusively, so it never renames
// a new file over a database that another copy, started from any install
// folder, still has open. The lock follows the file itself (its folder,
// after symbolic links are resolved), not the name an install folder gives
// it, and lives on the database's own file system, so copies on other
// computers that reach the file over a network share meet it too.
//
// The lock is an open-file-description lock (fcntl F_OFD_SETLK): two
// DatabaseLock objects conflict also inside one process, a shared lock is
// raised to exclusive and lowered again in one step, and the operating
// system drops it when the process ends, also after a crash. The program
// never deletes the lock file; someone else may (a clean-up, an operator).
// A lock held on a file that is no longer at its path protects nothing: the
// next copy makes a new file and finds it free. So a holder checks, before
// each step that relies on the lock and at least each minute (keep()), that
// the file at the path is the one it locked (the same device and inode), and
// takes the lock again on the new file when it is not.

#include <QString>

namespace snv {

class DatabaseLock {
public:
    DatabaseLock() = default;
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

    // The lock file of a database path (program form or native).
    static QString lockFileOf(const QString& dbPath);

    // Points the lock at the database at dbPath; a lock held on another
    // file is let go first. The same file keeps the lock as held.
    void setDatabase(const QString& dbPath);
    QString lockFile() const { return lockFile_; }

    // Take (or lower to) the shared lock without waiting; true when held.
    // Both calls first take the lock again on the file now at the path
    // when the one held is no longer there.
    bool lockShared();
    // Take (or raise to) the exclusive lock without waiting; false when
    // another holder has the lock or the lock file cannot be opened for
    // writing. A shared lock held before stays held on failure.
    bool lockExclusive();
    void unlock();

    // Whether the lock is held on the file that is now at its path.
    bool onItsFile() const;
    // The lock held in the same mode on the file now at its path when the
    // one it was held on was removed or replaced (said in the log); true
    // when it is held on that file. Nothing to do when nothing is held.
    bool keep();

    bool held() const { return mode_ != Mode::None; }
    bool exclusive() const { return mode_ == Mode::Exclusive; }
    // Why the last lock call failed ("" after a success).
    QString lastError() const { return error_; }

private:
    enum class Mode { None, Shared, Exclusive };
    bool openFile(bool forWriting);
    bool setLock(short type);
    // Lets go a lock whose file is no longer at its path (its mode kept in `was`).
    bool dropIfMoved(Mode& was);

    QString lockFile_;
    int fd_ = -1;
    bool writable_ = false;
    Mode mode_ = Mode::None;
    QString error_;
};

// Numbered locks of one database file, in a second lock file beside it:
// "<folder>/.<file name>.slots.lock", found as DatabaseLock finds its file.
// A slot is one byte of that file; its holder locks it exclusively (an
// open-file-description lock, dropped by the operating system when the
// holder's process ends) and any copy, on any computer that reaches the
// file, can ask whether someone holds it. A record that names a slot is
// thereby owned by a living process for as long as the slot is held.
//
// The holder also writes its byte: a free slot whose byte this file holds
// was held on this very file, and its holder is gone. A free slot whose
// byte the file lacks was held, if at all, on a file that has been removed
// since; its holder, if it lives, takes the slot again on the new file
// within its minute (keep()), so until the file is older than
// kRetakeSeconds nobody can say.
class DatabaseSlotLock {
public:
    DatabaseSlotLock() = default;
    ~DatabaseSlotLock();
    DatabaseSlotLock(const DatabaseSlotLock&) = delete;
    DatabaseSlotLock& operator=(const DatabaseSlotLock&) = delete;

    static QString slotFileOf(const QString& dbPath);

    // Holds slot `slot` (1 and up) of the database at dbPath without
    // waiting; a slot held before is let go first. False when another holder
    // has it or the lock file cannot be opened for writing.
    bool hold(const QString& dbPath, long long slot);
    void release();
    bool held() const { return fd_ >= 0; }
    // The slot was held, its file was removed or replaced, and it could not
    // be held again on the file now at the path (lastError() says why).
    bool lost() const { return fd_ < 0 && slot_ > 0; }
    QString lastError() const { return error_; }

    // Whether the slot is held on the file that is now at its path.
    bool onItsFile() const;
    // The slot held again on the file now at its path when the one it was
    // held on was removed or replaced (said in the log), or when it was
    // lost: a slot that cannot be held again stays lost, and each call tries
    // again (the caller says so). True when it is held on the file now at
    // its path. Nothing to do when nothing is held or lost.
    bool keep();

    enum class Holder { Nobody, Someone, Unknown };
    // Whether a holder (a DatabaseSlotLock of this process too) has the
    // slot; Unknown when the lock file cannot be opened or asked, or when
    // the slot is free on a file younger than kRetakeSeconds that was never
    // held at that slot (a holder may still come back to it).
    static Holder holderOf(const QString& dbPath, long long slot);
    // How long after a lock file changed a holder may still be on its way
    // back to it: the minute between its checks and a margin.
    static constexpr long long kRetakeSeconds = 150;

private:
    bool holdOn(const QString& file, long long slot);

    int fd_ = -1;
    QString file_;
    QString dbPath_;
    long long slot_ = 0;
    QString error_;
};

}  // namespace snv
