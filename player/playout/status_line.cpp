/*
 * Turns player readings and slot states into status texts, a display mode and bar values, leaving
 * it to the caller to show them. ProgressLine is the centre: it takes its word from StateWord and
 * lets the formatted position choose the arrow. The other functions stand alone.
 */
#include "player/playout/status_line.h"

#include <cmath>
#include <limits>

#include "platform/datetime.h"
#include "platform/text.h"
#include "player/settings/log_lines.h"
#include "player/state.h"

namespace snv {

QString StateWord(int playState, double secondsLeft) {
    // Time left is tested before the play state, so an item paused with 1.5 seconds left reads
    // "Stopped", as does one past its end.
    if (secondsLeft < 2) return QStringLiteral("Stopped");
    if (playState == 2) return QStringLiteral("Playing");
    if (playState == 1) return QStringLiteral("Paused");
    return QStringLiteral("Cued");
}

namespace {

// The arrow before and after the line, by the last digit of the position text.
void arrowFor(QChar digit, QString* before, QString* after) {
    switch (digit.unicode()) {
    case '1':
    case '4':
    case '7':
        *before = QStringLiteral(">   ");
        *after = QStringLiteral(" >  ");
        return;
    case '2':
    case '5':
    case '8':
        *before = QStringLiteral(" >  ");
        *after = QStringLiteral("  > ");
        return;
    case '3':
    case '6':
    case '9':
        *before = QStringLiteral("  > ");
        *after = QStringLiteral("   >");
        return;
    // A last digit of 0 lands here, so the arrow's three steps run three times and then pause for
    // one second in ten.
    default:
        *before = QStringLiteral("  - ");
        *after = QStringLiteral("   -");
        return;
    }
}

}  // namespace

QString ProgressLine(int n, double position, double end, int playState) {
    const bool known = end > 0;
    const double left = end - position;
    const QString posText = ClockHMS(position);
    // Infinity stands in for an unknown end; the negative difference would make StateWord answer
    // "Stopped" throughout.
    const QString line = StateWord(playState, known ? left : std::numeric_limits<double>::infinity()) +
                         QStringLiteral("   (T)") + posText + QStringLiteral("   (E)") +
                         (known ? ClockHMS(end) : QString()) + QStringLiteral("   (R)") +
                         (known ? ClockHMS(left) : QString());
    QString before, after;
    arrowFor(posText.isEmpty() ? QChar('0') : posText.back(), &before, &after);
    return QStringLiteral("DJ") + Str(n) + before + line + after;
}

QString CompleteStatus(double dateTime) { return QStringLiteral("Complete At: ") + LogTimeText(dateTime); }

QString SeventhIdleStatus(int ply7On, int slot14State) {
    if (ply7On == 1) return slot14State == kSlChosen ? QStringLiteral("Cued") : QStringLiteral("Player 7 Enabled");
    if (ply7On == 0) return QStringLiteral("The Sonvare Music System");
    return QString();
}

int DisplayMode(int slotState, int slotDone, int ply7On, int slot14State, int slot14Done) {
    // Tested first, so it overrides the player's own slot.
    if (ply7On == 1 && slot14State == kSlPlaying && slot14Done == 0) return 2;
    return slotState == kSlPlaying && slotDone == 0 ? 1 : 0;
}

bool ProgressValue(double seconds, int* value) {
    const double whole = std::nearbyint(seconds);
    // Written as a negated range so that NaN fails too; 32767.5 rounds to 32768 and is refused,
    // leaving *value untouched.
    if (!(whole >= std::numeric_limits<short>::min() && whole <= std::numeric_limits<short>::max())) return false;
    *value = static_cast<int>(whole);
    return true;
}

}  // namespace snv
