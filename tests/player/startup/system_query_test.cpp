/*
 * Checks the functions that turn a Linux system's text files and links into drive, memory,
 * processor and name facts, and the System class that joins them. The parsers and classifiers take
 * their input as arguments, so they run on tables of cases. For System, a temporary folder holds
 * an imitation mount table, block device tree and disk links, named by SystemSources; a volume's
 * path leads through its mount entry to a device, and from there to kind, label and serial number.
 * The last test asks the real machine, so it expects plausible answers instead of exact ones.
 */
#include "player/startup/system_query.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <limits>

namespace snv {

namespace {

// Creates the parent folders first, since QFile does not. The text reaches the disk when f closes
// at the end of the function, so callers can read the file at once. A failed ASSERT leaves this
// helper but not the test that called it.
void putText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// The target is stored as given and need not exist, which the relative links of the mount table
// test rely on. An entry already standing at the link's path makes the call fail.
void link(const QString& target, const QString& at) {
    QDir().mkpath(QFileInfo(at).path());
    ASSERT_TRUE(QFile::link(target, at)) << at.toStdString();
}

// A block device tree as the kernel shows it: disk sda (fixed) with sda1;
// sdb (removable) with sdb1; sdc (removable, no partitions).
QString fakeSysBlock(const QString& base) {
    // The folders nest a partition inside its disk, and only the disk has a removable flag. A
    // partition's kind therefore has to come from the folder above the one its link leads to.
    const QString devices = base + "/devices";
    putText(devices + "/sda/removable", "0\n");
    putText(devices + "/sda/sda1/partition", "1\n");
    putText(devices + "/sdb/removable", "1\n");
    putText(devices + "/sdb/sdb1/partition", "1\n");
    putText(devices + "/sdc/removable", "1\n");
    const QString block = base + "/class/block";
    for (const char* dev : {"sda", "sda/sda1", "sdb", "sdb/sdb1", "sdc"}) {
        // The class folder is flat: "sdb/sdb1" becomes the link "sdb1", which leads back into the
        // nested folder. The parent of the resolved path is then sdb, where the flag 1 stands.
        link(devices + "/" + dev, block + "/" + QFileInfo(QString::fromLatin1(dev)).fileName());
    }
    return block;
}

}  // namespace

TEST(SystemQueryTest, PutPointsGroupsDigitsByThree) {
    struct Case {
        qint64 value;
        const char* text;
    };
    // Groups count from the right, so 1234567 splits into 1, 234 and 567, and a sign gets no point
    // after it, as -999 shows. The smallest qint64 is here because its magnitude,
    // 9223372036854775808, does not fit a qint64: code that negates the value first would
    // overflow.
    const Case cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1.000"},
        {12345, "12.345"},
        {123456, "123.456"},
        {1234567, "1.234.567"},
        {100000000, "100.000.000"},
        {-1234, "-1.234"},
        {-999, "-999"},
        {std::numeric_limits<qint64>::max(), "9.223.372.036.854.775.807"},
        {std::numeric_limits<qint64>::min(), "-9.223.372.036.854.775.808"},
    };
    for (const Case& c : cases) EXPECT_EQ(System::PutPoints(c.value), c.text) << c.value;
}

TEST(SystemQueryTest, ParseMountsDecodesEscapes) {
    // The kernel writes blanks and the like in a mount table as a backslash and three octal
    // digits: 040 is a space, 011 a tab, 134 the backslash itself. An escape with two digits stays
    // as it stands. Lines without enough fields, here the single word and the empty line, give no
    // entry, and the fields after the file system type are dropped.
    const QString text =
        "/dev/sda1 / ext4 rw,relatime 0 0\n"
        "/dev/sdb1 /media/dj/My\\040Music vfat rw 0 0\n"
        "//srv/a\\134b /mnt/a\\011b cifs rw 0 0\n"
        "broken-line\n"
        "\n"
        "x /y\\04 z 0 0\n";
    const QList<MountEntry> expected = {
        {"/dev/sda1", "/", "ext4"},
        {"/dev/sdb1", "/media/dj/My Music", "vfat"},
        {"//srv/a\\b", "/mnt/a\tb", "cifs"},
        {"x", "/y\\04", "z"},
    };
    EXPECT_EQ(ParseMounts(text), expected);
}

TEST(SystemQueryTest, ClassifyMountCases) {
    QTemporaryDir tmp;
    const QString sysBlock = fakeSysBlock(tmp.filePath("sys"));
    struct Case {
        MountEntry mount;
        VolumeKind kind;
    };
    // Several rows fix which test wins. An iso9660 or udf system makes a CD-ROM even on the
    // removable sdb1, so the type counts before the flag. A tmpfs is a RAM disk except under
    // system folders such as /run, /dev and /sys, and that match is by whole path parts:
    // /run/user/1000 is left out, /runaway is not. Devices without a flag in the tree, such as
    // loop3, count as fixed.
    const Case cases[] = {
        {{"/dev/sda1", "/", "ext4"}, VolumeKind::Fixed},
        {{"/dev/sda", "/data", "xfs"}, VolumeKind::Fixed},
        {{"/dev/sdb1", "/media/stick", "vfat"}, VolumeKind::Removable},
        {{"/dev/sdc", "/media/whole", "exfat"}, VolumeKind::Removable},
        {{"/dev/sdz9", "/media/unknown", "ext4"}, VolumeKind::Fixed},  // no flag to read
        {{"/dev/sr0", "/media/cdrom", "iso9660"}, VolumeKind::CdRom},
        {{"/dev/sr1", "/media/dvd", "udf"}, VolumeKind::CdRom},
        {{"/dev/sdb1", "/media/image", "iso9660"}, VolumeKind::CdRom},
        {{"//server/music", "/mnt/music", "cifs"}, VolumeKind::Network},
        {{"host:/export", "/mnt/nfs", "nfs4"}, VolumeKind::Network},
        {{"dj@host:", "/mnt/ssh", "fuse.sshfs"}, VolumeKind::Network},
        {{"tmpfs", "/tmp", "tmpfs"}, VolumeKind::Ram},
        {{"none", "/mnt/ram", "ramfs"}, VolumeKind::Ram},
        {{"tmpfs", "/runaway", "tmpfs"}, VolumeKind::Ram},
        {{"tmpfs", "/run", "tmpfs"}, VolumeKind::None},
        {{"tmpfs", "/run/user/1000", "tmpfs"}, VolumeKind::None},
        {{"tmpfs", "/dev/shm", "tmpfs"}, VolumeKind::None},
        {{"tmpfs", "/sys/fs/cgroup", "tmpfs"}, VolumeKind::None},
        {{"overlay", "/", "overlay"}, VolumeKind::Fixed},
        {{"rpool/home", "/home", "zfs"}, VolumeKind::Fixed},
        {{"/dev/loop3", "/snap/core/1", "squashfs"}, VolumeKind::Fixed},
        {{"proc", "/proc", "proc"}, VolumeKind::None},
        {{"sysfs", "/sys", "sysfs"}, VolumeKind::None},
        {{"udev", "/dev", "devtmpfs"}, VolumeKind::None},
        {{"devpts", "/dev/pts", "devpts"}, VolumeKind::None},
        {{"cgroup2", "/sys/fs/cgroup", "cgroup2"}, VolumeKind::None},
        {{"systemd-1", "/proc/sys/fs/binfmt_misc", "autofs"}, VolumeKind::None},
        {{"gvfsd-fuse", "/run/user/1000/gvfs", "fuse.gvfsd-fuse"}, VolumeKind::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClassifyMount(c.mount, sysBlock), c.kind)
            << c.mount.device.toStdString() << " " << c.mount.root.toStdString();
    }
}

TEST(SystemQueryTest, DriveTypeTexts) {
    EXPECT_EQ(DriveTypeText(VolumeKind::Removable), "Removable drive");
    EXPECT_EQ(DriveTypeText(VolumeKind::Fixed), "Fixed drive");
    EXPECT_EQ(DriveTypeText(VolumeKind::CdRom), "CD-ROM drive");
    EXPECT_EQ(DriveTypeText(VolumeKind::Ram), "RAM-disk");
    EXPECT_EQ(DriveTypeText(VolumeKind::Network), "Network drive");
    // This empty text is also what System::DriveType gives below for paths that are not listed
    // drives.
    EXPECT_EQ(DriveTypeText(VolumeKind::None), "");
}

TEST(SystemQueryTest, FormatSerialCases) {
    struct Case {
        const char *uuid, *serial;
    };
    // Letters become capitals. A 16-digit serial is cut to its last eight digits in two halves, so
    // 0123456789abcdef gives 89AB-CDEF, while the short and the long UUID forms keep their full
    // length. No serial at all gives "-".
    const Case cases[] = {
        {"1e5a-3c2b", "1E5A-3C2B"},
        {"0000-01E5", "0000-01E5"},
        {"0123456789abcdef", "89AB-CDEF"},
        {"3f2504e0-4f89-11d3-9a0c-0305e82c3301", "3F2504E0-4F89-11D3-9A0C-0305E82C3301"},
        {"", "-"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatSerial(c.uuid), c.serial) << c.uuid;
}

TEST(SystemQueryTest, ParseMemInfoCases) {
    struct Case {
        const char* text;
        int load;
        qint64 total, free;
    };
    // The load is the used share in percent, rounded: with 3 kB in total and 1 available, 2/3
    // gives 67. Without a MemAvailable line the free amount is MemFree + Buffers + Cached, here
    // 100 + 50 + 200 = 350; SwapCached must not be taken for Cached. Empty text gives zeros, so a
    // total of 0 must not be divided by.
    const Case cases[] = {
        {"MemTotal:       16000000 kB\nMemFree:         1000000 kB\nMemAvailable:    4000000 kB\nBuffers: 5 "
         "kB\n",
         75, 16000000, 4000000},
        {"MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 50 kB\nCached: 200 kB\nSwapCached: 999 kB\n", 65, 1000, 350},
        {"MemTotal: 3 kB\nMemAvailable: 1 kB\n", 67, 3, 1},
        {"MemTotal: 100 kB\nMemAvailable: 100 kB\n", 0, 100, 100},
        {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const MemoryStatus m = ParseMemInfo(c.text);
        EXPECT_EQ(m.load, c.load) << c.text;
        EXPECT_EQ(m.totalKb, c.total) << c.text;
        EXPECT_EQ(m.freeKb, c.free) << c.text;
    }
}

TEST(SystemQueryTest, NamesFromTheSystemsFiles) {
    // The name comes from the "model name" line with runs of blanks reduced to one, else from the
    // "cpu" line, else it is the architecture passed as second argument. The "processor" line
    // holds just an index and must not match.
    EXPECT_EQ(
        ProcessorName("processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R)  Core(TM) i5\n", "x86_64"),
        "Intel(R) Core(TM) i5");
    EXPECT_EQ(ProcessorName("processor : 0\nBogoMIPS : 108.00\n", "aarch64"), "aarch64");
    EXPECT_EQ(ProcessorName("processor : 0\ncpu : POWER9 (raw)\n", "ppc64le"), "POWER9 (raw)");
    EXPECT_EQ(ProcessorName("", "x86_64"), "x86_64");

    // PRETTY_NAME wins; without it NAME and VERSION are joined, with either kind of quotes removed
    // and escaped quotes restored. With neither, the second argument is returned.
    EXPECT_EQ(OsReleaseName("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "Linux"),
              "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(OsReleaseName("NAME='Some OS'\nVERSION=\"2.0 \\\"Blue\\\"\"\n", "Linux"), "Some OS 2.0 \"Blue\"");
    EXPECT_EQ(OsReleaseName("NAME=Plain\n", "Linux"), "Plain");
    EXPECT_EQ(OsReleaseName("", "Linux"), "Linux");

    struct Kernel {
        const char* release;
        int major, minor;
    };
    const Kernel kernels[] = {
        {"6.1.0-18-amd64", 6, 1}, {"5.15.153.1-microsoft-standard-WSL2", 5, 15}, {"4", 4, 0}, {"", 0, 0}};
    for (const Kernel& k : kernels) {
        // Starting from -1 shows that KernelVersion writes both numbers even where the text lacks
        // them: "4" gives 4 and 0, an empty text 0 and 0.
        int major = -1, minor = -1;
        KernelVersion(k.release, &major, &minor);
        EXPECT_EQ(major, k.major) << k.release;
        EXPECT_EQ(minor, k.minor) << k.release;
    }

    EXPECT_EQ(KeyboardModel("# comment\nXKBMODEL=\"pc105\"\nXKBLAYOUT=\"de\"\n"), "pc105");
    EXPECT_EQ(KeyboardModel("XKBLAYOUT=us\n"), "");
}

TEST(SystemQueryTest, SpaceIsCountedInThousandsOfBytesRounded) {
    struct Case {
        quint64 blocks, freeBlocks, size;
        qint64 total, free;
    };
    // Blocks times size is divided by 1000 and rounded once, at the end: 1499 bytes give 1 and
    // 1500 give 2. Three blocks of 333 bytes give 999 and so 1, where rounding each block would
    // give 0. The row with 2^40 blocks makes 4503599627370496 bytes, too much for 32-bit
    // arithmetic.
    const Case cases[] = {
        {1000, 500, 4096, 4096, 2048},
        {1, 1, 1499, 1, 1},
        {1, 0, 1500, 2, 0},
        {3, 1, 333, 1, 0},
        {quint64{1} << 40, 0, 4096, 4503599627370, 0},
        {0, 0, 4096, 0, 0},
    };
    for (const Case& c : cases) {
        const DriveSpace s = SpaceFromBlocks(c.blocks, c.freeBlocks, c.size);
        EXPECT_EQ(s.total, c.total) << c.blocks << "x" << c.size;
        EXPECT_EQ(s.free, c.free) << c.freeBlocks << "x" << c.size;
    }
}

TEST(SystemQueryTest, DrivesFromAMountTable) {
    QTemporaryDir tmp;
    const QString base = tmp.path();
    const QString music = base + "/media/My Music";
    const QString stick = base + "/media/stick";
    QDir().mkpath(music);
    QDir().mkpath(stick);
    QDir().mkpath(base + "/mnt/ram");
    putText(base + "/etc/hosts", "127.0.0.1 localhost\n");
    const QByteArray b = base.toUtf8();

    SystemSources src;
    src.mounts = base + "/mounts";
    src.sysBlock = fakeSysBlock(base + "/sys");
    src.diskLinks = base + "/disk";
    // The link's name carries the label, with a space written as \x20, and its target names the
    // device. No file sdb1 stands at that target, so the lookup has to work from the link's text
    // and not from an existing device.
    link("../../sdb1", src.diskLinks + "/by-label/MY\\x20MUSIC");
    link("../../sdb1", src.diskLinks + "/by-uuid/1e5a-3c2b");
    // sda1 has a serial number, but both of its mounts below drop out of the drive list. It would
    // show up as 89AB-CDEF if the covered mount on the stick folder were used by mistake.
    link("../../sda1", src.diskLinks + "/by-uuid/0123456789abcdef");
    // The order of the lines matters: of two mounts on one point the later one counts, so the
    // stick folder belongs to sdc and takes the place of that last line in the list.
    putText(src.mounts,
            "proc /proc proc rw 0 0\n"
            "/dev/sda1 " +
                b +
                "/media/stick ext4 rw 0 0\n"  // mounted over below
                "/dev/sdb1 " +
                b +
                "/media/My\\040Music vfat rw 0 0\n"
                "/dev/sda1 " +
                b +
                "/etc/hosts ext4 rw 0 0\n"  // a file bound over a file
                "tmpfs " +
                b +
                "/mnt/ram tmpfs rw 0 0\n"
                "/dev/sr0 " +
                b +
                "/media/cdrom iso9660 ro 0 0\n"  // point not there: no disk
                "//srv/share " +
                b +
                "/mnt/net cifs rw 0 0\n"
                "/dev/sdc " +
                b + "/media/stick vfat rw 0 0\n");
    const System sys(src);

    EXPECT_EQ(sys.DriveList(),
              QStringList({music, base + "/mnt/ram", base + "/media/cdrom", base + "/mnt/net", stick}));

    DriveCounts counts;
    counts.fixed = 1;  // counts are added to
    sys.Drives(counts);
    // My Music on sdb1 and the stick on sdc. Neither sda1 mount is counted, so the fixed count
    // keeps the 1 it started with.
    EXPECT_EQ(counts.removable, 2);
    EXPECT_EQ(counts.fixed, 1);
    EXPECT_EQ(counts.cdrom, 1);
    EXPECT_EQ(counts.ram, 1);
    EXPECT_EQ(counts.network, 1);

    EXPECT_EQ(sys.DriveType(music), "Removable drive");
    EXPECT_EQ(sys.DriveType(stick), "Removable drive");
    EXPECT_EQ(sys.DriveType(base + "/mnt/ram"), "RAM-disk");
    EXPECT_EQ(sys.DriveType(base + "/etc/hosts"), "");
    EXPECT_EQ(sys.DriveType("/proc"), "");

    EXPECT_EQ(sys.VolumeLabel(music), "MY MUSIC");
    EXPECT_EQ(sys.SerialNumber(music), "1E5A-3C2B");
    EXPECT_EQ(sys.VolumeLabel(stick), "NoName");  // a device volume without a label
    EXPECT_EQ(sys.SerialNumber(stick), "-");
    EXPECT_EQ(sys.VolumeLabel(base + "/mnt/ram"), "-");
    EXPECT_EQ(sys.SerialNumber(base + "/mnt/net"), "-");

    const DriveSpace here = sys.DriveInfo(music);  // a real folder on this machine
    EXPECT_GT(here.total, 0);
    EXPECT_LE(here.free, here.total);
    // The mount point does not exist, so its space cannot be read and both numbers are 0; the
    // report shows a total of 0 as no disk loaded.
    const DriveSpace none = sys.DriveInfo(base + "/media/cdrom");
    EXPECT_EQ(none.total, 0);
    EXPECT_EQ(none.free, 0);

    // Without the system's disk links nothing can be looked up.
    src.diskLinks = base + "/no-such-folder";
    const System bare(src);
    // "-" and not "NoName", which is kept for a device that was looked up and has no label.
    EXPECT_EQ(bare.VolumeLabel(music), "-");
    EXPECT_EQ(bare.SerialNumber(music), "-");
}

TEST(SystemQueryTest, ThisMachineAnswers) {
    // Without SystemSources the object reads the machine the test runs on.
    const System sys;
    EXPECT_TRUE(sys.DriveList().contains("/"));
    EXPECT_GT(sys.DriveInfo("/").total, 0);
    EXPECT_FALSE(sys.DriveType("/").isEmpty());
    const ProcessorInfo p = sys.SystemInfo();
    EXPECT_GE(p.count, 1);
    EXPECT_NE(p.activeMask, 0u);
    EXPECT_FALSE(p.type.isEmpty());
    const MemoryStatus m = sys.FreeMemory();
    EXPECT_GT(m.totalKb, 0);
    EXPECT_LE(m.freeKb, m.totalKb);
    EXPECT_FALSE(sys.WinVer().name.isEmpty());
    EXPECT_GT(sys.WinVer().major, 0);
    for (const QString& dir : {sys.TempDir(), sys.WinDir()}) {
        EXPECT_TRUE(dir.endsWith('/')) << dir.toStdString();
        EXPECT_TRUE(QFileInfo(dir).isDir()) << dir.toStdString();
    }
    EXPECT_FALSE(sys.ComputerName().isEmpty());
    EXPECT_FALSE(sys.UserName().isEmpty());
}

}  // namespace snv
