#pragma once
// Folders as the program names them ("d:\music\rock", "c:\" at a drive's
// root), read through MapPath: the ordinary files matching a pattern, the
// sub-folders, and the drive and folder list controls the operator picks a
// folder with.
//
// Listings hold ordinary files only (no folders, no hidden dot-files),
// patterns ("*.wav") match without regard to case, and names come in name
// order (the file system gives none).

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/controls.h"

namespace snv {

// The files of a folder (in the program's form or native) matching pattern;
// nothing when the folder cannot be read. Names the listing leaves out
// though they match, when unreadable is given, go there: a file whose name
// is no UTF-8 text (it names no file once read as text; as far as it reads,
// U+FFFD for each byte that does not), and a link that leads nowhere or to
// itself.
std::optional<QStringList> ListFiles(const QString& programFolder, const QString& pattern,
                                     QStringList* unreadable = nullptr);
// Every name of a folder that is no folder (a link counts as what it leads
// to; one leading nowhere counts), hidden names too, each as far as it reads,
// in name order; empty when the folder cannot be read.
QStringList FolderFileNames(const QString& programFolder);
// The sub-folders of a folder in name order (no dot-folders); empty when it cannot be read.
QStringList SubFolders(const QString& programFolder);
// A folder and a name joined with one "\" ("c:\" + "a" -> "c:\a").
QString JoinFolder(const QString& programFolder, const QString& name);

// The drive list: "c:" and the drives of the drive table.
class DriveListBox : public ComboBox {
public:
    explicit DriveListBox(Container* on);
    QString Drive() const { return Text(); }
    void setDrive(const QString& drive);
};

// The folder list: ".." (above the root) and the sub-folders of Path; a
// double-click opens the entry. Path is in the program's form and ends in
// "\" only at a drive's root; NativePath is the folder the list reads. A
// sub-folder without a program form that leads back to it (a backslash in
// its name, StoredFormProblem) is not opened: a box says why.
class DirListBox : public ListBox {
public:
    explicit DirListBox(Container* on);
    QString Path() const { return path_; }
    QString NativePath() const { return native_; }
    void setPath(const QString& path);
    // Runs when Path changes.
    std::function<void()> Change;

private:
    void open(int index);
    QString path_;
    QString native_;
};

}  // namespace snv
