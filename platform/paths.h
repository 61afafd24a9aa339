#pragma once
// Where the program's Windows-style paths live on this machine.
//
// The program names its files as they were named on the original machine:
// "c:\ktrvsnv\djbp.ini", a database on "d:\music\dj1.mdb". MapPath turns such
// a name into a path here:
//   - "c:\ktrvsnv\..." (any case, either slash) -> the install folder
//     (InstallDir()) followed by the rest;
//   - any other "c:\..." -> the rest below the local root "/";
//   - another drive letter "x:\..." -> the rest below the mount point that the
//     drive table gives for x (environment SNV_DRIVES, "d=/mnt/d;e=/media/e",
//     empty by default);
//   - a drive letter missing from the table, and a network path
//     "\\host\share\...", -> a path below /dev/null, which can neither exist
//     nor be created, so opening, testing or creating such a file fails
//     cleanly as it would for a drive that is not there;
//   - a native absolute path ("/home/...") and a relative path -> unchanged.
// Windows file names ignore case; where a part of the mapped path does not
// exist as written but one folder entry matches it without regard to case,
// that entry is used.

#include <QHash>
#include <QString>
#include <QStringList>

namespace snv {

// The install folder: environment SNV_HOME, else ~/ktrvsnv.
QString InstallDir();

QString MapPath(const QString& programPath);
// True when the file or folder a program path names exists here.
bool pathExists(const QString& programPath);

// The program's form of a native path, the inverse of MapPath: a path in the
// install folder becomes "c:\ktrvsnv\..." and a path below a mount of the
// drive table "x:\..." (the deepest of these folders decides); any other
// absolute path "c:" followed by the path ("/music/a.wav" -> "c:\music\a.wav").
// Paths that are not native absolute ones (already in the program's form,
// relative) come back unchanged. Every path the program stores (a song's
// file, a database picked in a file box) goes through it, so one file has one
// stored form and a file on another computer's drive counts as remote.
// The install folder and the mounts count also by their real paths (a link
// to one of them). A path whose program form would lead to another file (a
// name holding a backslash, "/ktrvsnv/a.wav" beside an install folder
// elsewhere) comes back as it is: MapPath leaves native paths unchanged.
QString ProgramPath(const QString& nativePath);

// The one form in which a song's file is stored and compared: the program
// form of the file a path leads to here, ProgramPath(MapPath(path)). So
// "c:\home\me\ktrvsnv\a.wav" (the install folder reached from the root of
// c:), "/home/me/ktrvsnv/a.wav" and "C:/KTRVSNV/a.wav" all give
// "c:\ktrvsnv\a.wav". A path that leads nowhere here (a drive missing from
// the drive table, a network path) and anything that is no absolute path (a
// relative path, an address) comes back unchanged.
QString StoredPath(const QString& path);

// MapPath for many paths in one pass (the song table's files): each folder
// is mapped once and a name not there as written is matched without regard
// to case in one listing of its folder. Gives what MapPath gives while the
// folders it has seen do not change; a mapper lives for one pass.
class PathMapper {
public:
    QString map(const QString& programPath);

private:
    struct Folder {
        QString native;
        bool rootOfC = false;
        bool isDir = false;
        bool listed = false;
        QHash<QString, QStringList> byFoldedName;
    };
    QHash<QString, Folder> folders_;
};

// Why a native file or folder has no stored form of the program's own
// ("x:\..."), one that MapPath leads back to it; "" when it has one. The
// reasons: a name holding a backslash (which the program's form reads as a
// folder separator), a name that is no UTF-8 text (it names no file once
// read), a program form that leads to another file ("/ktrvsnv/..." beside an
// install folder elsewhere). StoredPath keeps such a path native, but the
// program's lists, titles and pages split a stored path at its backslashes:
// the folder import adds only files that have the program's form.
QString StoredFormProblem(const QString& nativePath);

// The drives this machine shows: "c:" and the drives of the drive table
// (SNV_DRIVES) in its order, each once.
QStringList DriveLetters();
// True for "c:..." in any case and for native absolute paths; false for other
// drive letters, network paths and relative paths. Start-up uses it to tell a
// database on this machine from one on another computer.
bool IsOnDriveC(const QString& path);

// Creates the install folder and the subfolders the programs' fixed paths
// use (web, station, manual, whlp) when missing. False when one cannot be
// created.
bool EnsureInstallFolder();

// What keeps the program from writing its install folder, "" when nothing:
// the folder cannot be made, or the folder or a file in it that the program
// rewrites (Setup.mdb, djbp.ini) cannot be written. Names the folder or file,
// the failing operation and the system's reason.
QString InstallFolderProblem();

// An exclusive lock held for the life of the object, one per install folder
// and program name: tells start-up whether another copy of the program runs.
// The lock is an flock() on a lock file in the install folder, so the
// operating system drops it when the process ends, also after a crash. It is
// held by the process through this object: a second InstanceLock for the
// same name, also in the same process, does not get it.
// How long a start waits for a copy that holds the install folder to end
// before it takes that copy as running.
inline constexpr int kEndingHolderWaitMs = 3000;

class InstanceLock {
public:
    explicit InstanceLock(const QString& name, const QString& dir = InstallDir());
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock without waiting; true when this object holds it now.
    // False when another holder has it or the lock file cannot be opened;
    // in the second case lastError() names the file and the reason.
    bool tryLock();
    // Tries again until the lock is taken or `ms` have passed: a holder
    // that was just killed lets go only once the system has ended it.
    bool tryLockWithin(int ms);
    bool held() const { return fd_ >= 0; }
    void unlock();
    QString lastError() const { return error_; }

private:
    QString path_;
    int fd_ = -1;
    QString error_;
};

}  // namespace snv
