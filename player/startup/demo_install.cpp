#include "player/startup/demo_install.h"

#include "platform/database.h"
#include "platform/paths.h"
#include "player/library/demo_library.h"
#include "player/startup/db_files.h"
#include "player/settings/net_path.h"
#include "player/settings/setup_schema.h"
#include "player/settings/snviis_ini.h"

namespace snv {

int MakeDemoInstall(int count, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return -1;
    };
    if (!EnsureInstallFolder()) return fail(QStringLiteral("cannot create the install folder ") + InstallDir());
    const bool fresh = !InstallFolderHoldsDatabases();
    if (!EnsureInstallDatabases())
        return fail(QStringLiteral("cannot make the databases of the install folder ") + InstallDir());
    if (fresh) {
        // The jukebox starts by itself, with the seventh player on: its item
        // plays while the next set is loaded, so a set change is not silent.
        Database setup = Database::open(SettingsDatabasePath(), nullptr, Database::Sharing::Separate);
        if (!setup.executeNative(
                QStringLiteral("UPDATE \"Setup\" SET \"Use Schedule\" = 1, \"Use Weekday Filter\" = 1")))
            return fail(QStringLiteral("cannot write ") + SettingsDatabasePath() + QStringLiteral(": ") +
                        setup.lastError());
        // Listener requests are taken in from the first start.
        if (!WriteSnviisIntakeOn()) return fail(QStringLiteral("cannot write ") + MapPath(SnviisIniPath()));
    }
    const QString db = MapPath(defaultActiveDatabase());
    const int rows = MakeDemoLibrary(db, InstallDir() + QStringLiteral("/demo"), DemoSongs(count), error);
    CloseConnections(db);
    CloseConnections(SettingsDatabasePath());
    return rows;
}

}  // namespace snv
