#include "platform/paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

namespace snv {

namespace {

// Root below which no path can exist: /dev/null is a file, not a folder.
const QString kNowhere = QStringLiteral("/dev/null/snv-unmapped");

bool hasDrive(const QString& p) {
    return p.size() >= 2 && p[1] == QLatin1Char(':') && p[0].isLetter() && p[0].unicode() < 128;
}

bool isUnc(const QString& p) {
    return p.startsWith(QLatin1String("\\\\")) || p.startsWith(QLatin1String("//")) ||
           p.startsWith(QLatin1String("\\/")) || p.startsWith(QLatin1String("/\\"));
}

QStringList parts(const QString& rest) {
    QString r = rest;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return r.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Appends the parts below base, each matched without regard to case when it
// does not exist as written.
QString joinBelow(const QString& base, const QStringList& ps) {
    QString path = base;
    bool exists = QFileInfo(path).isDir();
    for (const QString& part : ps) {
        QString next = path.endsWith(QLatin1Char('/')) ? path + part : path + QLatin1Char('/') + part;
        if (exists && part != QLatin1String(".") && part != QLatin1String("..") && !QFileInfo::exists(next)) {
            const QStringList entries = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                             QDir::NoDotAndDotDot);
            QString match;
            int count = 0;
            for (const QString& e : entries) {
                if (e.compare(part, Qt::CaseInsensitive) == 0) {
                    match = e;
                    ++count;
                }
            }
            if (count == 1) next = path.endsWith(QLatin1Char('/')) ? path + match : path + QLatin1Char('/') + match;
        }
        path = next;
        exists = exists && QFileInfo(path).isDir();
    }
    return path;
}

// The drive table's entries: letter and mount point.
std::vector<std::pair<QChar, QString>> driveTable() {
    std::vector<std::pair<QChar, QString>> out;
    const QString table = qEnvironmentVariable("SNV_DRIVES");
    for (const QString& entry : table.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        QString key = entry.left(eq).trimmed().toLower();
        if (key.endsWith(QLatin1Char(':'))) key.chop(1);
        const QString mount = entry.mid(eq + 1).trimmed();
        if (key.size() == 1 && key[0].isLetter() && !mount.isEmpty()) out.emplace_back(key[0], mount);
    }
    return out;
}

// The rest of path below base ("" for base itself), or nothing when path is not below base.
std::optional<QString> below(const QString& path, const QString& base) {
    const QString b = QDir::cleanPath(base);
    if (path == b) return QString();
    const QString prefix = b.endsWith(QLatin1Char('/')) ? b : b + QLatin1Char('/');
    if (!path.startsWith(prefix)) return std::nullopt;
    return path.mid(prefix.size());
}

// Whether two native paths name one file: the same text, or for files that
// exist the same real path.
bool sameFile(const QString& a, const QString& b) {
    if (a == b) return true;
    const QString realA = QFileInfo(a).canonicalFilePath();
    return !realA.isEmpty() && realA == QFileInfo(b).canonicalFilePath();
}

// The mount point of a drive letter, "" when the drive table has none.
QString driveMount(QChar letter) {
    for (const auto& [key, mount] : driveTable())
        if (key == letter) return mount;
    return QString();
}

}  // namespace

QString InstallDir() {
    const QString home = qEnvironmentVariable("SNV_HOME");
    if (!home.isEmpty()) return QDir::cleanPath(home);
    return QDir::homePath() + QStringLiteral("/ktrvsnv");
}

bool pathExists(const QString& programPath) { return QFileInfo::exists(MapPath(programPath)); }

QString MapPath(const QString& programPath) {
    const QString p = programPath;
    if (isUnc(p)) return kNowhere + QStringLiteral("/unc/") + parts(p).join(QLatin1Char('/'));
    QChar drive;
    QString rest;
    if (hasDrive(p)) {
        drive = p[0].toLower();
        rest = p.mid(2);
    } else if (p.startsWith(QLatin1Char('\\'))) {
        // Root of the current drive, which is c:.
        drive = QLatin1Char('c');
        rest = p;
    } else {
        return p;  // native absolute or relative
    }
    QStringList ps = parts(rest);
    if (drive == QLatin1Char('c')) {
        if (!ps.isEmpty() && ps.first().compare(QLatin1String("ktrvsnv"), Qt::CaseInsensitive) == 0) {
            ps.removeFirst();
            return joinBelow(InstallDir(), ps);
        }
        return joinBelow(QStringLiteral("/"), ps);
    }
    const QString mount = driveMount(drive);
    if (mount.isEmpty()) return kNowhere + QLatin1Char('/') + drive + QLatin1Char('/') + ps.join(QLatin1Char('/'));
    return joinBelow(QDir::cleanPath(mount), ps);
}

QString ProgramPath(const QString& nativePath) {
    if (!nativePath.startsWith(QLatin1Char('/'))) return nativePath;
    const QString path = QDir::cleanPath(nativePath);
    auto programForm = [](const QString& head, const QString& rest) {
        QString r = rest;
        r.replace(QLatin1Char('/'), QLatin1Char('\\'));
        return r.isEmpty() ? head : head + QLatin1Char('\\') + r;
    };
    // The deepest folder that holds the path decides: the install folder or a mount.
    QString bestHead, bestRest;
    qsizetype bestLength = -1;
    auto consider = [&](const QString& head, const QString& folder) {
        const QString f = QDir::cleanPath(folder);
        if (auto rest = below(path, f); rest && f.size() > bestLength) {
            bestHead = head;
            bestRest = *rest;
            bestLength = f.size();
        }
    };
    // Each folder also by its real path, when a link leads to it.
    auto considerBoth = [&](const QString& head, const QString& folder) {
        consider(head, folder);
        const QString real = QFileInfo(folder).canonicalFilePath();
        if (!real.isEmpty() && real != QDir::cleanPath(folder)) consider(head, real);
    };
    considerBoth(QStringLiteral("c:\\ktrvsnv"), InstallDir());
    for (const auto& [letter, mount] : driveTable()) considerBoth(QString(letter) + QLatin1Char(':'), mount);
    // Anything else lies below the local root, which is drive c:.
    const QString form = bestLength >= 0 ? programForm(bestHead, bestRest)
                                         : programForm(QStringLiteral("c:"), path.mid(1));
    // A form that would lead to another file is not given: a name holding a
    // backslash (which the program's form reads as a folder separator), a
    // folder at the root named like the install folder ("/ktrvsnv/a.wav"),
    // a part another entry matches without regard to case. The native path
    // stays, which leads to itself.
    return sameFile(MapPath(form), path) ? form : path;
}

QString StoredPath(const QString& path) {
    const QString native = MapPath(path);
    if (!native.startsWith(QLatin1Char('/')) || native.startsWith(kNowhere)) return path;
    return ProgramPath(native);
}

QString PathMapper::map(const QString& programPath) {
    // Only a file below a drive's folder ("x:\...\name") is worth the cache;
    // anything else maps at once.
    const qsizetype sep = std::max(programPath.lastIndexOf(QLatin1Char('\\')),
                                   programPath.lastIndexOf(QLatin1Char('/')));
    if (!hasDrive(programPath) || sep < 2) return MapPath(programPath);
    const QString name = programPath.mid(sep + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return MapPath(programPath);
    const QString key = programPath.left(sep);
    auto found = folders_.find(key);
    if (found == folders_.end()) {
        Folder f;
        // The root of c:, where the install folder's name maps by a rule of its own.
        f.rootOfC = programPath[0].toLower() == QLatin1Char('c') && parts(key.mid(2)).isEmpty();
        f.native = MapPath(key);
        f.isDir = QFileInfo(f.native).isDir();
        found = folders_.insert(key, f);
    }
    Folder& folder = *found;
    if (folder.rootOfC && name.compare(QLatin1String("ktrvsnv"), Qt::CaseInsensitive) == 0) return MapPath(programPath);
    const auto join = [&folder](const QString& n) {
        return folder.native.endsWith(QLatin1Char('/')) ? folder.native + n : folder.native + QLatin1Char('/') + n;
    };
    const QString path = join(name);
    if (!folder.isDir || QFileInfo::exists(path)) return path;
    // Not there as written: the one entry that matches without regard to case, as MapPath takes it.
    if (!folder.listed) {
        folder.listed = true;
        for (const QString& e :
             QDir(folder.native).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            folder.byFoldedName[e.toCaseFolded()] << e;
    }
    const QStringList matches = folder.byFoldedName.value(name.toCaseFolded());
    return matches.size() == 1 ? join(matches.first()) : path;
}

QString StoredFormProblem(const QString& nativePath) {
    const QString stored = StoredPath(nativePath);
    const QString there = QFileInfo(nativePath).canonicalFilePath();
    if (hasDrive(stored) && !there.isEmpty() && QFileInfo(MapPath(stored)).canonicalFilePath() == there)
        return QString();
    // The part that stands in the way, from the name back to the root.
    const QStringList names = nativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = names.size() - 1; i >= 0; --i) {
        const QString& name = names[i];
        const QString whose = i == names.size() - 1 ? QStringLiteral("its name")
                                                    : QStringLiteral("the name of the folder ") + name;
        if (name.contains(QLatin1Char('\\'))) return QStringLiteral("a backslash in ") + whose;
        if (name.contains(QChar::ReplacementCharacter)) return whose + QStringLiteral(" is no UTF-8 text");
    }
    if (there.isEmpty()) return QStringLiteral("it is not there");
    return QStringLiteral("its path in the program's form names another file");
}

QStringList DriveLetters() {
    QStringList out{QStringLiteral("c:")};
    for (const auto& entry : driveTable()) {
        const QString drive = QString(entry.first) + QLatin1Char(':');
        if (!out.contains(drive)) out << drive;
    }
    return out;
}

bool IsOnDriveC(const QString& path) {
    if (hasDrive(path)) return path[0].toLower() == QLatin1Char('c');
    if (isUnc(path)) return false;
    return path.startsWith(QLatin1Char('/'));
}

bool EnsureInstallFolder() {
    const QString dir = InstallDir();
    bool ok = QDir().mkpath(dir);
    for (const char* sub : {"web", "station", "manual", "whlp"})
        ok = QDir().mkpath(dir + QLatin1Char('/') + QLatin1String(sub)) && ok;
    return ok;
}

InstanceLock::InstanceLock(const QString& name, const QString& dir)
    : path_(dir + QStringLiteral("/.") + name + QStringLiteral(".lock")) {}

InstanceLock::~InstanceLock() { unlock(); }

QString InstallFolderProblem() {
    const QString dir = InstallDir();
    auto why = [] { return QString::fromLocal8Bit(std::strerror(errno)); };
    if (!QDir().mkpath(dir)) {
        // mkpath does not keep errno: ask the system once more for the reason.
        errno = 0;
        ::mkdir(QFile::encodeName(dir).constData(), 0777);
        return QStringLiteral("the folder %1 cannot be made (%2)")
            .arg(dir, errno ? why() : QStringLiteral("unknown reason"));
    }
    if (::access(QFile::encodeName(dir).constData(), W_OK) != 0)
        return QStringLiteral("nothing can be written in the folder %1 (%2)").arg(dir, why());
    for (const char* name : {"Setup.mdb", "djbp.ini"}) {
        const QString file = joinBelow(dir, {QLatin1String(name)});
        if (QFileInfo::exists(file) && ::access(QFile::encodeName(file).constData(), W_OK) != 0)
            return QStringLiteral("the file %1 cannot be written (%2)").arg(file, why());
    }
    return QString();
}

bool InstanceLock::tryLock() {
    if (fd_ >= 0) return true;
    error_.clear();
    QDir().mkpath(QFileInfo(path_).absolutePath());
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error_ = QStringLiteral("the lock file %1 cannot be opened (%2)")
                     .arg(path_, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

bool InstanceLock::tryLockWithin(int ms) {
    QElapsedTimer waited;
    waited.start();
    while (!tryLock()) {
        if (!error_.isEmpty() || waited.elapsed() >= ms) return false;
        QThread::msleep(50);
    }
    return true;
}

void InstanceLock::unlock() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

}  // namespace snv
