#pragma once
// A test on an install folder set up as a fresh install (Setup.mdb and an
// empty dj1.mdb), with helpers to read and change its databases.

#include <QDir>
#include <QFile>
#include <QStringList>

#include "platform/database.h"
#include "platform/recordset.h"
#include "player/startup/db_files.h"
#include "tests/support/startup_fixture.h"

namespace snv::testing {

class InstallTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        ASSERT_TRUE(EnsureInstallDatabases());
    }
    void TearDown() override {
        // Nothing of the program keeps a database of this folder open.
        for (const QString& f : QDir(home.path()).entryList({"*.mdb"}, QDir::Files)) CloseConnections(home.filePath(f));
        StartupTest::TearDown();
    }
    // A file of the install folder by name; an absolute path stays as it is.
    QString file(const QString& name) const { return QDir(home.path()).filePath(name); }
    bool exists(const QString& name) const { return QFile::exists(file(name)); }

    // Adds songs by title to the music database file `name`.
    void addSongs(const QString& name, const QStringList& titles) {
        Database d = Database::open(file(name), nullptr, Database::Sharing::Separate);
        ASSERT_TRUE(d.isOpen()) << name.toStdString();
        for (const QString& t : titles)
            ASSERT_TRUE(d.executeNative("INSERT INTO Recordings1 (Title) VALUES (?1)", {Value(t)}));
    }
    // The song titles of a music database file in key order; "<unreadable>" when it cannot be opened.
    QString titles(const QString& name) const {
        Database d = Database::open(file(name), nullptr, Database::Sharing::Separate);
        if (!d.isOpen()) return QStringLiteral("<unreadable>");
        QStringList out;
        Recordset rs;
        if (!rs.open(d, "SELECT Title FROM Recordings1 ORDER BY RecID")) return QStringLiteral("<unreadable>");
        for (; !rs.Eof(); rs.MoveNext()) out << rs.value(0).toText();
        return out.join(',');
    }
    // Sets fields of the settings row (native SQL on Setup.mdb).
    void setRow(const QString& assignments, const QList<Value>& params = {}) {
        Database d = Database::open(file("Setup.mdb"), nullptr, Database::Sharing::Separate);
        ASSERT_TRUE(d.isOpen());
        ASSERT_TRUE(d.executeNative("UPDATE Setup SET " + assignments, params)) << d.lastError().toStdString();
    }
    Value rowField(const char* column) const {
        Database d = Database::open(file("Setup.mdb"), nullptr, Database::Sharing::Separate);
        const auto v = d.scalar(
            QStringLiteral("SELECT \"%1\" FROM Setup ORDER BY SetupID LIMIT 1").arg(QLatin1String(column)));
        return v ? *v : Value();
    }
};

}  // namespace snv::testing
