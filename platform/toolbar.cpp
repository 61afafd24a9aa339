/*
 * Wraps each QToolBar action in a ToolbarButton owned by the toolbar, and sends presses of all
 * buttons to the one ButtonClick handler. A click by the operator and a press() by code both pass
 * through the action's triggered signal, so both run inside runEvent.
 */
#include "platform/toolbar.h"

#include <QAction>
#include <QToolBar>
#include <stdexcept>

#include "platform/event.h"

namespace snv {

ToolbarButton::ToolbarButton(QAction* action, int index, const QString& key, const QString& caption,
                             const QString& toolTip)
    : action_(action), index_(index), key_(key), caption_(caption), toolTip_(toolTip) {}

void ToolbarButton::setEnabled(bool on) {
    enabled_ = on;
    action_->setEnabled(on);
}

Toolbar::Toolbar(Container* on)
    : Control(new QToolBar(parentWidget(on)), QPalette::Window, vbButtonFace, QPalette::WindowText, vbButtonText),
      bar_(static_cast<QToolBar*>(widget())) {
    bar_->setMovable(false);
    bar_->setFloatable(false);
    bar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar_->resize(bar_->sizeHint());
}

ToolbarButton& Toolbar::Add(const QString& key, const QString& caption, const QString& toolTip,
                            QStyle::StandardPixmap icon) {
    // The caption is shown as it is: an ampersand is no access key here.
    QString shown = caption;
    // Qt shows "&&" as one ampersand; the button itself keeps the caption unescaped.
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    auto* action = bar_->addAction(shown);
    // SP_CustomBase serves as the mark for no icon.
    if (icon != QStyle::SP_CustomBase) action->setIcon(bar_->style()->standardIcon(icon));
    action->setToolTip(toolTip);
    // Each button has its own allocation, so the returned reference and the pointer captured below
    // stay valid when the vector grows.
    buttons_.push_back(std::make_unique<ToolbarButton>(action, Count() + 1, key, caption, toolTip));
    ToolbarButton* button = buttons_.back().get();
    QObject::connect(action, &QAction::triggered, bar_, [this, button] {
        runEvent([this, button] {
            if (ButtonClick) ButtonClick(*button);
        });
    });
    // Only the height follows the new content; the width stays as it was.
    bar_->resize(bar_->width(), bar_->sizeHint().height());
    return *button;
}

ToolbarButton& Toolbar::Buttons(int index) const {
    if (index < 1 || index > Count())
        throw std::out_of_range("toolbar button " + std::to_string(index) + " does not exist");
    return *buttons_[static_cast<std::size_t>(index - 1)];
}

ToolbarButton& Toolbar::Buttons(const QString& key) const {
    // Keys are compared with case, and the first of two equal keys is found.
    for (const auto& b : buttons_) {
        if (b->Key() == key) return *b;
    }
    throw std::out_of_range("toolbar button \"" + key.toStdString() + "\" does not exist");
}

// An unknown key throws, and a button switched off ignores the trigger.
void Toolbar::press(const QString& key) { Buttons(key).action()->trigger(); }

}  // namespace snv
