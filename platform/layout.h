#pragma once
// Placing a window's controls in its constructor: caption, tool tip and
// position in one call, in the order the window shows them (twips):
//
//     Place(Command3, {120, 1100, 1000, 375}, QStringLiteral("Save"), QStringLiteral("Save Internet config Now."));
//     Place(Combo2, {120, 660, 1000, 315}, {}, QStringLiteral("Minimum Time between each Request Check"));
//
// A null caption or tool tip leaves the control's own; a control without a
// caption (a text box, a combo box) takes none.

#include <QRect>
#include <QString>

class QAbstractButton;

namespace snv {

class Control;
class Frame;

// Left, top, width and height of a control on its window (twips).
struct Spot {
    double left;
    double top;
    double width;
    double height;
};

// The heights the windows' controls mostly use.
constexpr double kButtonHeight = 315;
constexpr double kCheckBoxHeight = 285;
constexpr double kComboHeight = 315;
constexpr double kLabelHeight = 255;

template <class C>
C& Place(C& control, const Spot& at, const QString& caption = QString(), const QString& tip = QString()) {
    if constexpr (requires { control.setCaption(caption); }) {
        if (!caption.isNull()) control.setCaption(caption);
    }
    if (!tip.isNull()) control.setToolTipText(tip);
    control.Move(at.left, at.top, at.width, at.height);
    return control;
}

// Measured with the font the control actually uses (fonts differ between
// machines), in twips.
// The width the control needs to show `text` on one line, with its frame and
// margins (a button's bevel, a check box's box).
double CaptionWidth(const Control& control, const QString& text);
// The height a label needs to show its caption wrapped at its present width.
double WrappedCaptionHeight(const Control& control, const QString& text);
// Where a button's style draws its caption (inside the bevel, beside a
// check box's or option button's box), in the button's pixels.
QRect ButtonCaptionRoom(const QAbstractButton* button);
// The bottom of a frame's caption: controls placed on the frame start below it.
double CaptionBottom(const Frame& frame);
// The width a frame needs to show its caption whole with a blank's room after
// it (so it does not run into the caption of a frame beside it).
double CaptionFrameWidth(const Frame& frame);

}  // namespace snv
