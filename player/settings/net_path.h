#pragma once
// Drive letters in remote use. The song table stores paths with the drive
// letters of the master computer that plays them; this computer reaches the
// same files under letters of its own. The drive table DriveLookup of the
// settings database pairs them, one row per shared drive.

#include <QString>
#include <vector>

namespace snv {

// The settings database in the program's form (mapped through MapPath when opened).
inline QString SettingsDatabasePath() { return QStringLiteral("c:\\ktrvsnv\\Setup.mdb"); }

// One row of DriveLookup: field 1 the master's letter, field 2 this computer's.
struct DrivePair {
    QString AliasDrive;
    QString Drive;
};

// The path with its drive letter translated. netFlag 1: a stored path to be
// used here (master's letter to this computer's); any other value: a path of
// this computer to be stored (this computer's letter to the master's).
// Letters compare without regard to case; when several rows match, the last
// one wins; a translated letter is written in lower case.
//
// Only a path that begins with a drive letter and a colon is mapped, and only
// in remote use (runMode 1). Everything else comes back unchanged: playlist
// headers ("DJPL..."), CD track rows ("CD Media - ..."), stream addresses,
// network paths. The rest of the path is never shortened.
QString MapNetPath(const QString& path, int netFlag, int runMode, const std::vector<DrivePair>& rows);

// Whether MapNetPath would look at the drive table for this path.
bool NetPathMappable(const QString& path, int runMode);

// The rows of DriveLookup in table order, from the settings database file
// (a native path). Throws Failure when the database or the table cannot be read.
std::vector<DrivePair> ReadDriveTable(const QString& settingsDb);

}  // namespace snv
