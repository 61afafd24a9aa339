#pragma once
// The daily play log: the name of a day's file and the lines written to it.
// Callers compose a line into Log_Line and Log_One appends it to Log_Path
// (see the hand-over protocol on Log_Mode in state.h).

#include <QString>

namespace snv {

// The name of a day's log file, LogFileName, is in player/state.h (the state
// gives Log_Path its start value with it).

// The time of day as log lines show it ("2:05:09 PM").
QString LogTimeText(double dateTime);

// "Complete at:" & time & "- DJ" & player & " > " & title: an item of player
// 1..7 has finished (the seventh player's title is that of slot 14).
QString CompleteLine(double dateTime, int player, const QString& title);

// "ERROR FILE NOT FOUND >> " & time & "  " & file & " " & title: the item
// loader found a slot's file missing.
QString MissingFileLine(double dateTime, const QString& file, const QString& title);

// "ERROR FILE CANNOT BE PLAYED >> " & time & "  " & file & " " & title: a
// player could not open (or lost) a slot's file that is there.
QString UnplayableFileLine(double dateTime, const QString& file, const QString& title);

// "ERROR FILE TOO SLOW TO OPEN >> " & time & "  " & file & " " & title: a
// slot's item was still opening when its turn came (or the load cycle gave
// up waiting for it), and was passed over.
QString SlowFileLine(double dateTime, const QString& file, const QString& title);

// "ERROR START PAST END >> " & time & "  " & file & " " & title: an item
// whose start point lies at or past the end of its range is skipped.
QString StartPastEndLine(double dateTime, const QString& file, const QString& title);

// "ERROR PLAYERS STOPPED >> " & time & "  " & misses & " selections in a row
// not found": the item loader gave the start up.
QString PlayersStoppedLine(double dateTime, int misses);

// "PLAYERS RESTARTED >> " & time & "  after " & misses & " selections in a
// row were not found": the given-up start is tried again.
QString StartRetryLine(double dateTime, int misses);

// Appends Log_Line to today's log Log_Path and sets Log_Mode to 0. Throws
// Failure when the file cannot be written (Log_Mode then stays as it was).
void Log_One();

// Writes `line` to today's log at once, after the line still waiting in
// Log_Line (Log_Mode 1), which is not lost; nothing while logging is off
// (Log_Mode 2). Throws Failure when the file cannot be written.
void Log_Now(const QString& line);

}  // namespace snv
