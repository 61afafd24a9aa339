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
    r[fld::Title] = Value(title);
    r[fld::Artist] = Value(artist);
    r[fld::Category] = Value(QStringLiteral("Always"));
    r[fld::LongTitle] = Value(QStringLiteral("C:\\music\\") + title + QStringLiteral(".mp3"));
    r[fld::Sel] = Value(0);
    r[fld::TotalRequest] = Value(0);
    r[fld::MinTimeBetween] = Value::date(TimeSerial(1, 0, 0));
    r[fld::LastPlayed] = Value::date(now - 1);
    for (int o :
         {fld::MaxPlayDay, fld::HowManyToday, fld::MaxPlayWeek, fld::HowManyWeek, fld::MaxMonth, fld::HowManyMonth})
        r[o] = Value(0);
    for (int o : {fld::ValidStart1, fld::ValidEnd1, fld::ValidStart2, fld::ValidEnd2}) r[o] = Value::date(0);
    for (int o = fld::ValidMonday; o <= fld::ValidSunday; ++o) r[o] = Value(true);
    r[fld::ScheduleSelect] = Value(1);
    for (int o : {fld::DailyReset, fld::WeeklyReset, fld::MonthlyReset}) r[o] = Value::date(now + 1);
    for (int o : {fld::T40, fld::C40, fld::D40, fld::AM40}) r[o] = Value(0);
    r[fld::Size] = Value(5);
    r[fld::MixOut] = Value(3);
    r[fld::StartVol] = Value(0);
    r[fld::StartPos] = Value(0);
    r[fld::EndPos] = Value(-1);
    r[fld::FadeIn] = Value(false);
    r[fld::FadeOut] = Value(false);
    r[fld::Length] = Value::date(TimeSerial(0, 3, 30));
    return r;
}

}  // namespace snv::selection::fixtures
