#pragma once
// Message, input and file boxes. Every box of both programs goes through the
// dialog service in use: the Qt boxes in the programs, ScriptedDialogs
// (tests/support/scripted_dialogs.h) in tests. Windows call the free functions
// MsgBox, InputBox, ShowOpen and ShowSave.

#include <QString>
#include <QStringList>
#include <vector>

namespace snv {

// MsgBox style: one button set + one icon + one default-button flag, added together.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

// The button pressed.
enum MsgBoxResult { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// The buttons of a style, in the order shown.
std::vector<MsgBoxResult> msgBoxButtons(int style);
// The button a style preselects.
MsgBoxResult msgBoxDefault(int style);
// The answer a box gives when it is closed without a choice: Cancel, else No, else the only button.
MsgBoxResult msgBoxEscape(int style);

// File box flags.
enum FileBoxFlags {
    cdlOFNOverwritePrompt = 0x2,
    cdlOFNHideReadOnly = 0x4,
    cdlOFNPathMustExist = 0x800,
    cdlOFNFileMustExist = 0x1000
};

struct FileBox {
    QString DialogTitle;
    // Pairs of description and patterns: "Databases (*.mdb)|*.mdb|All Files|*.*";
    // several patterns are separated by ';'.
    QString Filter;
    int FilterIndex = 1;  // the pair shown first, 1-based
    QString InitDir;      // in the program's form ("c:\ktrvsnv") or native
    QString FileName;     // a name to propose
    int Flags = 0;
};

struct NameFilter {
    QString description;
    QStringList patterns;
};
std::vector<NameFilter> parseFilter(const QString& filter);
// A wildcard pattern that matches without regard to case: "*.mdb" -> "*.[mM][dD][bB]".
QString caselessPattern(const QString& pattern);
// A pattern the file dialog takes whole: a blank, a bracket and any other sign
// its filters do not take become "?" (any one character), so a pattern made
// from a title ("My Song*.*") is not split at its blanks.
QString fileDialogPattern(const QString& pattern);
// The filter pairs as the file dialog's name filters ("Description (patterns)"),
// each pattern caseless and taken whole.
QStringList fileDialogNameFilters(const QString& filter);
// Whether a file name matches one of the patterns, without regard to case.
bool matchesFilter(const QString& fileName, const QStringList& patterns);

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // The title given here is final (the default title is already in place).
    virtual MsgBoxResult msgBox(const QString& text, int style, const QString& title) = 0;
    // "" when cancelled.
    virtual QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) = 0;
    // The chosen path, "" when cancelled.
    virtual QString openFile(const FileBox& box) = 0;
    virtual QString saveFile(const FileBox& box) = 0;
};

// The boxes on screen (modal, over the active window).
class QtDialogs : public Dialogs {
public:
    MsgBoxResult msgBox(const QString& text, int style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    QString openFile(const FileBox& box) override;
    QString saveFile(const FileBox& box) override;
};

// The width in pixels a box needs to show `caption` whole in its title bar:
// the caption in the program's font made bold (the window manager draws it,
// mostly bold) beside room for the bar's icon and three buttons.
int titleBarWidth(const QString& caption);

// The service in use (the Qt boxes unless a test installed another).
Dialogs& dialogs();
// Installs a service; nullptr restores the Qt boxes. The caller keeps ownership.
void setDialogs(Dialogs* d);

// The title of a box that has none of its own: "Sonvare Music System" unless
// the program set another (the station manager sets its own at start).
QString programTitle();
void setProgramTitle(const QString& title);

// The calls the windows make. An empty title shows the program's title.
MsgBoxResult MsgBox(const QString& text, int style = vbOKOnly, const QString& title = {});
QString InputBox(const QString& prompt, const QString& title = {}, const QString& defaultText = {});
QString ShowOpen(const FileBox& box);
QString ShowSave(const FileBox& box);

}  // namespace snv
