/*
 * Translates the drive letter of a path between the master computer and this one. ReadDriveTable
 * loads the letter pairs, and the caller hands them to MapNetPath, which uses NetPathMappable as
 * its gate.
 */
#include "player/settings/net_path.h"

#include "platform/database.h"
#include "platform/errors.h"
#include "platform/recordset.h"
#include "platform/text.h"

namespace snv {

bool NetPathMappable(const QString& path, int runMode) {
    if (runMode != 1 || path.size() < 2) return false;
    const QChar c = path.at(0);
    const bool letter = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                        (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    return letter && path.at(1) == QLatin1Char(':');
}

QString MapNetPath(const QString& path, int netFlag, int runMode, const std::vector<DrivePair>& rows) {
    if (!NetPathMappable(path, runMode)) return path;
    const QString first = LCase(path.left(1));
    QString letter = path.left(1);
    // Each row is compared with the original letter, not the translated one, so rows do not chain:
    // with netFlag 1 and the pairs d/e and e/f, "D:\x" becomes "e:\x".
    for (const DrivePair& row : rows) {
        if (netFlag == 1) {
            if (LCase(row.AliasDrive) == first) letter = LCase(row.Drive);
        } else {
            if (LCase(row.Drive) == first) letter = LCase(row.AliasDrive);
        }
    }
    // Mid counts from 1, so 3 is the character after the colon. Without a matching row the letter
    // keeps its case.
    return letter + QLatin1Char(':') + Mid(path, 3);
}

std::vector<DrivePair> ReadDriveTable(const QString& settingsDb) {
    QString error;
    Database db = Database::open(settingsDb, &error);
    if (!db.isOpen()) Fail(QStringLiteral("drive table: ") + error);
    Recordset rs;
    if (!rs.open(db, QStringLiteral("DriveLookup"))) Fail(QStringLiteral("drive table: ") + rs.lastError());
    std::vector<DrivePair> rows;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) rows.push_back({rs.value(1).toText(), rs.value(2).toText()});
    return rows;
}

}  // namespace snv
