#pragma once
// snvstat.txt and snvsrdy.txt: the status files that the main program writes
// each time a new song has started playing and that the station manager
// turns into its status page.
//
// snvstat.txt, one item per line, CR LF, exactly 14 lines:
//
//    1      the status line: the jukebox page's status caption, followed by
//           a note on queued requests or on a running Block Party
//    2..11  the last ten songs played, oldest first ("title - artist")
//   12      the song now playing
//   13      "Orbalink Plays All The Hits! Current Time: " and the time of day
//   14      the notice on when a web request plays: no sooner than half an
//           hour after it arrived, and not before the song's own minimum
//           time between plays has passed since it last played (the holds
//           that always apply; docs/requests.md lists them all)
//
// Every line is written in the item form of ItemText (platform/itemfile.h):
// a text holding a comma or starting with a blank is put in double quotes, a
// double quote inside becomes an apostrophe and line breaks are dropped, so
// each line reads back as exactly one item and the file as 14 items.
//
// snvsrdy.txt: one line, the date and time of the write as text. Its content
// is not read; the station manager takes its existence as the sign that one
// more song has started, and deletes it.
//
// Both files are written under a temporary name and renamed, so a reader
// never sees a half-written file; snvsrdy.txt is written only after
// snvstat.txt is complete.

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace snv {

// The files' names in the program's form (mapped through MapPath when used).
inline QString StatusListPath() { return QStringLiteral("c:\\ktrvsnv\\snvstat.txt"); }
inline QString StatusReadyPath() { return QStringLiteral("c:\\ktrvsnv\\snvsrdy.txt"); }

constexpr int kStatusLines = 14;
// Songs played before the one on air (lines 2 to 11).
constexpr int kStatusPlayed = 10;

struct StatusList {
    QString statusLine;                         // line 1
    std::array<QString, kStatusPlayed> played;  // lines 2 to 11, oldest first
    QString nowPlaying;                         // line 12
    QString timeOfDay;                          // the time in line 13, as text
};

// Line 13 for a time of day given as text.
QString StatusClockLine(const QString& timeOfDay);
// Line 14.
QString StatusNotice();

// The 14 lines of snvstat.txt, each already in its item form.
QStringList StatusListLines(const StatusList& list);

// Writes snvstat.txt and then, once it is complete, snvsrdy.txt holding
// `stamp`. False with the reason in *error when a file could not be
// written; a file that failed is left as it was, and snvsrdy.txt is not
// written after a failed snvstat.txt.
bool WriteStatusFiles(const StatusList& list, const QString& stamp, QString* error = nullptr,
                      const QString& listPath = StatusListPath(), const QString& readyPath = StatusReadyPath());

// Every item of a status list file, in order; nothing when it cannot be read.
std::optional<QStringList> ReadStatusItems(const QString& path = StatusListPath());

}  // namespace snv
