#pragma once
// The folder import's rules, apart from the windows: the fourteen kinds of
// media file it looks for (in this order; shortcuts and ".mpeg" files are
// not imported from folders), the path of a found file, the duplicate tests
// (by stored name and by the file itself) and the closing count message.

#include <QString>
#include <QStringList>
#include <array>
#include <set>
#include <utility>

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

// The files the song rows lead to here, each by its device and inode, so
// that a file reached by another path (a link to it, a folder reached
// through a link, a hard link) is found. One read resolves every row once;
// a pass then asks for each file it finds.
class LibraryFiles {
public:
    // Reads the song table; false when it cannot be read (error says why).
    bool read(const Database& db, QString* error = nullptr);
    // Whether the file a native path leads to (its links followed) is one of them.
    bool holds(const QString& nativePath) const;
    // A file the pass added: a second path to it is found too.
    void add(const QString& nativePath);
    // Whether the file a native path leads to is one this pass added.
    bool addedByPass(const QString& nativePath) const;

private:
    std::set<std::pair<unsigned long long, unsigned long long>> files_;
    std::set<std::pair<unsigned long long, unsigned long long>> added_;
};

// Why a found file is not added, "" when nothing stands in the way: a name
// without the program's form (StoredFormProblem) or a file that cannot be
// read (songadd::readProblem; a link leading nowhere or to itself).
QString fileProblem(const QString& nativePath);

// Whether a native path leads to a regular file (its links followed): the
// files the players are asked to look into; a pipe named like a song is not.
bool regularFile(const QString& nativePath);

// " 3 Records were ADDED from this Folder".
QString countMessage(int count);

// What a pass did with the names of its folder.
struct PassCount {
    int added = 0;
    // Files passed over as already in the library, and how many of them
    // under another path than a row's (found by the file itself).
    int already = 0;
    int throughLink = 0;
    // Other names (a link, a hard link) of files this pass added.
    int secondNames = 0;
    // "name (reason)" of each file that could not be added.
    QStringList skipped;
    // "name (reason)" of each file the players cannot play (MediaProbe): not added.
    QStringList unreadable;
    // Names that are no media file of the kinds loaded, hidden ones among them.
    int passedOver = 0;
};
// The count box: countMessage, then a line for each count that is not 0:
//  " 16 Files were ALREADY in your database, 16 of them reached here through a link"
//  " 2 other Names in this Folder lead to Files ADDED from it, and were not added again"
//  "2 files skipped: ..." (skippedMessage)
//  "2 files hold no sound the players can play and were not added: ..." (unreadableMessage)
//  " 3 other Files in this Folder were passed over as hidden or not media"
QString countBox(const PassCount& pass);
// The files a pass did not add because their names have no stored form,
// each "name (reason)": "2 files skipped: a\b.wav (a backslash in its
// name), ..."; the first kSkippedShown are named. "" for none.
QString skippedMessage(const QStringList& skipped);
constexpr int kSkippedShown = 20;
// The files a pass did not add because the players find no sound in them,
// each "name (reason)", the first kSkippedShown named. "" for none.
QString unreadableMessage(const QStringList& unreadable);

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
