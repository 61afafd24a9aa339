#pragma once
// The next-up captions and the video window of the player on air.
//
// P_view writes what plays and what comes next (the playout window's title,
// the main window's title, the title line of the player on air) and, while
// the video button is lit, shows the player on air in its player window: the
// window is sized to the video at the largest display size that fits beside
// the request page and placed in the page's corner that belongs to the
// player's number. Positions and sizes are in twips.
//
// The placement arithmetic is kept apart from the windows (VideoCorner,
// NextVidSize, TooWideBeside) so that it can be checked on its own.

#include <QString>

namespace snv {

class frmViewer;
struct Snv1State;

// Captions.
// The playout window's title: "Next: " and the title of the next slot.
QString NextUpCaption(const QString& nextTitle);
// The main window's title while an item plays: its title, then
// "   Sonvare Music System Ver. " and the program's version as major.minor.
// Every path that names the song on air writes this one text.
QString OnAirMainCaption(const QString& title);
// Whether the chain holds at the player on air for a break (Ply_Pause is
// Ply_Now: the player is paused at its start, or started muted for the
// pause point to catch): it has not been heard, and the main window's title
// keeps naming the song before it until the break ends.
bool HeldForBreak(const Snv1State& st);
// After Resume let the player on air go: the main window names it and the
// playout window the slot after it (while it was held, the playout window
// named it as the next one).
void NameLetGoPlayer(frmViewer& viewer);
// The video window's title: "DJ", the player number with a leading blank, a blank, the title.
QString VideoWindowCaption(int player, const QString& title);

// Display sizes the video is tried at, largest first: double, default, half,
// a quarter of the screen. kVidSizeDone ends the search.
constexpr int kVidSizeDouble = 2;
constexpr int kVidSizeDone = 8;
// The next smaller size after size (2, 0, 1, 6); after the quarter of the
// screen, or any other size, the search ends: nothing smaller is defined.
int NextVidSize(int size);

// A window's place and size in twips.
struct TwipsRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// Fixed distances of the video window from the request page and the screen.
constexpr double kVideoMargin = 15;     // from the page's left edge, and the corner used without the page
constexpr double kVideoTopLine = 1400;  // the top of a window in the page's upper corners, and the least top
constexpr double kVideoTitleBar = 400;  // added to the control's height for the window's title

// Where the video window of player (1..7) goes beside the request page,
// given the window's size: players 1, 3, 5 and 7 on the page's left side,
// 2, 4 and 6 with their right edge on the page's right edge; players 3, 4
// and 7 at the page's bottom, the others at the top line. A window that
// would stick out to the left or above the top line, or that is taller than
// the page below the top line, is pulled back to the margin or the top line.
// Width and height of the result are the window's own.
TwipsRect VideoCorner(int player, const TwipsRect& page, double windowWidth, double windowHeight);

// True when a video window this wide is wider than the playout window and the
// request page together, so that a smaller display size is tried.
bool TooWideBeside(double windowWidth, double viewerWidth, double pageWidth);

// Writes the captions of the player on air (Ply_Now) and, with video on,
// shows it in its player window placed beside the request page. Every step
// that fails (a window or player not available) is skipped.
void P_view(frmViewer& viewer);

}  // namespace snv
