#pragma once
// The system query class: plain values and texts about the computer the
// program runs on, for the system information report. A thin layer over the
// operating system's files and calls; the report does the layout.
//
// Where this system has nothing like a value the report asks for, the member
// gives the nearest honest value or "-":
//   WinDir        the user's home folder ("/home/dj/")
//   SystemDir     the folder of the system's shared libraries ("/usr/lib/")
//   KeyboardType  the keyboard model the system is set up for (XKBMODEL in
//                 /etc/default/keyboard, "pc105"), else "-"
//   FunctionKeys  "-" (the number of function keys is not known here)
//   WinVer        the distribution's name (os-release) and the kernel's
//                 major and minor version
//   SystemInfo    the processor's model name (/proc/cpuinfo), else the
//                 machine name from uname ("x86_64")
//   VolumeLabel / SerialNumber  "-" where a volume has none (memory, network
//                 and layered file systems) or where it cannot be looked up
//
// Drives are the mounted file systems that hold files (no kernel interface
// mounts such as /proc or cgroups), each named by its mount point, in the
// order the system lists its mounts.

#include <QList>
#include <QString>
#include <QtGlobal>

namespace snv {

// One line of the mount table.
struct MountEntry {
    QString device;
    QString root;  // mount point
    QString type;
    bool operator==(const MountEntry&) const = default;
};

// The entries of a mount table text (/proc/self/mounts form: device, mount
// point, type, options, ...; blanks and backslashes in names written as
// octal escapes such as \040). Lines with fewer than three fields are passed
// over.
QList<MountEntry> ParseMounts(const QString& text);

enum class VolumeKind { None, Removable, Fixed, CdRom, Ram, Network };

// What a mount is. Network file systems are Network; memory file systems
// (tmpfs, ramfs) are Ram unless mounted in the system's runtime folders
// (/dev, /run, /sys, /proc), which are passed over; a file system on a block
// device is CdRom (iso9660, udf, or an optical device sr*/scd*), Removable
// (the device's removable flag under sysBlock is 1) or Fixed; layered and
// pooled file systems without a device (overlay, zfs, ...) are Fixed;
// anything else (proc, sysfs, cgroup, devpts, ...) is None and not a drive.
VolumeKind ClassifyMount(const MountEntry& mount, const QString& sysBlock = QStringLiteral("/sys/class/block"));

// The drive type texts of the report; an empty text for None.
QString DriveTypeText(VolumeKind kind);

// A volume serial for the report from a file system's UUID as the system
// lists it: "1e5a-3c2b" (FAT) gives 1E5A-3C2B; a 16-digit NTFS serial gives
// its lower eight digits split 4 and 4 (as the NTFS volume serial reads);
// any other UUID is given in upper case; an empty UUID gives "-".
QString FormatSerial(const QString& uuid);

struct MemoryStatus {
    int load = 0;        // percent of the memory in use
    qint64 totalKb = 0;  // units of 1024 bytes
    qint64 freeKb = 0;   // available, units of 1024 bytes
};
// From /proc/meminfo text: MemTotal, and MemAvailable (or MemFree + Buffers
// + Cached on systems without it). load = the part not available, rounded.
MemoryStatus ParseMemInfo(const QString& text);

struct ProcessorInfo {
    QString type;
    int count = 0;
    quint64 activeMask = 0;  // processors 0..63 this program may run on
};
// The processor's name from /proc/cpuinfo text ("model name", or "Processor",
// "cpu model", "cpu" on other machines); machine when none is there.
QString ProcessorName(const QString& cpuinfo, const QString& machine);

struct OsVersion {
    int major = 0, minor = 0;
    QString name;
};
// The system's name from os-release text: PRETTY_NAME, else NAME and VERSION;
// fallback when neither is there.
QString OsReleaseName(const QString& osRelease, const QString& fallback);
// Major and minor of a kernel release text ("6.1.0-18-amd64" gives 6 and 1).
void KernelVersion(const QString& release, int* major, int* minor);
// The keyboard model (XKBMODEL) of /etc/default/keyboard text; empty when none.
QString KeyboardModel(const QString& keyboardConfig);

// Total and free space of a drive, in units of 1000 bytes.
struct DriveSpace {
    qint64 total = 0;
    qint64 free = 0;
};
// From a file system's block counts (statvfs): each rounded to the nearest
// thousand bytes; free counts what is available to the user.
DriveSpace SpaceFromBlocks(quint64 blocks, quint64 freeBlocks, quint64 blockSize);

struct DriveCounts {
    int removable = 0, fixed = 0, cdrom = 0, ram = 0, network = 0;
};

// Where the class reads; tests point these elsewhere.
struct SystemSources {
    QString mounts = QStringLiteral("/proc/self/mounts");
    QString meminfo = QStringLiteral("/proc/meminfo");
    QString cpuinfo = QStringLiteral("/proc/cpuinfo");
    QString osRelease = QStringLiteral("/etc/os-release");
    QString keyboard = QStringLiteral("/etc/default/keyboard");
    QString sysBlock = QStringLiteral("/sys/class/block");
    QString diskLinks = QStringLiteral("/dev/disk");  // by-label, by-uuid
};

class System {
public:
    // Reads the mount table once; the drive members answer from it.
    explicit System(SystemSources sources = {});

    // The drive roots (mount points), in mount table order. A mount point
    // mounted twice counts once, with its last mount; a file mounted over a
    // file is not a drive.
    QStringList DriveList() const;
    DriveSpace DriveInfo(const QString& root) const;
    void Drives(DriveCounts& counts) const;
    QString DriveType(const QString& root) const;
    // Decimal digits with "." between groups of three from the right
    // (123456 gives 123.456; a minus sign stays in front).
    static QString PutPoints(qint64 value);
    MemoryStatus FreeMemory() const;
    QString FunctionKeys() const;
    QString KeyboardType() const;
    ProcessorInfo SystemInfo() const;
    // The folders end in "/".
    QString TempDir() const;
    QString SystemDir() const;
    QString WinDir() const;
    QString ComputerName() const;
    QString UserName() const;
    // The volume label; "NoName" for a device volume without one; "-" when
    // the volume has none or it cannot be looked up.
    QString VolumeLabel(const QString& root) const;
    QString SerialNumber(const QString& root) const;
    OsVersion WinVer() const;

private:
    struct Volume {
        MountEntry mount;
        VolumeKind kind = VolumeKind::None;
    };
    const Volume* volume(const QString& root) const;
    // The device's link name under diskLinks/<folder> ("" when none), and
    // whether the folder could be searched at all.
    QString diskLink(const Volume& v, const QString& folder, bool* searched) const;

    SystemSources src_;
    QList<Volume> volumes_;
};

}  // namespace snv
