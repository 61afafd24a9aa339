/*
 * Builds new content beside its target and swaps it in by rename. Both writers take a name from
 * tempBeside, fill that file, pass it to renameReplacing and remove it if a step fails. The
 * temporary file has to share the target's folder because rename() cannot cross file systems.
 */
#include "platform/file_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

namespace snv {

bool syncFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    // Read-only access is enough for fsync and also opens a folder, which renameReplacing needs.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A free temporary name in the folder of path, hidden, for a file that will
// be renamed to path.
QString tempBeside(const QString& path, const char* tag) {
    const QFileInfo target(path);
    QString tmp;
    // Draws again while the name is taken. For x.wav, tag "copy" and the number 0x1a2b the name is
    // ".x.wav.copy-00001a2b".
    do {
        tmp = target.absoluteDir().filePath(QStringLiteral(".%1.%2-%3")
                                                .arg(target.fileName(), QLatin1String(tag))
                                                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    } while (QFileInfo::exists(tmp));
    return tmp;
}

// Renames over an existing target in one step.
bool renameReplacing(const QString& from, const QString& to, QString* error) {
    const QByteArray f = QFile::encodeName(from);
    const QByteArray t = QFile::encodeName(to);
    if (::rename(f.constData(), t.constData()) == 0) {
        // Syncs the folder, since the new name is an entry there; the rename already stands, so a
        // failed sync still returns true.
        syncFile(QFileInfo(to).absolutePath());
        return true;
    }
    if (error)
        *error = QStringLiteral("cannot rename %1 to %2: %3").arg(from, to, QString::fromLocal8Bit(strerror(errno)));
    return false;
}

bool copyReplacing(const QString& from, const QString& to, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const QFileInfo source(from), target(to);
    if (!source.isFile()) return fail(QStringLiteral("the file %1 is not there").arg(from));
    // Canonical paths resolve links, so a target that is a link to the source is refused too.
    if (target.exists() && source.canonicalFilePath() == target.canonicalFilePath())
        return fail(QStringLiteral("the target is the file itself"));
    const QString tmp = tempBeside(to, "copy");
    QFile in(from), out(tmp);
    if (!in.open(QIODevice::ReadOnly)) return fail(in.errorString());
    if (!out.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write in %1: %2").arg(target.absolutePath(), out.errorString()));
    bool ok = true;
    QString why;
    while (ok && !in.atEnd()) {
        const QByteArray block = in.read(1 << 20);
        // An empty block alone does not prove a failure, so the error state decides.
        if (block.isEmpty() && in.error() != QFile::NoError) {
            ok = false;
            why = in.errorString();
        } else if (out.write(block) != block.size()) {
            ok = false;
            why = out.errorString();
        }
    }
    // QFile buffers its writes, so a full disk may show only here; syncFile opens the file anew
    // and needs the data handed over first.
    if (ok && !out.flush()) {
        ok = false;
        why = out.errorString();
    }
    out.close();
    if (ok && !syncFile(tmp)) {
        ok = false;
        why = QString::fromLocal8Bit(strerror(errno));
    }
    if (ok) ok = renameReplacing(tmp, to, &why);
    if (!ok) {
        QFile::remove(tmp);
        return fail(why);
    }
    return true;
}

bool writeReplacing(const QString& path, const QByteArray& bytes, QString* error) {
    const QString temp = tempBeside(path, "new");
    QFile t(temp);
    bool ok = t.open(QIODevice::WriteOnly) && t.write(bytes) == bytes.size() && t.flush();
    t.close();
    // Set before the rename step, which fills in its own reason when it fails.
    if (!ok && error) *error = QStringLiteral("the temporary file cannot be written");
    ok = ok && renameReplacing(temp, path, error);
    if (!ok) QFile::remove(temp);
    return ok;
}

}  // namespace snv
