/*
 * Measures captions with the widget's own font and style, so that windows can size controls to
 * their texts. Text sizes come from the font metrics; what the control itself takes is added from
 * a label's frame and margin or, for a button, from the room its style leaves. For frames the
 * style tells where the title is drawn. The rectangle functions answer in pixels, the others in
 * twips.
 */
#include "platform/layout.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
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

// What a button's bevel and margins (a check box's or option button's box)
// take from its width: the style's room for the caption is the rest.
int buttonBorder(const QAbstractButton* button) { return button->width() - ButtonCaptionRoom(button).width(); }

}  // namespace

QRect ButtonCaptionRoom(const QAbstractButton* button) {
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = button->text();
    opt.icon = button->icon();
    opt.iconSize = button->iconSize();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(button)) contents = QStyle::SE_CheckBoxContents;
    if (qobject_cast<const QRadioButton*>(button)) contents = QStyle::SE_RadioButtonContents;
    return button->style()->subElementRect(contents, &opt, button);
}

double CaptionWidth(const Control& control, const QString& text) {
    const QWidget* w = control.widget();
    w->ensurePolished();
    QString shown = text;
    int extra = border(w);
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
        // "&Run" shows "Run".
        shown.replace(QLatin1String("&&"), QLatin1String("\x01"));
        // Doubled ampersands are set aside as \x01 first, so that removing the single ones spares
        // them: "Save && &Run" is measured as "Save & Run".
        shown.remove(QLatin1Char('&'));
        shown.replace(QLatin1Char('\x01'), QLatin1Char('&'));
        extra = buttonBorder(button);
    }
    return pixelsToTwipsX(w->fontMetrics().horizontalAdvance(shown) + extra + 1);
}

double WrappedCaptionHeight(const Control& control, const QString& text) {
    const QWidget* w = control.widget();
    w->ensurePolished();
    const int room = w->width() - border(w);
    // The height is far beyond need, so that just the width limits the text. That is the label's
    // present width, so it must be set before this call.
    const QRect need = w->fontMetrics().boundingRect(QRect(0, 0, room, 100000), Qt::TextWordWrap, text);
    return pixelsToTwipsY(need.height() + border(w));
}

double CaptionBottom(const Frame& frame) {
    const auto* box = qobject_cast<const QGroupBox*>(frame.widget());
    // QRect's bottom() is the last row inside: a caption at top 0 and 16 pixels high has bottom
    // 15, and controls may start at 16.
    return box ? pixelsToTwipsY(FrameCaptionRect(box).bottom() + 1) : 0.0;
}

double CaptionFrameWidth(const Frame& frame) {
    const auto* box = qobject_cast<const QGroupBox*>(frame.widget());
    if (!box) return 0.0;
    const QRect title = FrameCaptionRect(box);
    // right() is the last pixel inside. A caption at left 8 and 60 wide has right 67; with a blank
    // of 4 this gives 73 pixels, one more than caption and blank need.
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
