/*
 * Composes the lines of the play log and appends them to the file that Log_Path in state() names.
 * The composing functions take time, file and title and only return a string, so they can be
 * called at any moment without touching state or disk. Two routes lead to the file: a line left in
 * Log_Line goes out through Log_One, while Log_Now writes its argument directly.
 */
#include "player/settings/log_lines.h"

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/itemfile.h"
#include "platform/text.h"
#include "player/state.h"

namespace snv {

QString LogTimeText(double dateTime) { return CDateText(TimePart(dateTime)); }

QString CompleteLine(double dateTime, int player, const QString& title) {
    return QStringLiteral("Complete at:") + LogTimeText(dateTime) + QStringLiteral("- DJ") + Str(player) +
           QStringLiteral(" > ") + title;
}

namespace {

QString errorLine(const char* what, double dateTime, const QString& file, const QString& title) {
    return QLatin1String(what) + QStringLiteral(" >> ") + LogTimeText(dateTime) + QStringLiteral("  ") + file +
           QStringLiteral(" ") + title;
}

void appendLine(const QString& line) {
    const Snv1State& st = state();
    ItemWriter log(st.Log_Path, ItemWriter::Mode::Append);
    log.writeText(line);
    // Success is judged here alone. Fail throws, so code after a call to appendLine runs only when
    // the line was written.
    if (!log.close()) Fail(QStringLiteral("the log file ") + st.Log_Path + QStringLiteral(" cannot be written"));
}

}  // namespace

QString MissingFileLine(double dateTime, const QString& file, const QString& title) {
    return errorLine("ERROR FILE NOT FOUND", dateTime, file, title);
}

QString UnplayableFileLine(double dateTime, const QString& file, const QString& title) {
    return errorLine("ERROR FILE CANNOT BE PLAYED", dateTime, file, title);
}

QString SlowFileLine(double dateTime, const QString& file, const QString& title) {
    return errorLine("ERROR FILE TOO SLOW TO OPEN", dateTime, file, title);
}

QString StartPastEndLine(double dateTime, const QString& file, const QString& title) {
    return errorLine("ERROR START PAST END", dateTime, file, title);
}

QString PlayersStoppedLine(double dateTime, int misses) {
    return QStringLiteral("ERROR PLAYERS STOPPED >> ") + LogTimeText(dateTime) + QStringLiteral("  ") +
           NumText(misses) + QStringLiteral(" selections in a row not found");
}

QString StartRetryLine(double dateTime, int misses) {
    return QStringLiteral("PLAYERS RESTARTED >> ") + LogTimeText(dateTime) + QStringLiteral("  after ") +
           NumText(misses) + QStringLiteral(" selections in a row were not found");
}

void Log_One() {
    Snv1State& st = state();
    appendLine(st.Log_Line);
    // Reached only after a successful write, so on failure the line stays marked as waiting and
    // can be tried again.
    st.Log_Mode = kLogIdle;
}

void Log_Now(const QString& line) {
    const Snv1State& st = state();
    if (st.Log_Mode == kLogOff) return;
    // The waiting line was composed earlier and must come first in the log. Log_One also sets the
    // mode to idle, which keeps that line from being written twice.
    if (st.Log_Mode == kLogWaiting) Log_One();
    appendLine(line);
}

}  // namespace snv
