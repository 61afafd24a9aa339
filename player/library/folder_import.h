#pragma once
// The folder import's rules, apart from the windows: the fourteen kinds of
// media file it looks for (in this order; shortcuts and ".mpeg" files are
// not imported from folders), the path of a found file, the duplicate test
// and the closing count message.

#include <QString>
#include <array>

namespace snv {
class Database;

namespace folderimport {

// The search patterns, tried in this order.
const std::array<const char*, 14>& searchPatterns();

// Whether a song row holds the file a path leads to: both sides compared in
// the one stored form (StoredPath), so the install folder's files and those
// of mapped drives are found whichever way the path reaches them; a row
// holding the file's native path counts too. Letters compare without regard
// to case (an indexed lookup over the whole song table), as the program's
// file names do, except where the folder holds both: a row that differs
// only in case and leads to another file that is there ("Song.wav" beside
// "song.wav") is that other file's. False when the table cannot be read.
bool inLibrary(const Database& db, const QString& path);

// " 3 Records were ADDED from this Folder".
QString countMessage(int count);
// The files a pass did not add because their names have no stored form,
// each "name (reason)": "2 files skipped: a\b.wav (a backslash in its
// name), ..."; the first kSkippedShown are named. "" for none.
QString skippedMessage(const QStringList& skipped);
constexpr int kSkippedShown = 20;

// The questions and messages of the import.
QString addAllQuestion();
QString addOneQuestion(const QString& autoFile);
// The closing box: where the editor now stands, which depends on whether
// the pass added anything.
QString closingMessage(int added);

// The CD-ripping program the folder wizard's message names: the setting
// SNV_CD_RIPPER, else a neutral phrase.
QString cdRipperName();

}  // namespace folderimport
}  // namespace snv
