/*
 * Works out how large a player control is and runs the bar of buttons, time and tracker at the
 * bottom of its host widget. The size functions are pure arithmetic on the video, the screen and
 * the shown panels. In the bar, a click or tracker move goes through command(), which calls the
 * player and then refresh(); refresh() copies the player's state into the widgets and ends in
 * place(), which lays them out. The player is asked for anew each time, so it may be absent or
 * replaced between calls.
 */
#include "platform/media_display.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <cmath>

#include "platform/media.h"

namespace snv {

namespace {

QSize scaled(QSize v, double f) {
    return QSize(static_cast<int>(std::lround(v.width() * f)), static_cast<int>(std::lround(v.height() * f)));
}

// The largest size of v's aspect that fits into box.
QSize fitted(QSize v, double boxW, double boxH) {
    // The tighter side decides: 720x576 in 1024x768 gives min(1.42, 1.33), so 960x768. Both sides
    // of v must be above 0, which scaledVideoSize checks before it calls here.
    const double f = std::min(boxW / v.width(), boxH / v.height());
    return scaled(v, f);
}

}  // namespace

QSize scaledVideoSize(QSize video, int displaySize, QSize screen) {
    if (video.width() <= 0 || video.height() <= 0) return QSize(0, 0);
    const double sw = screen.width();
    const double sh = screen.height();
    switch (displaySize) {
    case 1: return scaled(video, 0.5);
    case 2: return scaled(video, 2.0);
    case 3: return fitted(video, sw, sh);
    case 5: return fitted(video, sw / 4.0, sh / 4.0);
    case 6: return fitted(video, sw / 2.0, sh / 2.0);
    // Dividing each side by sqrt(2) halves the area of the box: 1024x768 becomes about 724x543.
    case 7: return fitted(video, sw / std::sqrt(2.0), sh / std::sqrt(2.0));
    default: return video;
    }
}

QSize mediaControlSize(QSize video, int displaySize, QSize screen, const MediaPanels& p) {
    const QSize v = scaledVideoSize(video, displaySize, screen);
    int panels = 0;
    // The tracker adds height only together with the control bar; its flag alone adds nothing.
    if (p.controls) panels += 26 + (p.tracker ? 18 : 0);
    if (p.gotoBar) panels += 26;
    if (p.display) panels += 52;
    if (p.statusBar) panels += 22;
    int w = v.width();
    // Sound only with control bar and tracker gives 240x44; without panels the width stays that of
    // the video.
    if (panels > 0) w = std::max(w, 240);
    return QSize(w, v.height() + panels);
}

namespace {
constexpr int kBarHeight = 26;       // the control bar, in pixels
constexpr int kTrackerHeight = 18;   // the tracker under it
constexpr int kTrackerSteps = 1000;  // tracker steps a second: it counts milliseconds

QString clock(double seconds) {
    // Rounds down, so 42.9 s reads 0:42, and a negative time reads 0:00. Minutes are not split
    // into hours: 3725 s reads 62:05.
    const long long s = std::max(0LL, std::llround(std::floor(seconds)));
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}
}  // namespace

MediaControlBar::MediaControlBar(QWidget* host, std::function<MediaPlayer*()> player)
    : QWidget(host),
      player_(std::move(player)),
      play_(new QPushButton(QStringLiteral("Play"), this)),
      pause_(new QPushButton(QStringLiteral("Pause"), this)),
      stop_(new QPushButton(QStringLiteral("Stop"), this)),
      time_(new QLabel(this)),
      tracker_(new QSlider(Qt::Horizontal, this)) {
    play_->setToolTip(QStringLiteral("Play"));
    pause_->setToolTip(QStringLiteral("Pause"));
    stop_->setToolTip(QStringLiteral("Stop"));
    tracker_->setToolTip(QStringLiteral("Position"));
    time_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    tracker_->setRange(0, 0);
    QObject::connect(play_, &QPushButton::clicked, this, [this] { command([](MediaPlayer& p) { p.play(); }); });
    QObject::connect(pause_, &QPushButton::clicked, this, [this] { command([](MediaPlayer& p) { p.pause(); }); });
    QObject::connect(stop_, &QPushButton::clicked, this, [this] { command([](MediaPlayer& p) { p.Stop(); }); });
    // The player moves when the operator lets go of the tracker (or steps it
    // with the keys), not on every pixel of a drag.
    auto seek = [this] {
        const double to = tracker_->value() / static_cast<double>(kTrackerSteps);
        command([to](MediaPlayer& p) { p.setCurrentPosition(to); });
    };
    QObject::connect(tracker_, &QSlider::sliderReleased, this, seek);
    // Qt emits actionTriggered before the slider takes its new value, so the seek is queued to
    // read the value afterwards. Moves by dragging are left to sliderReleased.
    QObject::connect(tracker_, &QSlider::actionTriggered, this, [this, seek](int action) {
        if (action != QAbstractSlider::SliderMove && !tracker_->isSliderDown())
            QMetaObject::invokeMethod(this, seek, Qt::QueuedConnection);
    });
    // The bar is in no layout, so it watches its host to follow a resize.
    host->installEventFilter(this);
    refresh();
}

QString MediaControlBar::timeText(double position, double duration) {
    return clock(position) + QStringLiteral(" / ") + (duration > 0 ? clock(duration) : QStringLiteral("--:--"));
}

void MediaControlBar::command(const std::function<void(MediaPlayer&)>& call) {
    if (MediaPlayer* p = player_ ? player_() : nullptr) {
        try {
            call(*p);
        } catch (const MediaError&) {
            // A refusal (nothing open, a position outside the item) changes nothing.
        }
    }
    // Runs after a refusal as well, which takes the tracker back to the player's real position.
    refresh();
}

void MediaControlBar::refresh() {
    MediaPlayer* p = player_ ? player_() : nullptr;
    // Without a player the bar and tracker stay visible, with the buttons and tracker disabled.
    setVisible(p ? p->ShowControls() : true);
    tracker_->setVisible(!p || p->ShowTracker());
    const bool open = p && p->OpenState() == media::kOpenOpen;
    const int state = p ? p->PlayState() : media::kClosed;
    play_->setEnabled(open && state != media::kPlaying);
    pause_->setEnabled(open && state == media::kPlaying);
    stop_->setEnabled(open && state != media::kStopped);
    const double duration = open ? p->Duration() : 0;
    const double position = open ? p->CurrentPosition() : 0;
    time_->setText(timeText(position, duration));
    tracker_->setEnabled(open && duration > 0);
    // During a drag the range and handle are left alone, or a tick would pull the handle from
    // under the operator. Otherwise 210 s gives the range 0 to 210000, and 42.5 s the value 42500.
    // Setting these emits neither signal that seeks, so a refresh does not move the player.
    if (!tracker_->isSliderDown()) {
        tracker_->setRange(0, static_cast<int>(std::lround(std::max(0.0, duration) * kTrackerSteps)));
        tracker_->setValue(static_cast<int>(std::lround(position * kTrackerSteps)));
    }
    place();
}

bool MediaControlBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) place();
    // The base class does not consume the event, so the host still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void MediaControlBar::place() {
    const QWidget* host = parentWidget();
    // isVisibleTo(this) tells whether the tracker would show within the bar, even while the bar or
    // its host is hidden; isVisible() would then be false and leave out its 18 pixels.
    const int height = kBarHeight + (tracker_->isVisibleTo(this) ? kTrackerHeight : 0);
    setGeometry(0, host->height() - height, host->width(), height);
    const int button = 56;
    play_->setGeometry(2, 2, button, kBarHeight - 4);
    pause_->setGeometry(4 + button, 2, button, kBarHeight - 4);
    stop_->setGeometry(6 + 2 * button, 2, button, kBarHeight - 4);
    // The buttons start at 2, 60 and 118 and the time at 176; a bar 240 wide leaves it 62 pixels.
    // A narrower host could make the width negative, hence the floor of 0.
    time_->setGeometry(8 + 3 * button, 2, std::max(0, width() - 10 - 3 * button), kBarHeight - 4);
    tracker_->setGeometry(2, kBarHeight, std::max(0, width() - 4), kTrackerHeight);
    // Keeps the bar above sibling widgets in the host, which could otherwise cover it.
    raise();
}

}  // namespace snv
