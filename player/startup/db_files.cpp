#include "player/startup/db_files.h"

#include <QFileInfo>

#include "platform/paths.h"
#include "platform/text.h"
#include "player/library/schema.h"
#include "player/startup/net_path.h"
#include "player/startup/setup_schema.h"
#include "shared/station_files.h"

namespace snv {

QString NumberedDatabaseName(int n) { return QStringLiteral("c:\\ktrvsnv\\dj") + Str(n) + QStringLiteral(".mdb"); }

bool DatabaseFileExists(const QString& path) { return !path.isEmpty() && QFileInfo(MapPath(path)).isFile(); }

bool IsWorkingCopyName(const QString& path) {
    QString name = path;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1).trimmed();
    for (const char* reserved : {"djbk.mdb", "djrestore.mdb", "djbaksun.mdb", "djbakthu.mdb"})
        if (name.compare(QLatin1String(reserved), Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool UsableDatabasePath(const QString& path) { return DatabaseFileExists(path) && !IsWorkingCopyName(path); }

bool EnsureInstallDatabases() {
    if (DatabaseFileExists(SettingsDatabasePath())) return true;
    bool ok = true;
    if (!DatabaseFileExists(defaultActiveDatabase())) ok = CreateMusicDatabase(MapPath(defaultActiveDatabase()));
    ok = EnsureNewInstallStationFiles() && ok;
    return CreateSetupDatabase(MapPath(SettingsDatabasePath())) && ok;
}

}  // namespace snv
