#pragma once
// The CD player's arithmetic on the drive's replies: reading the time
// replies, the disc identifier and key computed from the table of contents,
// the stored track length, the time left of a track and the time display.
// No windows and no database here.

#include <QString>
#include <optional>

namespace snv {

// A length reply "mm:ss:ff" (minutes, seconds, frames).
struct CdMsf {
    int minutes = 0;
    int seconds = 0;
    int frames = 0;
};

// A position reply "tt:mm:ss:ff" (track, minutes, seconds, frames).
struct CdTmsf {
    int track = 0;
    int minutes = 0;
    int seconds = 0;
    int frames = 0;
};

// The fields are read between the colons, so minutes of three digits read
// whole. Nothing when the reply is not that many whole numbers.
std::optional<CdMsf> parseCdMsf(const QString& reply);
std::optional<CdTmsf> parseCdTmsf(const QString& reply);
// A reply that starts with a whole number ("12", "4"): that number.
std::optional<long long> parseCdCount(const QString& reply);
// "true" / "false" (any case); nothing for anything else.
std::optional<bool> parseCdFlag(const QString& reply);

// The disc identifier: (total minutes + seconds + frames) x track count
// + (track 1's minutes + seconds + frames).
long long cdDiscId(const CdMsf& total, int tracks, const CdMsf& firstTrack);
// The disc key, the Format of the disc's track rows: "CD" and the digits of the identifier.
QString cdDiscKey(long long discId);
// The Drive text of a track row: the track number with a leading blank (" 3").
QString cdDriveText(int track);

// A track's length as the song table stores it: a date-time duration of
// the whole minutes and seconds (frames dropped), one hour or more included.
double cdStoredLength(const CdMsf& length);
// Whole seconds from a position (minutes and seconds into the track) to the
// end of a track of the given length (frames dropped).
int cdTimeLeft(const CdMsf& length, int posMinutes, int posSeconds);
// The track and time display: "[03] 02:15".
QString cdTimeDisplay(int track, int minutes, int seconds);
// Which of the three pictures a second shows, by its last digit: 1, 4, 7
// the first; 2, 5, 8 the second; 3, 6, 9 the third; 0 none (0).
int cdPictureFor(int seconds);

}  // namespace snv
