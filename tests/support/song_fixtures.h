#pragma once
// Song rows for the selection tests.

#include "platform/datetime.h"
#include "player/selection/song_row.h"

namespace snv::selection::fixtures {

// Wednesday 12 June 2024, 10:00:00.
inline double baseNow() { return DateSerial(2024, 6, 12) + TimeSerial(10, 0, 0); }

// A song every stage of the normal rules takes at `now`: played a day ago,
// one hour gap, windows always open, every weekday, active, no limits, in
// the category "Always" that a new install's schedule activates.
inline SongRow playableSong(double now, const QString& title = QStringLiteral("Song"),
                            const QString& artist = QStringLiteral("Band")) {
    SongRow r;
    r[song::Title] = Value(title);
    r[song::Artist] = Value(artist);
    r[song::Category] = Value(QStringLiteral("Always"));
    r[song::LongTitle] = Value(QStringLiteral("C:\\music\\") + title + QStringLiteral(".mp3"));
    r[song::Sel] = Value(0);
    r[song::TotalRequest] = Value(0);
    r[song::MinTimeBetweenPlays] = Value::date(TimeSerial(1, 0, 0));
    r[song::LastPlayed] = Value::date(now - 1);
    for (int o : {song::MaxPlayDay, song::HowManyToday, song::MaxPlayWeek, song::HowManyThisWeek, song::MaxMonth,
                  song::HowManyThisMonth})
        r[o] = Value(0);
    for (int o : {song::ValidStartTime, song::ValidEndTime, song::ValidStartTime2, song::ValidEndTime2})
        r[o] = Value::date(0);
    for (int o = song::ValidMonday; o <= song::ValidSunday; ++o) r[o] = Value(true);
    r[song::ScheduleSelect] = Value(1);
    for (int o : {song::DailyReset, song::WeeklyReset, song::MonthlyReset}) r[o] = Value::date(now + 1);
    for (int o : {song::T40, song::C40, song::D40, song::AM40}) r[o] = Value(0);
    r[song::Size] = Value(5);
    r[song::MixOut] = Value(3);
    r[song::StartVol] = Value(0);
    r[song::StartPos] = Value(0);
    r[song::EndPos] = Value(-1);
    r[song::FadeIn] = Value(false);
    r[song::FadeOut] = Value(false);
    r[song::Length] = Value::date(TimeSerial(0, 3, 30));
    return r;
}

}  // namespace snv::selection::fixtures
