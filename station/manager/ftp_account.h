#pragma once
// The FTP account file station\ftpacct.txt: the two accounts the station
// manager sends through, six quoted items, one a line, CR LF:
//
//   1 host of account A    3 password of account A    5 user of account B
//   2 user of account A    4 host of account B        6 password of account B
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
// Double quotes cannot be kept inside an item and are dropped.
bool WriteFtpAccount(const FtpAccount& account, const QString& path = FtpAccountPath());

// Puts the accounts into the station manager's state (Ftp_HostA ... Ftp_PassB).
void UseFtpAccount(const FtpAccount& account);

}  // namespace snv::station
