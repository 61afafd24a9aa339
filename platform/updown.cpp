/*
 * Turns arrow clicks and slider moves into a clamped whole number and a Change callback. In UpDown
 * the arrows and calling code both end in setValue, which brings the buddy box up to date, stores
 * the value and then calls Change. Slider keeps no number of its own; the QSlider holds it.
 */
#include "platform/updown.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/event.h"
#include "platform/text.h"

namespace snv {

UpDown::UpDown(Container* on)
    : Control(new QWidget(parentWidget(on)), QPalette::Button, vbButtonFace, QPalette::ButtonText, vbButtonText) {
    auto* box = new QVBoxLayout(widget());
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    up_ = new QToolButton(widget());
    up_->setArrowType(Qt::UpArrow);
    down_ = new QToolButton(widget());
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        box->addWidget(b);
    }
    QObject::connect(up_, &QToolButton::clicked, [this] { runEvent([this] { step(+1); }); });
    QObject::connect(down_, &QToolButton::clicked, [this] { runEvent([this] { step(-1); }); });
}

void UpDown::setValue(int v) {
    v = std::clamp(v, min_, max_);
    // The box is put right even when the value stands still: at 60 in a range of 0 to 60, with 75
    // typed, a step up writes 60 back and Change stays silent.
    if (buddy_ && buddy_->Text() != QString::number(v)) buddy_->setText(QString::number(v));
    if (v == value_) return;
    value_ = v;
    if (Change) Change();
}

void UpDown::setRange(int min, int max) {
    min_ = min;
    // std::clamp needs its low end not above its high end, so a range of 5 to 3 becomes 5 to 5.
    max_ = std::max(min, max);
    value_ = std::clamp(value_, min_, max_);
}

void UpDown::step(int direction) {
    if (buddy_) value_ = std::clamp(static_cast<int>(Val(buddy_->Text())), min_, max_);
    setValue(value_ + direction * increment_);
}

Slider::Slider(Container* on)
    : Control(new QSlider(Qt::Horizontal, parentWidget(on)), QPalette::Window, vbButtonFace, QPalette::WindowText,
              vbButtonText),
      slider_(static_cast<QSlider*>(widget())) {
    slider_->setRange(0, 10);
    slider_->setTickPosition(QSlider::TicksBelow);
    QObject::connect(slider_, &QSlider::valueChanged, [this] { runEvent(Change); });
}

int Slider::Value() const { return slider_->value(); }

void Slider::setValue(int v) {
    v = std::clamp(v, slider_->minimum(), slider_->maximum());
    if (v == slider_->value()) return;
    {
        // Without the block valueChanged would run Change as well, and one set by code would
        // report twice.
        QSignalBlocker block(slider_);
        slider_->setValue(v);
    }
    if (Change) Change();
}

int Slider::Min() const { return slider_->minimum(); }
int Slider::Max() const { return slider_->maximum(); }
void Slider::setRange(int min, int max) {
    QSignalBlocker block(slider_);
    slider_->setRange(min, std::max(min, max));
}

}  // namespace snv
