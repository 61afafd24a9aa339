#include "platform/layout.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QWidget>

#include "platform/controls.h"
#include "platform/frame_caption.h"
#include "platform/screen.h"

namespace snv {

namespace {

// What a label's frame, margin and indent take from its width or height.
int border(const QWidget* w) {
    int extra = 0;
    if (auto* label = qobject_cast<const QLabel*>(w)) extra = 2 * (label->frameWidth() + label->margin());
    return extra;
}

}  // namespace

double CaptionWidth(const Control& control, const QString& text) {
    const QWidget* w = control.widget();
    w->ensurePolished();
    return pixelsToTwipsX(w->fontMetrics().horizontalAdvance(text) + border(w) + 1);
}

double WrappedCaptionHeight(const Control& control, const QString& text) {
    const QWidget* w = control.widget();
    w->ensurePolished();
    const int room = w->width() - border(w);
    const QRect need = w->fontMetrics().boundingRect(QRect(0, 0, room, 100000), Qt::TextWordWrap, text);
    return pixelsToTwipsY(need.height() + border(w));
}

double CaptionBottom(const Frame& frame) {
    const auto* box = qobject_cast<const QGroupBox*>(frame.widget());
    return box ? pixelsToTwipsY(FrameCaptionRect(box).bottom() + 1) : 0.0;
}

double CaptionFrameWidth(const Frame& frame) {
    const auto* box = qobject_cast<const QGroupBox*>(frame.widget());
    if (!box) return 0.0;
    const QRect title = FrameCaptionRect(box);
    return pixelsToTwipsX(title.right() + box->fontMetrics().horizontalAdvance(QLatin1Char(' ')) + 2);
}

QRect FrameCaptionRect(const QGroupBox* box) {
    box->ensurePolished();
    QStyleOptionGroupBox opt;
    opt.initFrom(box);
    opt.text = box->title();
    opt.lineWidth = 1;
    opt.midLineWidth = 0;
    opt.textAlignment = box->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    return box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
}

}  // namespace snv
