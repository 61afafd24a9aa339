/*
 * Composes the play log's file names and lines from date-time values, and appends the line held in
 * the shared state to the file named there.
 */
#include "player/startup/log_lines.h"

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/itemfile.h"
#include "platform/text.h"
#include "player/state.h"

namespace snv {

QString LogFileName(double date) {
    // The name carries no year: 5 July of any year gives the same file.
    return QStringLiteral("C:\\ktrvsnv\\djl") + Str(Month(date)) + Str(Day(date)) + QStringLiteral(".log");
}

QString LogTimeText(double dateTime) { return CDateText(TimePart(dateTime)); }

QString CompleteLine(double dateTime, int player, const QString& title) {
    return QStringLiteral("Complete at:") + LogTimeText(dateTime) + QStringLiteral("- DJ") + Str(player) +
           QStringLiteral(" > ") + title;
}

QString MissingFileLine(double dateTime, const QString& file, const QString& title) {
    return QStringLiteral("ERROR FILE NOT FOUND >> ") + LogTimeText(dateTime) + QStringLiteral("  ") + file +
           QStringLiteral(" ") + title;
}

void Log_One() {
    Snv1State& st = state();
    ItemWriter log(st.Log_Path, ItemWriter::Mode::Append);
    log.writeText(st.Log_Line);
    // Tested ahead of the reset below: Fail throws, so Log_Mode becomes 0 just when close reports
    // success.
    if (!log.close()) Fail(QStringLiteral("the log file ") + st.Log_Path + QStringLiteral(" cannot be written"));
    st.Log_Mode = 0;
}

}  // namespace snv
