#pragma once
// Where the style draws a frame's caption, in the frame's pixels.

#include <QRect>

class QGroupBox;

namespace snv {

QRect FrameCaptionRect(const QGroupBox* frame);

}  // namespace snv
