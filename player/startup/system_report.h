#pragma once
// The system information report djsinf.txt: what the system information
// window shows in its text box and writes to the report file.
//
// Fifteen value lines (operating system to memory use), an empty line, the
// five drive counts, then per drive an empty line, a "Disk <root> :" header
// and five lines. The labels carry blanks so that the equals signs line up
// in a fixed-width font. Memory is in units of 1024 bytes ("Kb"), disk space
// in units of 1000 bytes ("KBytes") with "." between groups of three digits.

#include <QList>
#include <QString>
#include <QStringList>

#include "player/startup/system_query.h"

namespace snv {

// The report file's name in the program's form (mapped through MapPath).
inline QString SystemInfoPath() { return QStringLiteral("c:\\ktrvsnv\\djsinf.txt"); }

struct DiskBlock {
    QString root;
    QString driveType;
    DriveSpace space;  // total 0: no disk loaded
    QString label;
    QString serial;
};

// Every value the report shows.
struct SystemInfoValues {
    OsVersion os;
    QString userName, winDir, systemDir, tempDir, keyboardType, functionKeys, computerName;
    ProcessorInfo processor;
    MemoryStatus memory;
    DriveCounts counts;
    QList<DiskBlock> disks;
};

// Asks the system query class everything once, in the report's order; the
// label and serial of a drive without a disk are not asked for.
SystemInfoValues GatherSystemInfo(const System& system);

// The report's lines, without line ends.
QStringList SystemInfoLines(const SystemInfoValues& values);

// The text of the report box: every line followed by CR LF.
QString SystemInfoText(const QStringList& lines);

// Writes the box text to the report file, replacing it, followed by one more
// CR LF (so the file ends with an empty line). False when it failed.
bool WriteSystemInfo(const QString& text, const QString& path = SystemInfoPath());

// The whole report as the window builds it when it loads: asks the system,
// writes the report file and gives the box text.
QString MakeSystemInfoReport(const System& system, const QString& path = SystemInfoPath());

}  // namespace snv
