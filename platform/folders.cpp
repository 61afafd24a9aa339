/*
 * Lists folders through MapPath and runs the two controls that pick one. Plain listings come from
 * Qt, while readdir passes work on raw bytes to find names that Qt's listing leaves out. In
 * DirListBox a double-click goes to open(), which works out the new path and gives it to
 * setPath(); that alone changes path_ and native_ and refills the list, and it calls Change last,
 * when all three agree.
 */
#include "platform/folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "platform/dialogs.h"
#include "platform/paths.h"

namespace snv {

namespace {
const QString kUp = QStringLiteral("..");

// Holds for "c:\": three characters with the colon second.
bool isRoot(const QString& folder) { return folder.size() == 3 && folder[1] == QLatin1Char(':'); }
}  // namespace

std::optional<QStringList> ListFiles(const QString& programFolder, const QString& pattern, QStringList* unreadable) {
    const QDir dir(MapPath(programFolder));
    // Keeps a folder that cannot be read apart from an empty one, which gives an empty list.
    if (!dir.exists() || !dir.isReadable()) return std::nullopt;
    if (unreadable) {
        // Qt's listing skips these names: the folder is read as bytes.
        unreadable->clear();
        // The converted wildcard is anchored at both ends, so "*.wav" does not match "a.wav.bak".
        const QRegularExpression match(QRegularExpression::wildcardToRegularExpression(pattern),
                                       QRegularExpression::CaseInsensitiveOption);
        if (DIR* d = ::opendir(QFile::encodeName(dir.path()).constData())) {
            while (const dirent* e = ::readdir(d)) {
                const QByteArray raw(e->d_name);
                const QString name = QFile::decodeName(raw);
                if (raw.startsWith('.') || !match.match(name).hasMatch()) continue;
                struct stat info {};
                // Follows links, so a link leading nowhere fails here; the later call with
                // AT_SYMLINK_NOFOLLOW then confirms that the entry is a link.
                const bool there = ::fstatat(::dirfd(d), e->d_name, &info, 0) == 0;
                // A name that does not survive decoding and encoding again was no valid text, so
                // the decoded name would not open the file.
                if (QFile::encodeName(name) != raw) {
                    if (there && S_ISREG(info.st_mode)) *unreadable << name;
                } else if (!there && ::fstatat(::dirfd(d), e->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                           S_ISLNK(info.st_mode)) {
                    *unreadable << name;
                }
            }
            ::closedir(d);
        }
        unreadable->sort(Qt::CaseInsensitive);
    }
    return dir.entryList({pattern}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

QStringList FolderFileNames(const QString& programFolder) {
    QStringList names;
    DIR* d = ::opendir(QFile::encodeName(MapPath(programFolder)).constData());
    if (!d) return names;
    while (const dirent* e = ::readdir(d)) {
        const QByteArray raw(e->d_name);
        if (raw == "." || raw == "..") continue;
        struct stat info {};
        // An entry whose stat fails is kept, which is how broken links get into the list.
        if (::fstatat(::dirfd(d), e->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode)) continue;
        names << QFile::decodeName(raw);
    }
    ::closedir(d);
    names.sort(Qt::CaseInsensitive);
    return names;
}

QStringList SubFolders(const QString& programFolder) {
    const QDir dir(MapPath(programFolder));
    return dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

QString JoinFolder(const QString& programFolder, const QString& name) {
    return programFolder.endsWith(QLatin1Char('\\')) ? programFolder + name : programFolder + QLatin1Char('\\') + name;
}

DriveListBox::DriveListBox(Container* on) : ComboBox(on, vbComboDropdownList) {
    for (const QString& d : DriveLetters()) AddItem(d);
    setListIndex(0);
}

void DriveListBox::setDrive(const QString& drive) {
    // Only the first two characters count, so "D:\music" selects "d:"; a drive not in the list
    // leaves the selection alone.
    for (int i = 0; i < ListCount(); ++i)
        if (List(i).compare(drive.left(2), Qt::CaseInsensitive) == 0) setListIndex(i);
}

DirListBox::DirListBox(Container* on) : ListBox(on) {
    DblClick = [this] { open(ListIndex()); };
}

void DirListBox::setPath(const QString& path) {
    QString p = path;
    // "d:" becomes "d:\" so that isRoot() accepts it; "d:\music\" loses its last backslash, while
    // the length check keeps the one in "d:\".
    if (p.size() == 2 && p[1] == QLatin1Char(':')) p += QLatin1Char('\\');
    while (p.size() > 3 && p.endsWith(QLatin1Char('\\'))) p.chop(1);
    // Compared before path_ is overwritten; setting the same path again rereads the folder without
    // running Change.
    const bool changed = p != path_;
    path_ = p;
    native_ = MapPath(path_);
    Clear();
    if (!isRoot(path_)) AddItem(kUp);
    for (const QString& f : SubFolders(native_)) AddItem(f);
    if (changed && Change) Change();
}

void DirListBox::open(int index) {
    if (index < 0 || index >= ListCount()) return;
    const QString entry = List(index);
    if (entry == kUp) {
        // In "d:\music\rock" the last backslash is at 8, which gives "d:\music"; in "d:\music" it
        // is at 2, and left(3) keeps the root's backslash.
        const qsizetype at = path_.lastIndexOf(QLatin1Char('\\'));
        setPath(at <= 2 ? path_.left(3) : path_.left(at));
    } else {
        // The entry as read, below the folder read: a name the program's form
        // cannot hold is refused here rather than read as other folders.
        const QString native = native_.endsWith(QLatin1Char('/')) ? native_ + entry
                                                                  : native_ + QLatin1Char('/') + entry;
        if (const QString problem = StoredFormProblem(native); !problem.isEmpty()) {
            MsgBox(QStringLiteral("The folder ") + JoinFolder(path_, entry) + QStringLiteral(" cannot be opened: ") +
                   problem + QLatin1Char('.'));
            return;
        }
        setPath(JoinFolder(path_, entry));
    }
}

}  // namespace snv
