#include "platform/process_identity.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace snv {

namespace {

QByteArray readProcFile(const QString& path, int* error = nullptr) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QFile::exists(path) ? EACCES : ENOENT;
        return QByteArray();
    }
    if (error) *error = 0;
    return f.readAll();
}

QString bootId() {
    return QString::fromLatin1(readProcFile(QStringLiteral("/proc/sys/kernel/random/boot_id")).trimmed());
}

// The fields of /proc/<pid>/stat after the name: the state first, the
// start in clock ticks as the 20th. Empty when there is no such process.
QList<QByteArray> statFields(long long pid, int* error) {
    const QByteArray stat = readProcFile(QStringLiteral("/proc/%1/stat").arg(pid), error);
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) return {};
    return stat.mid(close + 2).split(' ');
}

// The executable's path; "" when it cannot be read (another user's process).
QString programOf(long long pid) {
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    // A program replaced on disk while it runs still is that program.
    static const QString kDeleted = QStringLiteral(" (deleted)");
    return exe.endsWith(kDeleted) ? exe.left(exe.size() - kDeleted.size()) : exe;
}

}  // namespace

ProcessIdentity processIdentity(long long pid) {
    if (pid <= 0) return {};
    int error = 0;
    const QList<QByteArray> fields = statFields(pid, &error);
    if (fields.size() < 20 || fields[0] == "Z") return {};
    const QString boot = bootId();
    return {programOf(pid), boot.isEmpty() ? QString() : boot + QLatin1Char(' ') + QString::fromLatin1(fields[19])};
}

ProcessMatch matchProcess(long long pid, const ProcessIdentity& who) {
    if (pid <= 0 || (who.program.isEmpty() && who.started.isEmpty())) return ProcessMatch::Unknown;
    if (!who.started.isEmpty()) {
        const QString boot = bootId();
        // A process of an earlier boot of this computer has ended.
        if (!boot.isEmpty() && !who.started.startsWith(boot + QLatin1Char(' '))) return ProcessMatch::Other;
    }
    int error = 0;
    const QList<QByteArray> fields = statFields(pid, &error);
    if (fields.isEmpty()) return error == ENOENT ? ProcessMatch::Other : ProcessMatch::Unknown;
    if (fields.size() < 20) return ProcessMatch::Unknown;
    if (fields[0] == "Z") return ProcessMatch::Other;  // ended, waiting for its parent
    const QString program = programOf(pid);
    if (!who.program.isEmpty() && !program.isEmpty() && program != who.program) return ProcessMatch::Other;
    if (!who.started.isEmpty()) {
        const QString ticks = who.started.section(QLatin1Char(' '), 1);
        return ticks == QString::fromLatin1(fields[19]) ? ProcessMatch::Same : ProcessMatch::Other;
    }
    // Known by its program only.
    return program.isEmpty() ? ProcessMatch::Unknown : ProcessMatch::Same;
}

QString processName(long long pid) {
    if (pid <= 0) return QString();
    return QString::fromLocal8Bit(readProcFile(QStringLiteral("/proc/%1/comm").arg(pid)).trimmed());
}

long long processWithFileOpen(const QString& path) {
    struct stat file {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0) return 0;
    const long long self = ::getpid();
    DIR* procs = ::opendir("/proc");
    if (!procs) return 0;
    long long found = 0;
    while (found == 0) {
        const dirent* p = ::readdir(procs);
        if (!p) break;
        char* end = nullptr;
        const long long pid = std::strtoll(p->d_name, &end, 10);
        if (pid <= 0 || *end != '\0' || pid == self) continue;
        const std::string fdDir = std::string("/proc/") + p->d_name + "/fd";
        DIR* fds = ::opendir(fdDir.c_str());
        if (!fds) continue;  // ended meanwhile, or not ours to look at
        while (const dirent* f = ::readdir(fds)) {
            if (f->d_name[0] == '.') continue;
            struct stat open {};
            if (::stat((fdDir + "/" + f->d_name).c_str(), &open) == 0 && open.st_dev == file.st_dev &&
                open.st_ino == file.st_ino) {
                found = pid;
                break;
            }
        }
        ::closedir(fds);
    }
    ::closedir(procs);
    return found;
}

}  // namespace snv
