#include "player/selection/candidate_filter.h"

#include "platform/datetime.h"
#include "player/selection/play_limits.h"

#include <cmath>

namespace snv::selection {

namespace {

constexpr long long kDaySeconds = 86400;

std::optional<long long> secondsOf(const Value& v) {
    const auto n = numOf(v);
    if (!n) return std::nullopt;
    return toSeconds(*n);
}

// Elapsed time from `from` to `to` is less than / greater than `gap`; unknown
// when a value is missing.
std::optional<long long> elapsed(double to, const Value& from) {
    const auto f = secondsOf(from);
    if (!f) return std::nullopt;
    return toSeconds(to) - *f;
}

std::optional<bool> lessThan(std::optional<long long> a, std::optional<long long> b) {
    if (!a || !b) return std::nullopt;
    return *a < *b;
}
std::optional<bool> greaterThan(std::optional<long long> a, std::optional<long long> b) {
    if (!a || !b) return std::nullopt;
    return *a > *b;
}

// One daily window: open when T lies strictly inside it, over midnight when
// the start is after the end, and at every time when start equals end. A
// window with a missing bound is never open.
bool windowOpen(const Value& start, const Value& end, long long t) {
    const auto s = secondsOf(start);
    const auto e = secondsOf(end);
    if (!s || !e) return false;
    if (*e > *s) return *s < t && t < *e;
    if (*s > *e) return t > *s || t < *e;
    return true;
}

// Field of the weekday: 1 Sunday (29), 2 Monday (23) .. 7 Saturday (28).
int weekdayField(int weekday) { return weekday == 1 ? song::ValidSunday : song::ValidMonday + weekday - 2; }

// The normal rules (timed-promo, rotation and CD stages). On entry Qry_Mode is
// 0 or 3. Returns false when the row is refused outright (the call ends).
bool normalRules(const SongRow& row, Snv1State& s, double now, FilterOutcome& out, bool& judgedAsPromo) {
    // Schedule flag: a song whose categories are not active now.
    if (s.Qry_Mode == kQryRotation && met(equal(numOf(row[song::ScheduleSelect]), 0.0))) {
        if (s.CD_Qry == 1) s.Qry_Mode = kQryCd;
        return false;
    }
    if (s.Qry_Mode == kQryPromo) {
        s.TP_Now = 1;
        s.Qry_Mode = kQryRotation;
        judgedAsPromo = true;
    } else {
        s.TP_Now = 0;
    }
    const auto minGap = secondsOf(row[song::MinTimeBetweenPlays]);
    // A timed promo must also keep its gap at the end of the queue.
    if (s.TP_Now == 1 && met(lessThan(elapsed(s.Q_End, row[song::LastPlayed]), minGap))) s.Qry_Mode = kQryPromo;

    // Minimum gap now (strictly greater); otherwise the row is not taken.
    if (!met(greaterThan(elapsed(now, row[song::LastPlayed]), minGap))) return true;

    const auto weekdayOk = flagOf(row[weekdayField(Weekday(s.Sched_Time))]);
    if (weekdayOk && !*weekdayOk) s.Qry_Mode = kQryFilterWrongDay;

    if (s.Qry_Mode == kQryRotation) {
        s.Qry_Mode = kQryFilterRefused;
        // Time of day at the end of the queue, wrapping past midnight.
        const long long nowOfDay = toSeconds(TimePart(now));
        long long t = (nowOfDay + toSeconds(s.Q_Len)) % kDaySeconds;
        if (t < 0) t += kDaySeconds;
        if (windowOpen(row[song::ValidStartTime], row[song::ValidEndTime], t) ||
            windowOpen(row[song::ValidStartTime2], row[song::ValidEndTime2], t))
            s.Qry_Mode = kQryRotation;
    }

    if (s.Qry_Mode == kQryRotation) checkPlayLimits(row, s, now, out.edits);

    if (s.Qry_Mode == kQryRotation) s.Sel_Found = 1;
    if (s.Qry_Mode == kQryFilterWrongDay || s.Qry_Mode == kQryFilterRefused) s.Qry_Mode = kQryRotation;
    return true;
}

// The request rule (stage 1). Returns false when the request is refused.
bool requestRule(const SongRow& row, Snv1State& s, double now, FilterOutcome& out) {
    const auto minGap = secondsOf(row[song::MinTimeBetweenPlays]);
    if (met(lessThan(elapsed(now, row[song::LastPlayed]), minGap))) return false;

    const auto sel = numOf(row[song::Sel]);
    // An ordinary request waits until its first web request is half an hour old.
    const auto waiting = lessThan(elapsed(now, row[song::AccessDate]), std::optional<long long>(1800));
    if (met(triAnd(less(sel, 50.0), waiting))) return false;
    if (!sel) return false;

    if (*sel > 0 && s.Pl_Mode == 0) {
        if (*sel > 49) s.Req_Cnt = 1;
        const bool clearAll = met(triOr(greater(numOf(row[song::HowManyToday]), 5.0), *sel > 49));
        const double newSel = clearAll ? 0.0 : *sel - 1.0;
        out.edits.push_back({song::Sel, Value(static_cast<long long>(std::llround(newSel)))});
        s.Sel_Found = 1;
        // The request's own chart mark, never the one a previous candidate left.
        s.Hot_Dbl = 0;
        if (s.Ply_Ld != 14) Filter_HotCheck(row, s);
    }
    return true;
}

}  // namespace

FilterOutcome Filter_It(const SongRow& row, Snv1State& s, double now) {
    FilterOutcome out;
    s.CD_Qry = 0;

    const Value& longTitleValue = row[song::LongTitle];
    const bool hasPath = !longTitleValue.isNull();
    const QString longTitle = textOf(longTitleValue);
    const bool cdRow = hasPath && longTitle.startsWith(QStringLiteral("CD"));
    const bool playlistRow = hasPath && longTitle.startsWith(QStringLiteral("DJ"));

    // Same file type within a set.
    if (hasPath && !cdRow && !playlistRow) {
        const QString ext = longTitle.right(3);
        if (s.Ply_Ld == 1 || s.Ply_Ld == 7) s.Last_Ext = ext;
        if (s.MFilter_On == 1 && ext != s.Last_Ext) return out;
    }

    // Special records in a row.
    if (isSpecial(row) && s.Snip_Cnt >= s.Snip_Max) return out;

    // CD track rows belong to the CD stage; there they are judged by the
    // normal rules.
    if (cdRow && s.Qry_Mode != kQryCd) return out;
    if (s.Qry_Mode == kQryCd) {
        s.Qry_Mode = kQryRotation;
        s.CD_Qry = 1;
    }

    bool judgedAsPromo = false;
    if (s.Qry_Mode == kQryRequest) {
        if (!requestRule(row, s, now, out)) return out;
    } else if (s.Qry_Mode == kQryRotation || s.Qry_Mode == kQryPromo) {
        if (!normalRules(row, s, now, out, judgedAsPromo)) return out;
    }

    if (s.Qry_Mode == kQryRequest) out.countRequest = true;

    // Put the stage back.
    if (s.Qry_Mode == kQryRotation && s.CD_Qry == 1) s.Qry_Mode = kQryCd;
    if (judgedAsPromo && s.TP_Now == 1) s.Qry_Mode = kQryPromo;
    return out;
}

}  // namespace snv::selection
