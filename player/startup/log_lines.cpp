#include "player/startup/log_lines.h"

#include "platform/datetime.h"
#include "platform/text.h"

namespace snv {

QString LogFileName(double date) {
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

}  // namespace snv
