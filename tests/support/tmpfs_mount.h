#pragma once
// A file system of its own for a test: a tmpfs mounted on a new temporary
// folder for the life of the object (only where the test may mount, as
// root; mounted() says whether it worked, and why not).

#include <sys/mount.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

namespace snv::testing {

class TmpfsMount {
public:
    TmpfsMount() {
        if (!dir_.isValid()) return;
        mounted_ = ::mount("snvtest", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0, "size=64m") == 0;
        if (!mounted_) why_ = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~TmpfsMount() {
        if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool mounted() const { return mounted_; }
    // Why no tmpfs could be mounted, for the test's skip message.
    QByteArray why() const { return ("no tmpfs can be mounted here (" + why_ + ")").toUtf8(); }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }
    // Makes the file system read-only (or writable again).
    bool setReadOnly(bool readOnly) {
        return mounted_ && ::mount("snvtest", QFile::encodeName(dir_.path()).constData(), "tmpfs",
                                   MS_REMOUNT | (readOnly ? MS_RDONLY : 0), "size=64m") == 0;
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString why_;
};

}  // namespace snv::testing
