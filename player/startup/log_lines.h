#pragma once
// The daily play log: the name of a day's file and the lines written to it.
// Callers compose a line into Log_Line and Log_One appends it to Log_Path
// (see the hand-over protocol on Log_Mode in state.h).

#include <QString>

namespace snv {

// The log file of the day of a date-time value, in the program's Windows form:
// "C:\ktrvsnv\djl" & month & day & ".log", each number with its leading blank
// (5 July: "C:\ktrvsnv\djl 7 5.log").
QString LogFileName(double date);

// The time of day as log lines show it ("2:05:09 PM").
QString LogTimeText(double dateTime);

// "Complete at:" & time & "- DJ" & player & " > " & title: an item of player
// 1..7 has finished (the seventh player's title is that of slot 14).
QString CompleteLine(double dateTime, int player, const QString& title);

// "ERROR FILE NOT FOUND >> " & time & "  " & file & " " & title: the item
// loader found a slot's file missing.
QString MissingFileLine(double dateTime, const QString& file, const QString& title);

// Appends Log_Line to today's log Log_Path and sets Log_Mode to 0. Throws
// Failure when the file cannot be written (Log_Mode then stays as it was).
void Log_One();

}  // namespace snv
