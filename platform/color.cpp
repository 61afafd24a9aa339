/*
 * Turns stored colour numbers into colours Qt can draw: plain numbers are split into their bytes,
 * and system numbers are mapped to a palette role.
 */
#include "platform/color.h"

namespace snv {

namespace {
QPalette::ColorRole systemRole(Color c) {
    switch (c) {
    case vbWindowBackground: return QPalette::Base;
    case vbWindowText:
    case vbMenuText:
    case vbWindowFrame: return QPalette::WindowText;
    case vbActiveTitleBar:
    case vbHighlight: return QPalette::Highlight;
    case vbTitleBarText:
    case vbHighlightText: return QPalette::HighlightedText;
    case vbButtonText: return QPalette::ButtonText;
    case vbButtonShadow: return QPalette::Mid;
    case vb3DDKShadow: return QPalette::Shadow;
    case vb3DHighlight: return QPalette::Light;
    case vb3DLight: return QPalette::Midlight;
    case vbInfoText: return QPalette::ToolTipText;
    case vbInfoBackground: return QPalette::ToolTipBase;
    case vbInactiveTitleBar:
    case vbActiveBorder:
    case vbInactiveBorder:
    case vbButtonFace:
    case vbScrollBars: return QPalette::Button;
    default: return QPalette::Window;  // desktop, menu bar, workspace, unknown
    }
}
}  // namespace

QColor toQColor(Color c, const QPalette& palette) {
    // Tested first because these two come from the Disabled group, while the other system colours
    // are read from the Active one; systemRole() has no case for them and would give the window
    // background.
    if (c == vbGrayText || c == vbInactiveCaptionText) return palette.color(QPalette::Disabled, QPalette::Text);
    if (isSystemColor(c)) return palette.color(QPalette::Active, systemRole(c));
    // 0xFF8080 gives red 128, green 128 and blue 255.
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

}  // namespace snv
