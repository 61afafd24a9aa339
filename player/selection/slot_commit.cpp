// Committing a row to a slot, the chart intro lead-in and playlist expansion.
#include "player/selection/selection_engine.h"

#include "platform/datetime.h"
#include "platform/text.h"

#include <algorithm>
#include <cmath>

namespace snv::selection {

namespace {

struct ChartLead {
    int ordinal;
    const char* source;
};

// Tested in this order; a tie keeps the earlier chart.
constexpr ChartLead kCharts[] = {
    {song::C40, "TopAC"},
    {song::D40, "TopDance"},
    {song::T40, "Top40"},
    {song::AM40, "TopRequest"},
};

double numberOr(const Value& v, double empty) {
    const auto n = numOf(v);
    return n ? *n : empty;
}

// A counter raised by one; an empty counter stays empty.
std::optional<FieldEdit> raised(const SongRow& row, int ordinal) {
    const auto n = numOf(row[ordinal]);
    if (!n) return std::nullopt;
    return FieldEdit{ordinal, Value(static_cast<long long>(std::llround(*n)) + 1)};
}

}  // namespace

void SelectionEngine::Load_AmTemps(long long recId) {
    auto current = svc_.songs ? svc_.songs->readRow(recId) : std::nullopt;
    if (!current) return;
    SongRow row = *current;
    const int slot = s_.Ply_Ld;
    const double now = Now();

    // Record the play.
    std::vector<FieldEdit> play{{song::LastPlayed, Value::date(now)}};
    for (int o : {song::HowManyToday, song::HowManyThisWeek, song::HowManyThisMonth, song::TotalRequest})
        if (auto e = raised(row, o)) play.push_back(*e);
    if (svc_.songs->writeFields(recId, play))
        for (const auto& e : play) row[e.ordinal] = e.value;

    // A CD track: the disc is told to seek the track.
    if (s_.CD_Mix == kCdMixReady && slot == 15) {
        const auto track = numOf(row[song::Drive]);
        if (track) s_.CD_Track = CInt(*track);
        if (svc_.seekTrack) svc_.seekTrack();
    }

    const bool special = isSpecial(row);
    if (slot >= 1 && slot <= SlotTable::kSlots) s_.Sl_Table.Sl_Special[slot] = special ? 1 : 0;
    s_.Snip_Cnt = special ? s_.Snip_Cnt + 1 : 0;

    // A playlist header queues its songs as requests and fills no slot.
    const Value& pathValue = row[song::LongTitle];
    const QString path = textOf(pathValue);
    if (!pathValue.isNull() && path.startsWith(QStringLiteral("DJPL"))) {
        s_.Pl_Rand = Mid(path, 5, 4) == QStringLiteral("Rand") ? 1 : 0;
        Load_PL(row);
        s_.Sel_Retry = 1;
        return;
    }

    if (slot < 1 || slot > SlotTable::kSlots) return;
    s_.Sel_File = path;
    fillSlot(slot, row);
    s_.Sl_Table.Sl_Req[slot] = pickedRequest_;
    pickedRequest_ = false;
    if (!row[song::Length].isNull()) s_.Q_Ahead += s_.Sl_Table.Sl_Len[slot];

    if (special) return;
    // Chart lead-in: the song's best chart position.
    s_.Lead_Chart.clear();
    s_.Lead_Pos = 0;
    s_.Lead_Fld = 0;
    for (const ChartLead& c : kCharts) {
        const auto pos = numOf(row[c.ordinal]);
        if (!pos || *pos <= 0) continue;
        const bool better = s_.Lead_Fld == 0 || met(less(pos, numOf(row[s_.Lead_Fld])));
        if (!better) continue;
        s_.Lead_Chart = QString::fromLatin1(c.source);
        s_.Lead_Pos = CInt(*pos);
        s_.Lead_Fld = c.ordinal;
    }
    if (s_.Lead_Pos > 0) Check_Lead();
}

void SelectionEngine::fillSlot(int slot, const SongRow& row) {
    SlotTable& t = s_.Sl_Table;
    t.Sl_File[slot] = textOf(row[song::LongTitle]);
    // Empty fields give the values of an empty slot, never the previous item's.
    t.Sl_Title[slot] = textOf(row[song::Title]) + QStringLiteral(" - ") + textOf(row[song::Artist]);
    t.Sl_MixIn[slot] = numberOr(row[song::Size], 0);
    t.Sl_MixOut[slot] = numberOr(row[song::MixOut], 0);
    t.Sl_RecId[slot] = row[song::RecID].toInt();
    t.Sl_Len[slot] = numberOr(row[song::Length], 0);
    t.Sl_Done[slot] = 0;
    t.Sl_State[slot] = kSlChosen;
    t.Sl_Start[slot] = numberOr(row[song::StartPos], 0);
    t.Sl_End[slot] = numberOr(row[song::EndPos], -1);
    t.Sl_Vol[slot] = CInt(numberOr(row[song::StartVol], 0));
    t.Sl_FadeIn[slot] = flagOf(row[song::FadeIn]).value_or(false);
    t.Sl_FadeOut[slot] = flagOf(row[song::FadeOut]).value_or(false);
    t.Sl_Skipped[slot] = false;
    t.Sl_Req[slot] = false;
}

void SelectionEngine::Check_Lead() {
    const int slot = s_.Ply_Ld;
    if (slot == 12 || slot == 14 || slot == 15) return;
    // A song already waits behind its intro: it is never overwritten.
    if (s_.Sl_Table.Sl_State[13] != kSlEmpty) return;
    if (!svc_.songs) return;
    auto intros = svc_.songs->run(QStringLiteral("Special Sort"));
    if (!intros) return;

    const int n = intros->count();
    for (int i = 0; i < n; ++i) {
        const auto intro = intros->readAt(i);
        if (!intro) continue;
        const long long key = (*intro)[song::RecID].toInt();
        const Value& source = (*intro)[song::Source];
        if (source.isNull() || source.toText() != s_.Lead_Chart) continue;
        if (!met(equal(numOf((*intro)[s_.Lead_Fld]), static_cast<double>(s_.Lead_Pos)))) continue;
        const QString path = textOf((*intro)[song::LongTitle]);
        if (s_.MFilter_On == 1 && Right(path, 3) != s_.Last_Ext) continue;

        // Park the song in slot 13 and put the intro in its place.
        SlotTable& t = s_.Sl_Table;
        t.copyItem(slot, 13);
        t.Sl_Special[13] = t.Sl_Special[slot];
        t.Sl_Done[13] = t.Sl_Done[slot];
        t.Sl_State[13] = kSlChosen;
        if (t.Sl_Vol[13] > 0) t.Sl_Vol[13] = 0;

        s_.Sel_File = path;
        fillSlot(slot, *intro);
        t.Sl_Special[slot] = 1;

        // The intro's play: its previous start is kept in AccessDate.
        svc_.songs->writeFields(
            key, {{song::AccessDate, (*intro)[song::LastPlayed]}, {song::LastPlayed, Value::date(Now())}});
        return;
    }
}

void SelectionEngine::Load_PL(const SongRow& header) {
    if (!svc_.playlists || !svc_.songs) return;
    const auto p = numOf(header[song::RecID]);
    if (!p) return;
    const std::vector<PlaylistEntry> entries = svc_.playlists->entries();

    // A playlist made by hand holds the orders 1, 2, 3 ...; the request list
    // plays the highest request value first, so these orders are turned
    // round to play in the order the operator built. The automatic chart
    // playlists (orders of 1000 and more) keep their countdown.
    double lastHandOrder = 0;
    for (const auto& e : entries) {
        if (!met(equal(numOf(e.playlistRecId), *p))) continue;
        const auto order = numOf(e.playOrder);
        if (order && *order < 1000) lastHandOrder = std::max(lastHandOrder, *order);
    }

    for (const auto& e : entries) {
        if (!met(equal(numOf(e.playlistRecId), *p))) continue;
        const auto song = numOf(e.songRecId);
        if (!song || *song == *p) continue;  // an entry naming the header is passed over
        const long long songId = std::llround(*song);
        if (!svc_.songs->readRow(songId)) continue;  // the song no longer exists
        const auto order = numOf(e.playOrder);
        Value sel;
        if (order) {
            const double value = *order < 1000 ? 1000 + (lastHandOrder + 1 - *order) : 1000 + *order;
            sel = Value(static_cast<long long>(std::llround(value)));
        }
        svc_.songs->writeFields(songId, {{song::Sel, sel}});
    }
}

}  // namespace snv::selection
