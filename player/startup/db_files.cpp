/*
 * Judges which database files can serve as the music database and makes the ones a start needs.
 * EnsureInstallDatabases takes one of three paths: nothing to do when the settings database
 * exists, new settings alone when the folder already holds the program's databases, or a complete
 * new install. The small tests on names and tables also serve the choice of a usable path and of a
 * backup.
 */
#include "player/startup/db_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include "platform/database.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "player/library/schema.h"
#include "player/settings/net_path.h"
#include "player/settings/setup_schema.h"
#include "player/startup/make_qrys.h"
#include "shared/station_files.h"

namespace snv {

QString NumberedDatabaseName(int n) { return QStringLiteral("c:\\ktrvsnv\\dj") + Str(n) + QStringLiteral(".mdb"); }

bool DatabaseFileExists(const QString& path) { return !path.isEmpty() && QFileInfo(MapPath(path)).isFile(); }

bool IsWorkingCopyName(const QString& path) {
    QString name = path;
    // With one kind of separator, both path forms give the bare file name: "c:\ktrvsnv\DJBK.MDB"
    // yields "DJBK.MDB", which matches. Without a separator lastIndexOf gives -1, so the whole
    // string is taken.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1).trimmed();
    for (const char* reserved : {"djbk.mdb", "djrestore.mdb", "djbaksun.mdb", "djbakthu.mdb"})
        if (name.compare(QLatin1String(reserved), Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool UsableDatabasePath(const QString& path) {
    // The file test and the name test come first, so the tables are looked up only for a file that
    // passes both.
    return DatabaseFileExists(path) && !IsWorkingCopyName(path) && !LacksSongTable(path);
}

bool InstallFolderHoldsDatabases() {
    const QDir folder(InstallDir());
    // Hidden and system files are listed too, so a database with those attributes still counts as
    // an earlier install.
    const QStringList found = folder.entryList({QStringLiteral("*.mdb")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : found)
        if (name.compare(QLatin1String("Setup.mdb"), Qt::CaseInsensitive) == 0 ||
            name.startsWith(QLatin1String("dj"), Qt::CaseInsensitive))
            return true;
    return false;
}

bool EnsureInstallDatabases(bool* settingsReset) {
    if (settingsReset) *settingsReset = false;
    if (DatabaseFileExists(SettingsDatabasePath())) return true;
    if (InstallFolderHoldsDatabases()) {
        // Set up before: only the settings are made anew; every music database and backup stays as it is.
        const bool made = CreateSetupDatabase(MapPath(SettingsDatabasePath()));
        if (made && settingsReset) *settingsReset = true;
        return made;
    }
    // The result is held until the end: failed station files do not keep the databases from being
    // made, but the function still returns false.
    const bool station = EnsureNewInstallStationFiles();
    const QString music = MapPath(defaultActiveDatabase());
    if (!CreateMusicDatabase(music)) return false;
    // A new library comes with its stored queries, so the windows loaded
    // before the start-up's catalogue step (the jukebox page) find them.
    {
        Database db = Database::open(music, nullptr, Database::Sharing::Separate);
        if (!db.isOpen() || !WriteQueryCatalogue(db)) return false;
    }
    // The block above has already let go of its own connection; this closes those still open on
    // the new file.
    CloseConnections(music);
    return CreateSetupDatabase(MapPath(SettingsDatabasePath())) && station;
}

QString SettingsResetText() {
    return QStringLiteral("The settings database ") + SettingsDatabasePath() +
           QStringLiteral(
               " was missing and has been made anew: every setting is back at its start value (the jukebox no longer "
               "starts by itself). Check the settings in the setup window.");
}

QString CompactionTarget(const QString& dbPath) {
    struct stat db {
    }, home{};
    const QString folder = QFileInfo(MapPath(dbPath)).absolutePath();
    // st_dev tells file systems apart, and a rename works only within one. A database on another
    // file system therefore gets its compacted copy in its own folder; if either stat fails, the
    // usual place is used.
    if (::stat(QFile::encodeName(folder).constData(), &db) == 0 &&
        ::stat(QFile::encodeName(InstallDir()).constData(), &home) == 0 && db.st_dev != home.st_dev)
        return QDir(folder).filePath(QStringLiteral("djbk.mdb"));
    return dbfile::Compacted();
}

bool LacksSongTable(const QString& path) {
    const std::optional<bool> has = DatabaseHasTable(path, QStringLiteral("Recordings1"));
    // True only on a definite no. When the lookup gives no answer the result is false, so
    // UsableDatabasePath does not reject a file on that ground.
    return has && !*has;
}

QString NewestMusicBackup() {
    // The first backup in this order that surely has the song table wins. Here no answer counts as
    // no, the opposite of LacksSongTable, and an empty string means that none qualified.
    for (const QString& backup : {dbfile::Last(), dbfile::Last1(), dbfile::Last2()})
        if (DatabaseHasTable(backup, QStringLiteral("Recordings1")).value_or(false)) return backup;
    return QString();
}

}  // namespace snv
