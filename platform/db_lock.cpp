#include "platform/db_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "platform/paths.h"

namespace snv {

QString DatabaseLock::lockFileOf(const QString& dbPath) {
    if (dbPath.isEmpty()) return QString();
    const QFileInfo file(MapPath(dbPath));
    // The file itself decides, whatever link or install folder names it.
    const QString canonical = file.canonicalFilePath();
    const QFileInfo real(canonical.isEmpty() ? file.absoluteFilePath() : canonical);
    return real.absoluteDir().filePath(QStringLiteral(".") + real.fileName() + QStringLiteral(".lock"));
}

DatabaseLock::~DatabaseLock() { unlock(); }

void DatabaseLock::setDatabase(const QString& dbPath) {
    const QString file = lockFileOf(dbPath);
    if (file == lockFile_) return;
    unlock();
    lockFile_ = file;
}

bool DatabaseLock::openFile(bool forWriting) {
    if (fd_ >= 0 && (writable_ || !forWriting)) return true;
    if (lockFile_.isEmpty()) {
        error_ = QStringLiteral("no database named");
        return false;
    }
    const QByteArray native = QFile::encodeName(lockFile_);
    int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    bool writable = fd >= 0;
    // A folder that cannot be written still lets a copy share an existing lock file.
    if (fd < 0 && !forWriting) fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error_ = QStringLiteral("cannot open the lock file %1: %2")
                     .arg(lockFile_, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (fd_ >= 0) {
        // Only a shared lock can be held on a read-only descriptor: give it up for the new one.
        ::close(fd_);
        mode_ = Mode::None;
    }
    fd_ = fd;
    writable_ = writable;
    return true;
}

bool DatabaseLock::setLock(short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return true;
    error_ = errno == EAGAIN || errno == EACCES
                 ? QStringLiteral("another copy of the program has %1 open").arg(lockFile_)
                 : QStringLiteral("cannot lock %1: %2").arg(lockFile_, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

bool DatabaseLock::lockShared() {
    error_.clear();
    if (mode_ == Mode::Shared) return true;
    if (!openFile(false) || !setLock(F_RDLCK)) return false;
    mode_ = Mode::Shared;
    return true;
}

bool DatabaseLock::lockExclusive() {
    error_.clear();
    if (mode_ == Mode::Exclusive) return true;
    const Mode before = mode_;
    if (!openFile(true)) return false;
    if (!setLock(F_WRLCK)) {
        // Reopening for writing may have dropped a shared lock: take it back.
        if (before == Mode::Shared && mode_ == Mode::None && setLock(F_RDLCK)) mode_ = Mode::Shared;
        return false;
    }
    mode_ = Mode::Exclusive;
    return true;
}

void DatabaseLock::unlock() {
    if (fd_ >= 0) ::close(fd_);  // closing the descriptor drops its lock
    fd_ = -1;
    writable_ = false;
    mode_ = Mode::None;
}

namespace {

struct flock slotRange(short type, long long slot) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(slot);
    fl.l_len = 1;
    return fl;
}

}  // namespace

QString DatabaseSlotLock::slotFileOf(const QString& dbPath) {
    const QString lock = DatabaseLock::lockFileOf(dbPath);
    if (lock.isEmpty()) return lock;
    return lock.left(lock.size() - 5) + QStringLiteral(".slots.lock");
}

DatabaseSlotLock::~DatabaseSlotLock() { release(); }

bool DatabaseSlotLock::hold(const QString& dbPath, long long slot) {
    release();
    error_.clear();
    const QString file = slotFileOf(dbPath);
    if (file.isEmpty() || slot < 1) {
        error_ = QStringLiteral("no database or slot named");
        return false;
    }
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        error_ =
            QStringLiteral("cannot open the lock file %1: %2").arg(file, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct flock fl = slotRange(F_WRLCK, slot);
    if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        error_ = QStringLiteral("cannot lock slot %1 of %2: %3")
                     .arg(slot)
                     .arg(file, QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void DatabaseSlotLock::release() {
    if (fd_ >= 0) ::close(fd_);  // closing the descriptor drops its lock
    fd_ = -1;
}

DatabaseSlotLock::Holder DatabaseSlotLock::holderOf(const QString& dbPath, long long slot) {
    const QString file = slotFileOf(dbPath);
    if (file.isEmpty() || slot < 1) return Holder::Unknown;
    const QByteArray native = QFile::encodeName(file);
    int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Holder::Unknown;
    // A descriptor of its own: asking never disturbs a slot this process holds.
    struct flock fl = slotRange(F_WRLCK, slot);
    const bool asked = ::fcntl(fd, F_OFD_GETLK, &fl) == 0;
    ::close(fd);
    if (!asked) return Holder::Unknown;
    return fl.l_type == F_UNLCK ? Holder::Nobody : Holder::Someone;
}

}  // namespace snv
