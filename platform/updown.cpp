#include "platform/updown.h"

#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/event.h"
#include "platform/text.h"

namespace snv {

UpDown::UpDown(Container* on)
    : Control(new QWidget(parentWidget(on)), QPalette::Button, vbButtonFace, QPalette::ButtonText, vbButtonText) {
    auto* layout = new QVBoxLayout(widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    up_ = new QToolButton(widget());
    up_->setArrowType(Qt::UpArrow);
    down_ = new QToolButton(widget());
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
    }
    QObject::connect(up_, &QToolButton::clicked, [this] { runEvent([this] { step(1); }); });
    QObject::connect(down_, &QToolButton::clicked, [this] { runEvent([this] { step(-1); }); });
}

void UpDown::setValue(int v) {
    v = std::clamp(v, min_, max_);
    if (buddy_) buddy_->setText(QString::number(v));
    if (v == value_) return;
    value_ = v;
    if (Change) Change();
}

void UpDown::step(int direction) {
    int from = value_;
    if (buddy_) from = static_cast<int>(std::lround(std::clamp(Val(buddy_->Text()), double(min_), double(max_))));
    setValue(from + direction * increment_);
}

}  // namespace snv
