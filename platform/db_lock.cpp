#include "platform/db_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/logging.h"
#include "platform/paths.h"

namespace snv {

namespace {

// Whether the open file is the one now at path: the same device and inode.
bool isFileAt(int fd, const QString& path) {
    struct stat open {};
    struct stat named {};
    if (::fstat(fd, &open) != 0 || ::stat(QFile::encodeName(path).constData(), &named) != 0) return false;
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

}  // namespace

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

bool DatabaseLock::onItsFile() const { return fd_ >= 0 && isFileAt(fd_, lockFile_); }

bool DatabaseLock::dropIfMoved(Mode& was) {
    was = mode_;
    if (fd_ < 0 || isFileAt(fd_, lockFile_)) return false;
    unlock();
    return true;
}

bool DatabaseLock::lockShared() {
    error_.clear();
    Mode before = Mode::None;
    const bool moved = dropIfMoved(before);
    if (mode_ == Mode::Shared) return true;
    if (!openFile(false) || !setLock(F_RDLCK)) return false;
    mode_ = Mode::Shared;
    if (moved)
        Notice(QStringLiteral("Database lock: %1 was removed or replaced; held again on the new file").arg(lockFile_));
    return true;
}

bool DatabaseLock::lockExclusive() {
    error_.clear();
    Mode before = Mode::None;
    const bool moved = dropIfMoved(before);
    if (mode_ == Mode::Exclusive) return true;
    if (!openFile(true)) return false;
    if (!setLock(F_WRLCK)) {
        // Reopening for writing (or a new file) may have dropped the lock held before: take it back shared.
        if (before != Mode::None && mode_ == Mode::None && setLock(F_RDLCK)) mode_ = Mode::Shared;
        return false;
    }
    mode_ = Mode::Exclusive;
    if (moved)
        Notice(QStringLiteral("Database lock: %1 was removed or replaced; held again on the new file").arg(lockFile_));
    return true;
}

bool DatabaseLock::keep() {
    if (!held()) return false;
    if (onItsFile()) return true;
    const bool again = mode_ == Mode::Exclusive ? lockExclusive() : lockShared();
    if (!again)
        Warning(QStringLiteral("Database lock: %1 was removed or replaced and cannot be held again: %2")
                    .arg(lockFile_, error_));
    return again && onItsFile();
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
    if (!holdOn(file, slot)) return false;
    dbPath_ = dbPath;
    return true;
}

bool DatabaseSlotLock::holdOn(const QString& file, long long slot) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        error_ = QStringLiteral("cannot open the lock file %1: %2").arg(file, systemError());
        return false;
    }
    struct flock fl = slotRange(F_WRLCK, slot);
    if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        error_ = QStringLiteral("cannot lock slot %1 of %2: %3").arg(slot).arg(file, systemError());
        ::close(fd);
        return false;
    }
    // The slot's byte says that this very file was held at the slot: without
    // it a free slot would look like a holder on its way back from a removed
    // file, and the lock would answer nothing for a while.
    const char held = 1;
    if (::pwrite(fd, &held, 1, static_cast<off_t>(slot)) != 1) {
        error_ = QStringLiteral("cannot write slot %1 of %2: %3").arg(slot).arg(file, systemError());
        ::close(fd);
        return false;
    }
    fd_ = fd;
    file_ = file;
    slot_ = slot;
    return true;
}

void DatabaseSlotLock::release() {
    if (fd_ >= 0) ::close(fd_);  // closing the descriptor drops its lock
    fd_ = -1;
    file_.clear();
    dbPath_.clear();
    slot_ = 0;
}

bool DatabaseSlotLock::onItsFile() const { return fd_ >= 0 && isFileAt(fd_, file_); }

bool DatabaseSlotLock::keep() {
    if (lost()) {
        // Lost at an earlier check: tried again on the file now at the path.
        error_.clear();
        return holdOn(file_, slot_);
    }
    if (!held()) return false;
    if (onItsFile()) return true;
    // The lock on the file that is gone answers nobody: take the slot on the new one.
    const int gone = fd_;
    fd_ = -1;
    error_.clear();
    const bool again = holdOn(file_, slot_);
    ::close(gone);
    // Not held: the slot stays lost (file, slot and database kept) until a later call holds it.
    if (again)
        Notice(QStringLiteral("Slot lock: %1 was removed or replaced; slot %2 is held again on the new file")
                   .arg(file_)
                   .arg(slot_));
    return again;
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
    char byte = 0;
    const bool heldHere = ::pread(fd, &byte, 1, static_cast<off_t>(slot)) == 1 && byte != 0;
    struct stat s {};
    const bool statted = ::fstat(fd, &s) == 0;
    ::close(fd);
    if (!asked) return Holder::Unknown;
    if (fl.l_type != F_UNLCK) return Holder::Someone;
    if (heldHere) return Holder::Nobody;
    // Never held on this file: a holder whose file was removed comes back
    // to this one within its minute. A file changed in the future of this
    // computer's clock is taken for a young one.
    if (!statted) return Holder::Unknown;
    const long long age = static_cast<long long>(::time(nullptr)) - static_cast<long long>(s.st_ctim.tv_sec);
    return age < kRetakeSeconds ? Holder::Unknown : Holder::Nobody;
}

}  // namespace snv
