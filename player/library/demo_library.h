#pragma once
// A demonstration library for developers: generated tones with made-up
// titles, artists and categories, written as WAV files and added as song
// rows to a music database, so a new install can play at once. The library
// editor's folder import replaces it with real music.

#include <QString>
#include <vector>

namespace snv {

struct DemoSong {
    QString title;
    QString artist;
    QString category;  // the genre: one of the built-in categories
    double seconds;    // length of the tone
    double frequency;  // pitch of the tone in Hz
};

// The songs of the demonstration library: `count` songs, each with its own
// title, artist and pitch, lengths between 60 and 85 seconds.
std::vector<DemoSong> DemoSongs(int count = 64);

// Writes one tone file per song into musicFolder (created when missing) and
// adds one row per song to the music database at dbPath, which is created
// with a new install's tables when it does not exist. Each row is ready for
// rotation: schedule flag set, every weekday, no time window or play limit,
// ten minutes between plays, its file (in the stored form, ProgramPath) and
// length. Its Category is "Always"
// (as the add wizard gives new songs), met by the installed "Always"
// schedule, and its Type the song's genre. Returns the number of rows
// added, or -1 (with *error) when a file or the database cannot be written.
int MakeDemoLibrary(const QString& dbPath, const QString& musicFolder, const std::vector<DemoSong>& songs,
                    QString* error = nullptr);

}  // namespace snv
