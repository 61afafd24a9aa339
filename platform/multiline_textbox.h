#pragma once
// A text box of several lines with scroll bars (the classic text box with
// MultiLine set), following the pattern of controls.h. Lines in Text end in
// CR LF as the program writes them; the box shows them as lines. The text is
// given back exactly as set until the operator edits it.

#include <QString>
#include <functional>

// controls.h needs these complete for its QPointer members.
#include <QAction>
#include <QWidget>

#include "platform/controls.h"

class QPlainTextEdit;

namespace snv {

class MultiLineTextBox : public Control {
public:
    explicit MultiLineTextBox(Container* on);
    QString Text() const;
    void setText(const QString& text);
    bool Locked() const;
    void setLocked(bool on);
    // A font family by name; a family this machine lacks is replaced by the
    // nearest one of its kind (a fixed-pitch one for "Courier New").
    QString FontName() const { return fontName_; }
    void setFontName(const QString& name);
    double FontSize() const;
    void setFontSize(double points);

    // Runs when the text changes, typed or set by code.
    std::function<void()> Change;

private:
    QPlainTextEdit* edit_;
    QString text_;
    bool edited_ = false;
    QString fontName_;
};

}  // namespace snv
