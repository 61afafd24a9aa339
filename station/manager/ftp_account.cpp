/*
 * Turns the six account values into lines of text and back, and copies them into the shared state.
 * Reading and writing touch only the file, so a changed account takes effect in the running
 * program only once UseFtpAccount is called after the write. The fallback from account A to B is
 * worked out at that last step, which leaves the empty values of A in the file as they are.
 */
#include "station/manager/ftp_account.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>

#include "platform/errors.h"
#include "platform/itemfile.h"
#include "platform/paths.h"
#include "station/state.h"

namespace snv::station {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The item that marks a file whose values are escaped.
const QString kEscapedMark = QStringLiteral("escaped");

QString escaped(const QString& value) {
    // The result is plain ASCII, so the Latin-1 step loses nothing: a"b% becomes "a%22b%25" within
    // its quotes.
    return QLatin1Char('"') + QString::fromLatin1(value.toUtf8().toPercentEncoding(":/@")) + QLatin1Char('"');
}

QString unescaped(const QString& item) { return QString::fromUtf8(QByteArray::fromPercentEncoding(item.toLatin1())); }

// Whether anyone but the owner may read or write the file.
bool openToOthers(const QString& native) {
    struct stat s {};
    // The mask 077 covers group and others: mode 0644 leaves 044 and counts as open, 0600 leaves
    // 0. A failed stat counts as not open.
    return ::stat(QFile::encodeName(native).constData(), &s) == 0 && (s.st_mode & 077) != 0;
}

}  // namespace

FtpAccount ReadFtpAccount(const QString& path) {
    const QString native = MapPath(path);
    FtpAccount account;
    const QFileInfo info(native);
    if (!info.exists()) return account;
    if (!info.isFile()) {
        Notice("FTP account file", QStringLiteral("cannot be read (not a file); the accounts are empty: ") + native);
        return account;
    }
    if (openToOthers(native)) {
        if (QFile::setPermissions(native, kOwnerOnly))
            Notice("FTP account file", QStringLiteral("others could read it; made owner-only again: ") + native);
        else
            Notice("FTP account file",
                   QStringLiteral("others can read it and it cannot be made owner-only: ") + native);
    }
    ItemReader reader(path);
    if (!reader.isOpen()) {
        Notice("FTP account file", QStringLiteral("cannot be read; the accounts are empty: ") + native);
        return account;
    }
    QString* const values[] = {&account.HostA, &account.UserA, &account.PassA,
                               &account.HostB, &account.UserB, &account.PassB};
    for (QString* value : values)
        if (!reader.read(*value)) break;
    QString mark;
    // Decoding waits for the mark, because an older file may hold a literal %41 that would turn
    // into A.
    if (reader.read(mark) && mark == kEscapedMark)
        for (QString* value : values) *value = unescaped(*value);
    return account;
}

bool WriteFtpAccount(const FtpAccount& account, const QString& path) {
    const QString native = MapPath(path);
    // The temporary file lies beside the target, since rename cannot cross file systems.
    QTemporaryFile temp(native + QStringLiteral(".XXXXXX"));
    temp.setAutoRemove(true);
    if (!temp.open() || !temp.setPermissions(kOwnerOnly)) return false;
    QByteArray bytes;
    for (const QString& value :
         {account.HostA, account.UserA, account.PassA, account.HostB, account.UserB, account.PassB})
        bytes += escaped(value).toUtf8() + "\r\n";
    bytes += kEscapedMark.toUtf8() + "\r\n";
    // Flushed before the rename, so that a full disk is noticed while the old file still stands.
    if (temp.write(bytes) != bytes.size() || !temp.flush()) return false;
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(native).constData()) != 0)
        return false;
    // Removal stays on until here, so each early return deletes the temporary file.
    temp.setAutoRemove(false);
    return true;
}

bool AccountAFollowsB(const FtpAccount& account) {
    // One filled value is enough beside a host: an empty user with password "x" keeps A separate.
    return account.HostA.trimmed().isEmpty() || (account.UserA.isEmpty() && account.PassA.isEmpty());
}

void UseFtpAccount(const FtpAccount& account) {
    SnvstState& st = state();
    const bool follows = AccountAFollowsB(account);
    st.Ftp_HostA = follows ? account.HostB : account.HostA;
    st.Ftp_UserA = follows ? account.UserB : account.UserA;
    st.Ftp_PassA = follows ? account.PassB : account.PassA;
    st.Ftp_HostB = account.HostB;
    st.Ftp_UserB = account.UserB;
    st.Ftp_PassB = account.PassB;
}

}  // namespace snv::station
