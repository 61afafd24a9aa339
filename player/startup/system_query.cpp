/*
 * Answers questions about the computer from system files and calls. The free functions turn text
 * or numbers into values without touching a System object, and the class feeds them from the paths
 * in its SystemSources. The constructor reads the mount table once into volumes_, which the drive
 * list, counts, types, labels and serials rely on; memory, processor, keyboard and system name are
 * read anew at each call. A source that cannot be read counts as empty text, so each parser's
 * fallback also covers a missing file.
 */
#include "player/startup/system_query.h"

#include <pwd.h>
#include <sched.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <cctype>
#include <cmath>

namespace snv {

namespace {

QString readText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// Undoes the octal escapes of the mount table (\040 blank, \011 tab, \012
// line feed, \134 backslash).
QString unescapeOctal(const QString& s) {
    // The work is done on UTF-8 bytes and decoded at the end, because an escape stands for one
    // byte and a character may need several.
    const QByteArray in = s.toUtf8();
    QByteArray out;
    const auto octal = [](char c) { return c >= '0' && c <= '7'; };
    for (qsizetype i = 0; i < in.size(); ++i) {
        // All three digits must be present, so a backslash near the end of the text is copied as
        // it stands. For \040 the sum is 0 * 64 + 4 * 8 + 0 = 32, a blank.
        if (in[i] == '\\' && i + 3 < in.size() && octal(in[i + 1]) && octal(in[i + 2]) && octal(in[i + 3])) {
            const int v = (in[i + 1] - '0') * 64 + (in[i + 2] - '0') * 8 + (in[i + 3] - '0');
            // Three octal digits can reach 511 (\777); a value that does not fit a byte is left in
            // the text unchanged.
            if (v < 256) {
                out += static_cast<char>(v);
                // Skips the three digits; the loop's own step passes the backslash.
                i += 3;
                continue;
            }
        }
        out += in[i];
    }
    return QString::fromUtf8(out);
}

// Undoes the \xHH escapes of the system's disk link names ("My\x20Disk").
QString unescapeHex(const QString& s) {
    const QByteArray in = s.toUtf8();
    QByteArray out;
    // The cast is needed because isxdigit is undefined for negative values, which bytes above 127
    // are where char is signed.
    const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '\\' && i + 3 < in.size() && in[i + 1] == 'x' && hex(in[i + 2]) && hex(in[i + 3])) {
            // For \x20 the two digits "20" are read in base 16 and give 32, a blank.
            out += static_cast<char>(in.mid(i + 2, 2).toInt(nullptr, 16));
            i += 3;
            continue;
        }
        out += in[i];
    }
    return QString::fromUtf8(out);
}

bool under(const QString& path, const QString& folder) {
    // The slash is part of the comparison so that /device does not count as lying under /dev.
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// The kernel's name of a device: the file name of the device path with its
// links resolved (/dev/mapper/vg-root is dm-0).
QString deviceName(const QString& device) {
    const QString canonical = QFileInfo(device).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist; the name is then taken from the
    // path as given.
    return QFileInfo(canonical.isEmpty() ? device : canonical).fileName();
}

QString withSlash(QString folder) {
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

}  // namespace

QList<MountEntry> ParseMounts(const QString& text) {
    QList<MountEntry> list;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // Splitting comes before unescaping: blanks inside names are still \040 here and cannot
        // break a field in two.
        const QStringList f = line.split(QRegularExpression(QStringLiteral("[ \\t]+")), Qt::SkipEmptyParts);
        if (f.size() < 3) continue;
        list.append({unescapeOctal(f[0]), unescapeOctal(f[1]), unescapeOctal(f[2])});
    }
    return list;
}

// The tests run from the most certain to the least: the type alone settles network and memory
// mounts, whatever their device field says, and only then does a /dev/ device count. The layered
// types come after it, so one of them that names a /dev/ device is judged by that device.
VolumeKind ClassifyMount(const MountEntry& m, const QString& sysBlock) {
    static const QSet<QString> network = {"nfs",         "nfs4",      "cifs",        "smb3",           "smbfs",
                                          "ncpfs",       "afs",       "9p",          "ceph",           "glusterfs",
                                          "lustre",      "davfs",     "fuse.sshfs",  "fuse.glusterfs", "fuse.davfs2",
                                          "fuse.rclone", "fuse.s3fs", "fuse.cephfs", "fuse.gcsfuse",   "fuse.smbnetfs"};
    static const QSet<QString> memory = {"tmpfs", "ramfs"};
    static const QSet<QString> layered = {"overlay", "fuse.fuse-overlayfs", "aufs", "zfs", "bcachefs"};
    static const QSet<QString> notFiles = {"proc",   "sysfs", "devtmpfs", "devpts",  "cgroup",     "cgroup2",
                                           "autofs", "swap",  "debugfs",  "tracefs", "securityfs", "none"};

    const QString type = m.type.toLower();
    if (network.contains(type)) return VolumeKind::Network;
    if (memory.contains(type)) {
        for (const char* system : {"/dev", "/run", "/sys", "/proc"}) {
            // A tmpfs on /dev/shm or /run/user/1000 ends here and is no drive, while one on /tmp
            // is a RAM disk.
            if (under(m.root, QLatin1String(system))) return VolumeKind::None;
        }
        return VolumeKind::Ram;
    }
    if (m.device.startsWith(QLatin1String("/dev/")) && !notFiles.contains(type)) {
        const QString name = deviceName(m.device);
        if (type == QLatin1String("iso9660") || type == QLatin1String("udf") || name.startsWith(QLatin1String("sr")) ||
            name.startsWith(QLatin1String("scd"))) {
            return VolumeKind::CdRom;
        }
        // A partition's removable flag is its disk's.
        QString dir = sysBlock + QLatin1Char('/') + name;
        // A partition's folder has no removable file of its own. The entry under sysBlock is a
        // link, so it must be resolved before going up: sda1 leads to .../sda/sda1, whose parent
        // is the disk sda. The unresolved parent would be sysBlock itself.
        if (QFileInfo::exists(dir + QLatin1String("/partition"))) {
            const QString real = QFileInfo(dir).canonicalFilePath();
            if (!real.isEmpty()) dir = QFileInfo(real).path();
        }
        // A missing or unreadable flag reads as empty text, and the volume then counts as Fixed.
        if (readText(dir + QLatin1String("/removable")).trimmed() == QLatin1String("1")) return VolumeKind::Removable;
        return VolumeKind::Fixed;
    }
    if (layered.contains(type)) return VolumeKind::Fixed;
    return VolumeKind::None;
}

QString DriveTypeText(VolumeKind kind) {
    switch (kind) {
    case VolumeKind::Removable: return QStringLiteral("Removable drive");
    case VolumeKind::Fixed: return QStringLiteral("Fixed drive");
    case VolumeKind::CdRom: return QStringLiteral("CD-ROM drive");
    case VolumeKind::Ram: return QStringLiteral("RAM-disk");
    case VolumeKind::Network: return QStringLiteral("Network drive");
    case VolumeKind::None: break;
    }
    return {};
}

QString FormatSerial(const QString& uuid) {
    static const QRegularExpression fat(QStringLiteral("^[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}$"));
    static const QRegularExpression ntfs(QStringLiteral("^[0-9A-Fa-f]{16}$"));
    const QString u = uuid.trimmed().toUpper();
    if (u.isEmpty()) return QStringLiteral("-");
    if (fat.match(u).hasMatch()) return u;
    // For 01D6A2B3C4D5E6F7 the pieces from positions 8 and 12 give C4D5-E6F7.
    if (ntfs.match(u).hasMatch()) return u.mid(8, 4) + QLatin1Char('-') + u.mid(12, 4);
    return u;
}

MemoryStatus ParseMemInfo(const QString& text) {
    // available starts at -1 to tell a missing MemAvailable line from a real value of 0.
    qint64 total = 0, available = -1, freeKb = 0, buffers = 0, cached = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0) continue;
        const QString key = line.left(colon).trimmed();
        // Takes the number in front of the unit: "  16384 kB" gives 16384. Text that is no number
        // gives 0.
        const qint64 value = line.mid(colon + 1).trimmed().section(QLatin1Char(' '), 0, 0).toLongLong();
        if (key == QLatin1String("MemTotal")) total = value;
        if (key == QLatin1String("MemAvailable")) available = value;
        if (key == QLatin1String("MemFree")) freeKb = value;
        if (key == QLatin1String("Buffers")) buffers = value;
        if (key == QLatin1String("Cached")) cached = value;
    }
    MemoryStatus m;
    m.totalKb = total;
    m.freeKb = available >= 0 ? available : freeKb + buffers + cached;
    // Keeps the difference below from turning negative, and so load within 0 to 100.
    if (m.freeKb > total) m.freeKb = total;
    // Without a total there is nothing to divide by and load stays 0. With 8000 in total and 2000
    // free, load is 6000 * 100 / 8000 = 75.
    if (total > 0) {
        m.load = static_cast<int>(
            std::llround(static_cast<double>(total - m.freeKb) * 100.0 / static_cast<double>(total)));
    }
    return m;
}

QString ProcessorName(const QString& cpuinfo, const QString& machine) {
    const QStringList lines = cpuinfo.split(QLatin1Char('\n'));
    // The names form the outer loop, so a better name wins even when it stands further down than a
    // lesser one. Keys are compared whole: "cpu" does not match a "cpu family" line. Lines with an
    // empty value are passed over.
    for (const char* wanted : {"model name", "Processor", "cpu model", "cpu"}) {
        for (const QString& line : lines) {
            const qsizetype colon = line.indexOf(QLatin1Char(':'));
            if (colon < 0 || line.left(colon).trimmed() != QLatin1String(wanted)) continue;
            const QString value = line.mid(colon + 1).simplified();
            if (!value.isEmpty()) return value;
        }
    }
    return machine;
}

QString OsReleaseName(const QString& osRelease, const QString& fallback) {
    QString pretty, name, version;
    const QStringList lines = osRelease.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        // Quotes come off only as a matching pair, and the size test keeps a lone quote from being
        // taken for both ends.
        if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))) &&
            value.endsWith(value[0])) {
            value = value.mid(1, value.size() - 2);
        }
        value.replace(QLatin1String("\\\""), QLatin1String("\""));
        if (key == QLatin1String("PRETTY_NAME")) pretty = value;
        if (key == QLatin1String("NAME")) name = value;
        if (key == QLatin1String("VERSION")) version = value;
    }
    // These are decided after all lines are read, so the order of the keys in the text does not
    // matter; a key given twice counts with its last value.
    if (!pretty.isEmpty()) return pretty;
    if (!name.isEmpty()) return version.isEmpty() ? name : name + QLatin1Char(' ') + version;
    return fallback;
}

void KernelVersion(const QString& release, int* major, int* minor) {
    // The minor part is optional: "6" alone gives 6 and 0. Text that does not start with a digit
    // gives 0 and 0, so both results are set in every case.
    static const QRegularExpression re(QStringLiteral("^(\\d+)(?:\\.(\\d+))?"));
    const QRegularExpressionMatch m = re.match(release.trimmed());
    *major = m.hasMatch() ? m.captured(1).toInt() : 0;
    *minor = m.hasMatch() ? m.captured(2).toInt() : 0;
}

QString KeyboardModel(const QString& keyboardConfig) {
    const QStringList lines = keyboardConfig.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QString t = line.trimmed();
        if (!t.startsWith(QLatin1String("XKBMODEL="))) continue;
        // "XKBMODEL=" is 9 characters long. The first such line decides, even when its value is
        // empty; a line starting with # does not match.
        QString v = t.mid(9).trimmed();
        if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) v = v.mid(1, v.size() - 2);
        return v.trimmed();
    }
    return {};
}

DriveSpace SpaceFromBlocks(quint64 blocks, quint64 freeBlocks, quint64 blockSize) {
    // blocks * size / 1000, rounded, without overflowing on large disks.
    const auto kilo = [&](quint64 n) {
        // The block size is split into whole thousands and a remainder, so the full product in
        // bytes is never formed. For 7 blocks of 4096: 7 * 4 = 28, plus (7 * 96 + 500) / 1000 = 1,
        // gives 29 for 28672 bytes.
        return static_cast<qint64>(n * (blockSize / 1000) + (n * (blockSize % 1000) + 500) / 1000);
    };
    return {kilo(blocks), kilo(freeBlocks)};
}

System::System(SystemSources sources) : src_(std::move(sources)) {
    const QList<MountEntry> mounts = ParseMounts(readText(src_.mounts));
    for (const MountEntry& m : mounts) {
        const VolumeKind kind = ClassifyMount(m, src_.sysBlock);
        // A later mount on the same point hides the earlier one.
        for (qsizetype i = 0; i < volumes_.size(); ++i) {
            // The earlier entry goes before the new mount's kind is looked at, so a mount that is
            // no drive itself still hides the drive beneath it. This keeps each root in the list
            // at most once, which is why the search can stop at the first match.
            if (volumes_[i].mount.root == m.root) {
                volumes_.removeAt(i);
                break;
            }
        }
        if (kind == VolumeKind::None) continue;
        const QFileInfo point(m.root);
        // Only a point that exists and is not a folder is dropped; one that cannot be reached
        // stays in the list.
        if (point.exists() && !point.isDir()) continue;  // a file bound over a file
        volumes_.append({m, kind});
    }
}

// The root must match exactly as DriveList gives it; "/home/" does not find "/home". The pointer
// leads into volumes_, which is filled in the constructor and not changed by the members after it.
const System::Volume* System::volume(const QString& root) const {
    for (const Volume& v : volumes_) {
        if (v.mount.root == root) return &v;
    }
    return nullptr;
}

QStringList System::DriveList() const {
    QStringList roots;
    for (const Volume& v : volumes_) roots << v.mount.root;
    return roots;
}

// Asks the file system directly and not volumes_, so the figures are current. A failing call gives
// zero for both.
DriveSpace System::DriveInfo(const QString& root) const {
    struct statvfs s {};
    if (statvfs(QFile::encodeName(root).constData(), &s) != 0) return {};
    // statvfs counts its blocks in units of f_frsize; f_bsize stands in only when that is 0.
    const quint64 size = s.f_frsize ? s.f_frsize : s.f_bsize;
    return SpaceFromBlocks(s.f_blocks, s.f_bavail, size);
}

// Adds to the counts it is given and does not clear them, so the caller must start from zero.
void System::Drives(DriveCounts& counts) const {
    for (const Volume& v : volumes_) {
        switch (v.kind) {
        case VolumeKind::Removable: ++counts.removable; break;
        case VolumeKind::Fixed: ++counts.fixed; break;
        case VolumeKind::CdRom: ++counts.cdrom; break;
        case VolumeKind::Ram: ++counts.ram; break;
        case VolumeKind::Network: ++counts.network; break;
        case VolumeKind::None: break;
        }
    }
}

QString System::DriveType(const QString& root) const {
    const Volume* v = volume(root);
    return v ? DriveTypeText(v->kind) : QString();
}

QString System::PutPoints(qint64 value) {
    // The sign is turned in unsigned arithmetic, because the smallest qint64 has no positive
    // counterpart and negating it directly would overflow.
    const QString digits = QString::number(value < 0 ? -static_cast<quint64>(value) : static_cast<quint64>(value));
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A point goes in wherever the digits still to come form whole groups of three. For
        // 1234567 that is before index 1 (6 left) and index 4 (3 left), giving 1.234.567; the test
        // on i keeps a point off the front.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += QLatin1Char('.');
        out += digits[i];
    }
    return value < 0 ? QLatin1Char('-') + out : out;
}

MemoryStatus System::FreeMemory() const { return ParseMemInfo(readText(src_.meminfo)); }

QString System::FunctionKeys() const { return QStringLiteral("-"); }

QString System::KeyboardType() const {
    const QString model = KeyboardModel(readText(src_.keyboard));
    return model.isEmpty() ? QStringLiteral("-") : model;
}

ProcessorInfo System::SystemInfo() const {
    ProcessorInfo p;
    utsname u{};
    const QString machine = uname(&u) == 0 ? QString::fromUtf8(u.machine) : QString();
    p.type = ProcessorName(readText(src_.cpuinfo), machine);
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 on failure, which is reported as 0 processors.
    p.count = n > 0 ? static_cast<int>(n) : 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        // The mask has 64 bits, so higher processors are left out. Processors 0 and 2 give 1 + 4 =
        // 5; when the call fails the mask stays 0.
        for (int i = 0; i < 64 && i < CPU_SETSIZE; ++i) {
            if (CPU_ISSET(i, &set)) p.activeMask |= quint64{1} << i;
        }
    }
    return p;
}

QString System::TempDir() const { return withSlash(QDir::tempPath()); }

QString System::SystemDir() const {
    return QFileInfo(QStringLiteral("/usr/lib")).isDir() ? QStringLiteral("/usr/lib/") : QStringLiteral("-");
}

QString System::WinDir() const { return withSlash(QDir::homePath()); }

QString System::ComputerName() const {
    char name[256] = {};
    // The last byte is held back and stays zero, since a name cut to fit may come without its end
    // mark.
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return QString::fromUtf8(name);
}

QString System::UserName() const {
    // Goes by the effective user; the environment is asked only when that user has no entry.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) return QString::fromUtf8(pw->pw_name);
    return qEnvironmentVariable("USER");
}

// An empty result has two meanings, and searched tells them apart: false when the volume has no
// /dev/ device or diskLinks does not exist, true when the links were looked through without a
// match. A missing subfolder alone still counts as searched, with no links in it.
QString System::diskLink(const Volume& v, const QString& folder, bool* searched) const {
    *searched = false;
    if (!v.mount.device.startsWith(QLatin1String("/dev/"))) return {};
    const QDir dir(src_.diskLinks + QLatin1Char('/') + folder);
    if (!QDir(src_.diskLinks).exists()) return {};
    *searched = true;
    const QString name = deviceName(v.mount.device);
    // The links point to device nodes, which Qt lists only with QDir::System.
    const QFileInfoList links = dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& link : links) {
        // Both sides are compared by the kernel's name, so a volume mounted through a mapper path
        // still finds its link.
        if (link.isSymLink() && QFileInfo(link.symLinkTarget()).fileName() == name) return link.fileName();
    }
    return {};
}

QString System::VolumeLabel(const QString& root) const {
    const Volume* v = volume(root);
    if (!v) return QStringLiteral("-");
    bool searched = false;
    const QString link = diskLink(*v, QStringLiteral("by-label"), &searched);
    // The flag must be tested before the link: "NoName" is said only when a search took place and
    // found no label.
    if (!searched) return QStringLiteral("-");
    return link.isEmpty() ? QStringLiteral("NoName") : unescapeHex(link);
}

QString System::SerialNumber(const QString& root) const {
    const Volume* v = volume(root);
    if (!v) return QStringLiteral("-");
    bool searched = false;
    // The flag is not needed here, because FormatSerial gives "-" for an empty UUID whatever the
    // reason.
    return FormatSerial(diskLink(*v, QStringLiteral("by-uuid"), &searched));
}

OsVersion System::WinVer() const {
    OsVersion os;
    utsname u{};
    const bool haveUname = uname(&u) == 0;
    QString text = readText(src_.osRelease);
    // The second path is tried only while the source is the default one, so a caller that names
    // its own file never gets this machine's name in its place.
    if (text.isEmpty() && src_.osRelease == SystemSources{}.osRelease)
        text = readText(QStringLiteral("/usr/lib/os-release"));
    os.name = OsReleaseName(text, haveUname ? QString::fromUtf8(u.sysname) : QString());
    // When uname fails, major and minor keep their 0 and the name has no fallback text.
    if (haveUname) KernelVersion(QString::fromUtf8(u.release), &os.major, &os.minor);
    return os;
}

}  // namespace snv
