#pragma once
// The station manager's files that a new install folder receives, whichever
// of the two programs starts first in it. Paths in the program's form
// (mapped through MapPath when used):
//
//   station\stid.txt   the station id file: one item, the word "none" until
//                      the station manager gives the station its id
//   snvmgr.mdb         the station manager's database: the break schedules
//                      (table Schedule) and the settings row (table Transfer)
//
// Both are shipped together, so a folder that holds neither is a new install.
// A folder that holds one of them is an existing install: nothing is made
// there, and a missing stid.txt is refused by the station manager's start.
//
// snvmgr.mdb. The program reaches most columns by their position, so the
// layouts below fix those positions; the remaining columns are reached by
// name. Yes/no columns read back as True / False and hold False in a new row.
//
//   Schedule (one row per break schedule)
//     0 ID            key              24-27 reserved
//     1 Name          text             28 STime         time of day
//     2 Power         yes/no           29 UseStartDate  yes/no
//     3 ProgramRestart yes/no          30 Start Date    date
//     4 SystemBoot    yes/no           31-32 reserved
//     5 WarnBoot      yes/no           33 ETime         time of day
//     6 DOMALL        yes/no           34 UseEndDate    yes/no
//     7 DOM1          number           35 End Date      date
//     8 UseEndClip    yes/no           36 Run Now       yes/no
//     9 DOWALL        yes/no           37-38 reserved
//    10-16 Mo Tu We Th Fr Sa Su yes/no 39 BlockPty      yes/no
//    17 NewDB1        text             40 BlockPtyCnt   number
//    18 NewDB2        text             41 CDEnable      yes/no
//    19 EndClipName   text             42 FadeOut       yes/no
//    20 EndClipTime   number           43 EndOfSelection yes/no
//    21 UseRestartClip yes/no          44 EndOfSet      yes/no
//    22 RestartClipName text           45 NextRunDate   date
//    23 RestartClipTime number         46 RunningNow    yes/no
//
//   Transfer (the settings row: the first row is the only one used)
//     0 ID  1 Name (server name)  2 Power (automatic web status update)
//     3 Web_Flag (its second copy)  4 BlockPtyCnt (maximum listeners)
//     5 StartProgName (automatic broadcast "0" to "4")  6 Type1 (catch phrase)
//     7 DOM1 (songs between status pages)  8 DatabaseToUse (FTP user name box)
//     9 RestartClipName (FTP password box: always left empty, the passwords
//       live in the station folder's owner-only account file)
//    10 EndClipName (server path)  11 WebConnect (the operator's answer to
//       "Connect to the Internet?": empty until asked)  12-25 reserved
//    26 HostPath (install folder of the main program, "c:\ktrvsnv\")

#include <QString>

namespace snv {

class Database;

inline QString StationIdPath() { return QStringLiteral("c:\\ktrvsnv\\station\\stid.txt"); }
inline QString StationDatabasePath() { return QStringLiteral("c:\\ktrvsnv\\snvmgr.mdb"); }

// Positions of the columns that the station manager reads and writes by number.
namespace schedule_col {
constexpr int ID = 0, Name = 1, Power = 2, ProgramRestart = 3, SystemBoot = 4, WarnBoot = 5, DOMALL = 6, DOM1 = 7,
              DOWALL = 9, Mo = 10, Su = 16, NewDB1 = 17, NewDB2 = 18, STime = 28, UseStartDate = 29, StartDate = 30,
              ETime = 33, UseEndDate = 34, EndDate = 35, RunNow = 36, BlockPty = 39, BlockPtyCnt = 40, CDEnable = 41,
              FadeOut = 42, EndOfSelection = 43, EndOfSet = 44, NextRunDate = 45, RunningNow = 46;
}
namespace transfer_col {
constexpr int Name = 1, Power = 2, Web_Flag = 3, DOM1 = 7, WebConnect = 11, HostPath = 26;
}

// Makes snvmgr.mdb with its two tables, both empty (as the installer ships
// it; the station manager's window adds the first rows). Fails when the file
// exists; a failed file is removed.
bool CreateStationDatabase(const QString& path, QString* error = nullptr);

// A new install folder (neither stid.txt nor snvmgr.mdb there) gets both:
// stid.txt holding "none" and an empty snvmgr.mdb. Anything else is left as
// it is. False when a file could not be made.
bool EnsureNewInstallStationFiles();

}  // namespace snv
