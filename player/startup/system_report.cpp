/*
 * Builds a plain-text report about the computer in three steps: the system's answers are collected
 * into one value struct, the struct is turned into a list of lines, and the list is joined into a
 * single text. Only the first step queries the system, so the formatting steps can be run on
 * values filled in by hand. MakeSystemInfoReport runs the whole chain, writes the text to a file
 * and hands the same text back.
 */
#include "player/startup/system_report.h"

#include "platform/itemfile.h"

namespace snv {

SystemInfoValues GatherSystemInfo(const System& system) {
    SystemInfoValues v;
    v.memory = system.FreeMemory();
    v.processor = system.SystemInfo();
    system.Drives(v.counts);
    v.os = system.WinVer();
    v.userName = system.UserName();
    v.winDir = system.WinDir();
    v.systemDir = system.SystemDir();
    v.tempDir = system.TempDir();
    v.keyboardType = system.KeyboardType();
    v.functionKeys = system.FunctionKeys();
    v.computerName = system.ComputerName();
    const QStringList roots = system.DriveList();
    for (const QString& root : roots) {
        DiskBlock d;
        d.root = root;
        d.driveType = system.DriveType(root);
        d.space = system.DriveInfo(root);
        // A total of 0 marks a drive without a disk. Its label and serial then stay empty, and
        // SystemInfoLines tests the same value to choose its lines, so both tests must stay in
        // step.
        if (d.space.total != 0) {
            d.label = system.VolumeLabel(root);
            d.serial = system.SerialNumber(root);
        }
        // The block is appended even when no disk is loaded, so the drive still gets its section
        // in the report.
        v.disks.append(d);
    }
    return v;
}

QStringList SystemInfoLines(const SystemInfoValues& v) {
    const auto n = [](qint64 x) { return QString::number(x); };
    QStringList l;
    l << QStringLiteral("Operating System     = ") + v.os.name;
    l << QStringLiteral("Windows version      = ") + n(v.os.major) + QLatin1Char('.') + n(v.os.minor);
    l << QStringLiteral("User name            = ") + v.userName;
    l << QStringLiteral("Windows Directory    = ") + v.winDir;
    l << QStringLiteral("System Directory     = ") + v.systemDir;
    l << QStringLiteral("Temp Directory       = ") + v.tempDir;
    l << QStringLiteral("Keyboard Type        = ") + v.keyboardType;
    l << QStringLiteral("Functionkeys         = ") + v.functionKeys;
    l << QStringLiteral("Computername         = ") + v.computerName;
    l << QStringLiteral("Number of Processors = ") + n(v.processor.count);
    // The mask goes to QString::number in its own type, not through the qint64 of n, and is
    // printed in decimal: a mask of 3 reads "#3".
    l << QStringLiteral("Active Processor     = #") + QString::number(v.processor.activeMask);
    l << QStringLiteral("Processor Type       = ") + v.processor.type;
    l << QStringLiteral("Total RAM            = ") + n(v.memory.totalKb) + QStringLiteral(" Kb");
    l << QStringLiteral("Free RAM             = ") + n(v.memory.freeKb) + QStringLiteral(" Kb");
    l << QStringLiteral("RAM used             = ") + n(v.memory.load) + QStringLiteral(" %");
    // An empty entry becomes a blank line once SystemInfoText adds the line end.
    l << QString();
    l << QStringLiteral("Removable drives     = ") + n(v.counts.removable);
    l << QStringLiteral("Fixed drives         = ") + n(v.counts.fixed);
    l << QStringLiteral("CD-ROM drives        = ") + n(v.counts.cdrom);
    l << QStringLiteral("RAM drives           = ") + n(v.counts.ram);
    l << QStringLiteral("Network drives       = ") + n(v.counts.network);
    for (const DiskBlock& d : v.disks) {
        l << QString();
        l << QStringLiteral("Disk ") + d.root + QStringLiteral(" :");
        l << QStringLiteral("Drive Type        = ") + d.driveType;
        // Both branches add four lines, so a drive takes seven entries in either case. With two
        // drives the list has 21 + 2 * 7 = 35 entries.
        if (d.space.total != 0) {
            l << QStringLiteral("Total disk space  = ") + System::PutPoints(d.space.total) + QStringLiteral(" KBytes");
            l << QStringLiteral("Free disk space   = ") + System::PutPoints(d.space.free) + QStringLiteral(" KBytes");
            l << QStringLiteral("Volumelabel       = ") + d.label;
            l << QStringLiteral("Serial Number     = ") + d.serial;
        } else {
            l << QStringLiteral("Total disk space  = No disk loaded");
            l << QStringLiteral("Free disk space   = -");
            l << QStringLiteral("Volumelabel       = -");
            l << QStringLiteral("Serial Number     = -");
        }
    }
    return l;
}

QString SystemInfoText(const QStringList& lines) {
    QString text;
    // The line end follows the last line too, and an empty list gives an empty text.
    for (const QString& line : lines) text += line + QStringLiteral("\r\n");
    return text;
}

bool WriteSystemInfo(const QString& text, const QString& path) {
    ItemWriter w(path, ItemWriter::Mode::Replace, /*atomic=*/true);
    w.writeText(text);
    // The result comes from closing the writer, so the close has to happen here and not be left to
    // the end of the scope.
    return w.close();
}

QString MakeSystemInfoReport(const System& system, const QString& path) {
    const QString text = SystemInfoText(SystemInfoLines(GatherSystemInfo(system)));
    // The result of the write is not used: the caller gets the text even when the file could not
    // be written.
    WriteSystemInfo(text, path);
    return text;
}

}  // namespace snv
