#pragma once
// The FTP account file station\ftpacct.txt: the two accounts the station
// manager sends through, six quoted items, one a line, CR LF, then the
// item "escaped":
//
//   1 host of account A    3 password of account A    5 user of account B
//   2 user of account A    4 host of account B        6 password of account B
//   7 "escaped"
//
// Each value is kept exactly as typed in an escaped form: its UTF-8 bytes
// with every byte but letters, digits and - . _ ~ : / @ written as "%" and
// two hex digits, so a quote, comma, percent sign or blank never ends or
// changes an item. A file without the seventh item is of the older form,
// whose items are taken as they stand.
//
// Account A follows account B until it is set on purpose: an empty host of
// A, or a host with no user and no password (what the account boxes used to
// leave there, B's host or an older one), means A sends with B's host, user
// and password.
//
// The passwords live only here (never in snvmgr.mdb, a command line, a log or
// a caption), so the file is readable by its owner alone: it is written with
// mode 0600 under a temporary name (itself 0600 from the start) that is
// renamed over it. A missing or unreadable file gives empty values; one that
// others may read is made owner-only again when it is read.

#include <QString>

namespace snv::station {

inline QString FtpAccountPath() { return QStringLiteral("c:\\ktrvsnv\\station\\ftpacct.txt"); }

struct FtpAccount {
    QString HostA, UserA, PassA;
    QString HostB, UserB, PassB;

    bool operator==(const FtpAccount&) const = default;
};

// The accounts in the file; empty values (and a log line unless the file is
// simply missing) when it cannot be read. Missing items at the end are empty.
FtpAccount ReadFtpAccount(const QString& path = FtpAccountPath());

// Replaces the file; false when it could not be written (the old file stays).
bool WriteFtpAccount(const FtpAccount& account, const QString& path = FtpAccountPath());

// Whether account A has no values of its own and follows account B.
bool AccountAFollowsB(const FtpAccount& account);

// Puts the accounts into the station manager's state (Ftp_HostA ...
// Ftp_PassB), account A as B's values while it follows B.
void UseFtpAccount(const FtpAccount& account);

}  // namespace snv::station
