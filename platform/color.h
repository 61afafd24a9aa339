#pragma once
// Colour values as the windows' code keeps them: a 32-bit number with the red
// part in the lowest byte, then green, then blue (written &HBBGGRR, so
// 0xFF8080 is light blue and 0x80FF80 light green). A value with the top bit
// set (0x80000000 + n) names a system colour, shown in the current palette's
// colour for that role. Handlers test colours as state, so controls give back
// exactly the number they were given and only the widget shows the mapped colour.

#include <QColor>
#include <QPalette>
#include <cstdint>

namespace snv {

using Color = std::uint32_t;

constexpr Color RGB(int r, int g, int b) {
    return static_cast<Color>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// System colours.
constexpr Color vbScrollBars = 0x80000000;
constexpr Color vbDesktop = 0x80000001;
constexpr Color vbActiveTitleBar = 0x80000002;
constexpr Color vbInactiveTitleBar = 0x80000003;
constexpr Color vbMenuBar = 0x80000004;
constexpr Color vbWindowBackground = 0x80000005;
constexpr Color vbWindowFrame = 0x80000006;
constexpr Color vbMenuText = 0x80000007;
constexpr Color vbWindowText = 0x80000008;
constexpr Color vbTitleBarText = 0x80000009;
constexpr Color vbActiveBorder = 0x8000000A;
constexpr Color vbInactiveBorder = 0x8000000B;
constexpr Color vbApplicationWorkspace = 0x8000000C;
constexpr Color vbHighlight = 0x8000000D;
constexpr Color vbHighlightText = 0x8000000E;
constexpr Color vbButtonFace = 0x8000000F;
constexpr Color vbButtonShadow = 0x80000010;
constexpr Color vbGrayText = 0x80000011;
constexpr Color vbButtonText = 0x80000012;
constexpr Color vbInactiveCaptionText = 0x80000013;
constexpr Color vb3DHighlight = 0x80000014;
constexpr Color vb3DDKShadow = 0x80000015;
constexpr Color vb3DLight = 0x80000016;
constexpr Color vbInfoText = 0x80000017;
constexpr Color vbInfoBackground = 0x80000018;

// Colours the windows share, each under one name.
constexpr Color kGreen = RGB(0, 255, 0);
constexpr Color kLightGreen = RGB(128, 255, 128);
constexpr Color kCyan = RGB(0, 255, 255);

constexpr bool isSystemColor(Color c) { return (c & 0x80000000u) != 0; }

// The colour to show for a value; system colours come from the palette.
QColor toQColor(Color c, const QPalette& palette);

}  // namespace snv
