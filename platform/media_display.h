#pragma once
// The extent of a media player control at a display size: the item's video
// scaled by DisplaySize, with the control's panels stacked under it. Plain
// arithmetic, shared by both player implementations.
//
// Video scale by DisplaySize: 0 as is, 1 half, 2 double, 3 the largest size
// that fits the screen, 4 as is, 5 fitted into a quarter of the screen's width
// and height (a sixteenth of the screen), 6 fitted into half the width and
// height (a quarter of the screen), 7 fitted into the screen scaled by 1/sqrt(2)
// (half of the screen); fitting keeps the aspect ratio.
// Panels, in pixels, each when shown: the control bar 26 (with the tracker
// 18 more), the go-to bar 26, the display panel 52, the status bar 22. With
// any panel shown the control is at least 240 pixels wide; with no video and
// no panel it has no extent.

#include <QSize>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QSlider;

namespace snv {

class MediaPlayer;

struct MediaPanels {
    bool controls = false;
    bool tracker = false;
    bool gotoBar = false;
    bool display = false;
    bool statusBar = false;
};

constexpr int kTwipsPerPixel = 15;

// The scaled video in pixels (empty for no video).
QSize scaledVideoSize(QSize video, int displaySize, QSize screen);
// The whole control in pixels.
QSize mediaControlSize(QSize video, int displaySize, QSize screen, const MediaPanels& panels);

// The control bar and tracker of a media player control, drawn along the
// bottom of the widget that hosts the player: Play, Pause and Stop, the time
// ("0:42 / 3:30"), and under them the tracker, a position bar the operator
// drags to move the player. The bar is shown while the player's ShowControls
// holds, the tracker while ShowTracker holds too. It reads the player only in
// refresh(), which its owner calls (on a tick, after an open); a player that
// refuses a command changes nothing and the bar shows what the player reads.
class MediaControlBar : public QWidget {
public:
    // player gives the player in use (nullptr while there is none).
    MediaControlBar(QWidget* host, std::function<MediaPlayer*()> player);

    // Reads the player: shows or hides the panels, the time and the position.
    void refresh();
    // The time as shown: "m:ss / m:ss" (the length "--:--" when unknown).
    static QString timeText(double position, double duration);

    QPushButton* playButton() const { return play_; }
    QPushButton* pauseButton() const { return pause_; }
    QPushButton* stopButton() const { return stop_; }
    QSlider* tracker() const { return tracker_; }
    QLabel* timeLabel() const { return time_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void command(const std::function<void(MediaPlayer&)>& call);
    void place();

    std::function<MediaPlayer*()> player_;
    QPushButton* play_;
    QPushButton* pause_;
    QPushButton* stop_;
    QLabel* time_;
    QSlider* tracker_;
};

}  // namespace snv
