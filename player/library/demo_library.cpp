/*
 * Builds a playable library from short lists of words. DemoSongs makes the song list from index
 * arithmetic alone, so the same count gives the same songs, and MakeDemoLibrary turns such a list
 * into WAV files and rows of Recordings1. For each song the tone file is written before its row,
 * so no row is begun for a file that could not be made. The first failure ends the run with -1 and
 * the reason in *error.
 */
#include "player/library/demo_library.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

#include "platform/database.h"
#include "platform/datetime.h"
#include "platform/paths.h"
#include "platform/recordset.h"
#include "platform/wav.h"
#include "player/library/schema.h"

namespace snv {

namespace {

const char* const kWords[] = {"Blue", "Night", "River", "Summer", "Golden", "Silver", "Electric", "Midnight",
                              "Rain", "Heart", "Road",  "Dream",  "Fire",   "Ocean",  "Sky",      "Window"};
const char* const kNouns[] = {"Song", "Train", "Lights", "Dance", "Waltz", "Blues", "Echo", "Parade"};
const char* const kArtists[] = {"The Sine Waves",    "Test Tone Trio",  "Square Root",    "Hertz Collective",
                                "Octave Avenue",     "The Oscillators", "Pure Tone Club", "Frequency Five",
                                "Amplitude Sisters", "Carrier Wave",    "The Harmonics",  "Phase Shift"};
const char* const kCategories[] = {"Pop", "Rock", "Country", "Dance"};

// The first category of a new song, which the installed schedule "Always" activates.
const char* const kAlways = "Always";

// Sample rate of the demonstration tones: enough for their pitches, small files.
constexpr int kSampleRate = 8000;

}  // namespace

std::vector<DemoSong> DemoSongs(int count) {
    std::vector<DemoSong> songs;
    const int words = static_cast<int>(std::size(kWords));
    const int nouns = static_cast<int>(std::size(kNouns));
    const int artists = static_cast<int>(std::size(kArtists));
    const int categories = static_cast<int>(std::size(kCategories));
    for (int i = 0; i < count; ++i) {
        DemoSong s;
        // Word and noun advance at different rates, so titles repeat only after words * nouns songs.
        s.title = QString::fromLatin1(kWords[i % words]) + QLatin1Char(' ') +
                  QString::fromLatin1(kNouns[(i / words + i) % nouns]);
        // With 16 words and 8 nouns the pairs run out after 128 songs. Index 17 takes word 1 and
        // noun (1 + 17) % 8 = 2, "Night Lights"; index 128 is back at "Blue Song" and becomes
        // "Blue Song 2".
        if (i >= words * nouns) s.title += QLatin1Char(' ') + QString::number(i / (words * nouns) + 1);
        s.artist = QString::fromLatin1(kArtists[i % artists]);
        s.category = QString::fromLatin1(kCategories[i % categories]);
        // Long enough for the playout to fill the next set while a song plays.
        s.seconds = 60 + (i * 7) % 26;
        // Pitches on a whole-tone scale from 220 Hz, two octaves, then round again.
        s.frequency = 220.0 * std::pow(2.0, (i % 12) / 6.0);
        // The length steps by 7 within 26, so it stays between 60 and 85 seconds: index 4 gives 60
        // + 28 % 26 = 62. Index 6 sounds one octave up at 440 Hz, and index 12 is at 220 Hz again.
        songs.push_back(s);
    }
    return songs;
}

int MakeDemoLibrary(const QString& dbPath, const QString& musicFolder, const std::vector<DemoSong>& songs,
                    QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return -1;
    };
    if (!QDir().mkpath(musicFolder)) return fail(QStringLiteral("cannot create the folder ") + musicFolder);
    // A database that is already there is kept, and the rows are added to it.
    if (!QFileInfo::exists(dbPath)) {
        QString why;
        if (!CreateMusicDatabase(dbPath, &why)) return fail(why);
    }
    QString why;
    Database db = Database::open(dbPath, &why, Database::Sharing::Separate);
    if (!db.isOpen()) return fail(why);
    Recordset rs;
    if (!rs.open(db, QStringLiteral("Recordings1"))) return fail(rs.lastError());

    const double now = Now();
    int added = 0;
    for (int i = 0; i < static_cast<int>(songs.size()); ++i) {
        const DemoSong& s = songs[static_cast<std::size_t>(i)];
        const QString file =
            QDir(musicFolder).absoluteFilePath(QStringLiteral("demo%1.wav").arg(i + 1, 3, 10, QLatin1Char('0')));
        if (!writeToneWav(file, s.seconds, s.frequency, kSampleRate, 1, 0.3))
            return fail(QStringLiteral("cannot write ") + file);
        // The && chain stops at the first refused column, so Update is not reached with a
        // half-filled row. A length is stored as a part of a day: 60 seconds is 60 / 86400, about
        // 0.00069. LastPlayed one day back lies well beyond the ten minutes required between
        // plays.
        const bool ok = rs.AddNew() && rs.setValue(song::Title, Value(s.title)) &&
                        rs.setValue(song::Artist, Value(s.artist)) && rs.setValue(song::Category, Value(kAlways)) &&
                        rs.setValue(song::Type, Value(s.category)) &&
                        rs.setValue(song::LongTitle, Value(ProgramPath(file))) &&
                        rs.setValue(song::Format, Value("wav")) &&
                        rs.setValue(song::MinTimeBetweenPlays, Value::date(TimeSerial(0, 10, 0))) &&
                        rs.setValue(song::LastPlayed, Value::date(now - 1)) &&
                        rs.setValue(song::ScheduleSelect, Value(1)) && rs.setValue(song::Size, Value(2.0)) &&
                        rs.setValue(song::MixOut, Value(2.0)) &&
                        rs.setValue(song::Length, Value::date(s.seconds / 86400.0)) && rs.Update();
        if (!ok) return fail(rs.lastError());
        ++added;
    }
    return added;
}

}  // namespace snv
