#include "platform/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <algorithm>

#include "platform/end.h"
#include "platform/errors.h"
#include "platform/event.h"
#include "platform/paths.h"

namespace snv {

namespace {
QtDialogs g_qt;
Dialogs* g_dialogs = &g_qt;
QString g_title = QStringLiteral("Sonvare Music System");
// The window the last box stood over.
QPointer<QWidget> g_lastOwner;

// The window a box stands over: the active window; just after another box
// has closed (the window manager has not given the focus back yet) the
// window that box stood over, while it shows. Without one the box would be
// placed wherever the window manager puts a window of its own.
QWidget* boxOwner() {
    QWidget* owner = QApplication::activeWindow();
    if (!owner && g_lastOwner && g_lastOwner->isVisible() && !g_lastOwner->isMinimized()) owner = g_lastOwner;
    if (owner) g_lastOwner = owner->window();
    return owner;
}

QMessageBox::StandardButton standardButton(MsgBoxResult r) {
    switch (r) {
    case vbOK: return QMessageBox::Ok;
    case vbCancel: return QMessageBox::Cancel;
    case vbAbort: return QMessageBox::Abort;
    case vbRetry: return QMessageBox::Retry;
    case vbIgnore: return QMessageBox::Ignore;
    case vbYes: return QMessageBox::Yes;
    case vbNo: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon icon(int style) {
    switch (style & 0x70) {
    case vbCritical: return QMessageBox::Critical;
    case vbQuestion: return QMessageBox::Question;
    case vbExclamation: return QMessageBox::Warning;
    case vbInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

QString qtFileBox(const FileBox& box, bool save) {
    if (programEnded()) return {};
    // The initial folder may be given in the program's form ("c:\ktrvsnv").
    QFileDialog dlg(boxOwner(), box.DialogTitle, box.InitDir.isEmpty() ? QString() : MapPath(box.InitDir));
    const QStringList filters = fileDialogNameFilters(box.Filter);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        dlg.setOption(QFileDialog::HideNameFilterDetails);
        const int i = box.FilterIndex - 1;
        dlg.selectNameFilter(filters.value(i >= 0 && i < filters.size() ? i : 0));
    }
    if (save) {
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        if (!(box.Flags & cdlOFNOverwritePrompt)) dlg.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode((box.Flags & cdlOFNFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    }
    if (!box.FileName.isEmpty()) dlg.selectFile(box.FileName);
    if (dlg.exec() != QDialog::Accepted) return {};
    return dlg.selectedFiles().value(0);
}
}  // namespace

std::vector<MsgBoxResult> msgBoxButtons(int style) {
    switch (style & 0x7) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
    }
}

MsgBoxResult msgBoxDefault(int style) {
    const std::vector<MsgBoxResult> buttons = msgBoxButtons(style);
    const std::size_t i = static_cast<std::size_t>((style & 0x300) >> 8);
    return i < buttons.size() ? buttons[i] : buttons.front();
}

MsgBoxResult msgBoxEscape(int style) {
    const std::vector<MsgBoxResult> buttons = msgBoxButtons(style);
    for (MsgBoxResult preferred : {vbCancel, vbNo}) {
        for (MsgBoxResult b : buttons) {
            if (b == preferred) return b;
        }
    }
    return buttons.back();
}

std::vector<NameFilter> parseFilter(const QString& filter) {
    std::vector<NameFilter> out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        NameFilter f;
        f.description = parts[i].trimmed();
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (!p.trimmed().isEmpty()) f.patterns << p.trimmed();
        }
        out.push_back(f);
    }
    return out;
}

QString fileDialogPattern(const QString& pattern) {
    // What the file dialog reads as part of a pattern; it splits the
    // patterns of a filter at blanks and drops a filter with any other sign.
    static const QString kTaken = QStringLiteral("_.,*?+#-@{}/!<>$%&=^~:");
    QString out = pattern;
    for (QChar& c : out) {
        const bool ascii = c.unicode() < 0x80;
        if (!(ascii && c.isLetterOrNumber()) && !kTaken.contains(c)) c = QLatin1Char('?');
    }
    return out;
}

QStringList fileDialogNameFilters(const QString& filter) {
    QStringList filters;
    for (const NameFilter& f : parseFilter(filter)) {
        QStringList caseless;
        for (const QString& p : f.patterns) caseless << caselessPattern(fileDialogPattern(p));
        // The description is shown as given; the patterns after it are hidden.
        filters << QStringLiteral("%1 (%2)").arg(f.description, caseless.join(QLatin1Char(' ')));
    }
    return filters;
}

QString caselessPattern(const QString& pattern) {
    QString out;
    for (const QChar c : pattern) {
        const QChar lower = c.toLower(), upper = c.toUpper();
        if (lower != upper) {
            out += QLatin1Char('[') + lower + upper + QLatin1Char(']');
        } else {
            out += c;
        }
    }
    return out;
}

bool matchesFilter(const QString& fileName, const QStringList& patterns) {
    for (const QString& p : patterns) {
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(caselessPattern(p)));
        if (re.match(fileName).hasMatch()) return true;
    }
    return false;
}

MsgBoxResult QtDialogs::msgBox(const QString& text, int style, const QString& title) {
    if (programEnded()) return msgBoxEscape(style);
    QMessageBox box(boxOwner());
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    box.setText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    box.setIcon(icon(style));
    for (MsgBoxResult b : msgBoxButtons(style)) box.addButton(standardButton(b));
    box.setDefaultButton(standardButton(msgBoxDefault(style)));
    box.setEscapeButton(box.button(standardButton(msgBoxEscape(style))));
    // The caption shows whole in the title bar: the box sizes itself to its
    // layout's least width (its own guess for the caption leaves out the
    // bar's buttons and the bold font), so a row as wide as the caption needs
    // is added below the rest (after the setters, which lay the box out again).
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int margins = grid->contentsMargins().left() + grid->contentsMargins().right();
        grid->addItem(new QSpacerItem(titleBarWidth(title) - margins, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    for (MsgBoxResult b : msgBoxButtons(style)) {
        if (clicked && clicked == box.button(standardButton(b))) return b;
    }
    return msgBoxEscape(style);
}

int titleBarWidth(const QString& caption) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    // Icon and three buttons, each about as wide as the bar is high, and a margin at each end.
    const int bar = fm.height() + 12;
    return fm.horizontalAdvance(caption) + 4 * bar + 16;
}

QString QtDialogs::inputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    if (programEnded()) return {};
    QInputDialog dlg(boxOwner());
    dlg.setWindowTitle(title);
    const QString text = QString(prompt).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    dlg.setLabelText(text);
    dlg.setTextValue(defaultText);
    // The prompt shows whole: on one line as far as two thirds of the screen
    // allow, wrapped beyond. The caption shows whole in the title bar: the
    // prompt's room (the box's layout holds the box to its parts) is as wide
    // as the caption needs.
    if (auto* label = dlg.findChild<QLabel*>()) {
        const QScreen* screen = dlg.screen() ? dlg.screen() : QGuiApplication::primaryScreen();
        const int most = screen ? screen->availableGeometry().width() * 2 / 3 : 640;
        const int line = label->fontMetrics().boundingRect(QRect(0, 0, 100000, 100000), 0, text).width() + 1;
        const QStyle* style = dlg.style();
        const int margins = style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, &dlg) +
                            style->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, &dlg);
        label->setWordWrap(true);
        label->setMinimumWidth(std::max(std::min(line, most), titleBarWidth(title) - margins));
    }
    if (dlg.exec() != QDialog::Accepted) return {};
    return dlg.textValue();
}

QString QtDialogs::openFile(const FileBox& box) { return qtFileBox(box, false); }
QString QtDialogs::saveFile(const FileBox& box) { return qtFileBox(box, true); }

Dialogs& dialogs() { return *g_dialogs; }
void setDialogs(Dialogs* d) { g_dialogs = d ? d : &g_qt; }

QString programTitle() { return g_title; }
void setProgramTitle(const QString& title) { g_title = title; }

namespace {
// While the program closes with nobody at it (a termination signal, an
// unattended end, the display gone) nobody answers a box: what it would
// have asked goes to the log.
bool notAsked(const char* kind, const QString& title, const QString& text) {
    if (!closingUnattended()) return false;
    Notice("Closing", QStringLiteral("%1 not shown: %2: %3").arg(QLatin1String(kind), title, text));
    return true;
}
}  // namespace

MsgBoxResult MsgBox(const QString& text, int style, const QString& title) {
    const QString shown = title.isEmpty() ? programTitle() : title;
    if (notAsked("message box", shown, text)) return msgBoxEscape(style);
    NotForOperator open;
    return dialogs().msgBox(text, style, shown);
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    const QString shown = title.isEmpty() ? programTitle() : title;
    if (notAsked("input box", shown, prompt)) return {};
    NotForOperator open;
    return dialogs().inputBox(prompt, shown, defaultText);
}

QString ShowOpen(const FileBox& box) {
    if (notAsked("file box", box.DialogTitle, box.InitDir)) return {};
    NotForOperator open;
    return dialogs().openFile(box);
}
QString ShowSave(const FileBox& box) {
    if (notAsked("file box", box.DialogTitle, box.InitDir)) return {};
    NotForOperator open;
    return dialogs().saveFile(box);
}

}  // namespace snv
