#pragma once
// The toolbar control: a row of buttons, each with a key that the window's
// handler reads to tell the buttons apart, a caption under an optional icon
// and a tool tip. Follows the pattern of controls.h.
//
//     Toolbar tbToolBar{this};
//     tbToolBar.Add("Back", "Back", "Back", QStyle::SP_ArrowBack);
//     tbToolBar.ButtonClick = [this](const ToolbarButton& b) { tbToolBar_ButtonClick(b); };
//
// Buttons are numbered 1..Count() in the order added.

#include <QString>
#include <QStyle>
#include <functional>
#include <memory>
#include <vector>

// controls.h needs these complete for its QPointer members.
#include <QAction>
#include <QWidget>

#include "platform/controls.h"

class QToolBar;
class QAction;

namespace snv {

class ToolbarButton {
public:
    ToolbarButton(QAction* action, int index, const QString& key, const QString& caption, const QString& toolTip);
    int Index() const { return index_; }
    QString Key() const { return key_; }
    QString Caption() const { return caption_; }
    QString ToolTipText() const { return toolTip_; }
    bool Enabled() const { return enabled_; }
    void setEnabled(bool on);
    QAction* action() const { return action_; }

private:
    QAction* action_;
    int index_;
    QString key_, caption_, toolTip_;
    bool enabled_ = true;
};

class Toolbar : public Control {
public:
    explicit Toolbar(Container* on);
    // Adds a button at the end; `icon` is one of the style's standard icons
    // (QStyle::SP_CustomBase for none). Returns the new button.
    ToolbarButton& Add(const QString& key, const QString& caption, const QString& toolTip,
                       QStyle::StandardPixmap icon = QStyle::SP_CustomBase);
    int Count() const { return static_cast<int>(buttons_.size()); }
    // Button 1..Count(); throws std::out_of_range otherwise.
    ToolbarButton& Buttons(int index) const;
    // The button with that key; throws std::out_of_range when there is none.
    ToolbarButton& Buttons(const QString& key) const;
    // Presses the button with that key as the operator would (runs ButtonClick).
    void press(const QString& key);

    // Runs when a button is clicked, given the button.
    std::function<void(const ToolbarButton&)> ButtonClick;

private:
    QToolBar* bar_;
    std::vector<std::unique_ptr<ToolbarButton>> buttons_;
};

}  // namespace snv
