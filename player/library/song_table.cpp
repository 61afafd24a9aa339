/*
 * Answers questions about the song table from fixed rules: a column's name from its ordinal, a
 * row's kind from the start of its Long title, and its role from Source. Names come from
 * songTableDef(), so the order of its columns has to agree with the ordinals in song_table.h. The
 * role lookups share one table, and nothing here changes state.
 */
#include "player/library/song_table.h"

#include "platform/sqlitestmt.h"
#include "platform/text.h"
#include "player/library/schema.h"

namespace snv {

namespace {
struct RoleName {
    SongRole role;
    const char* text;
    int chartColumn;
};
// Normal and Other have no entry, so songRoleText gives an empty text and introChartColumn -1 for
// them. A new role needs its entry here to be recognized in either direction.
constexpr RoleName kRoles[] = {
    {SongRole::TimedPromo, "Timed Promo", -1},   {SongRole::Snipit, "Snipit", -1},
    {SongRole::Top40, "Top40", song::T40},       {SongRole::TopAC, "TopAC", song::C40},
    {SongRole::TopDance, "TopDance", song::D40}, {SongRole::TopRequest, "TopRequest", song::AM40},
};
}  // namespace

QString songColumnName(int ordinal) {
    const auto& columns = songTableDef().columns;
    if (ordinal < 0 || ordinal >= static_cast<int>(columns.size())) return {};
    return QString::fromUtf8(columns[static_cast<size_t>(ordinal)].name);
}

QString songColumnSql(int ordinal) { return detail::quoteIdentifier(songColumnName(ordinal)); }

QString songColumnJet(int ordinal) { return QLatin1Char('[') + songColumnName(ordinal) + QLatin1Char(']'); }

// Only the beginning is tested, so any text starting with "CD" counts as a CD row, while "cd" does
// not.
SongRowKind songRowKind(const Value& longTitle) {
    if (longTitle.isNull()) return SongRowKind::None;
    const QString t = longTitle.toText();
    if (t.startsWith(QLatin1String("DJPL"))) return SongRowKind::PlaylistHeader;
    if (t.startsWith(QLatin1String("CD"))) return SongRowKind::CdRow;
    if (t.startsWith(QLatin1String("http"))) return SongRowKind::InternetItem;
    // The length test comes first so that a short text such as "c:" is never indexed past its end.
    if (t.size() >= 3 && isAsciiLetter(t[0]) && t[1] == u':' && (t[2] == u'\\' || t[2] == u'/'))
        return SongRowKind::DrivePath;
    if (t.startsWith(u'/')) return SongRowKind::DrivePath;
    return SongRowKind::None;
}

bool isPlaylistHeader(const Value& longTitle) { return songRowKind(longTitle) == SongRowKind::PlaylistHeader; }

bool isRandomPlaylist(const Value& longTitle) {
    // For a bare "DJPL" mid() gives an empty text, so the header is not random.
    return isPlaylistHeader(longTitle) && longTitle.toText().mid(4, 4) == QLatin1String("Rand");
}

bool isCdRow(const Value& longTitle) { return songRowKind(longTitle) == SongRowKind::CdRow; }

SongRole songRole(const Value& source) {
    if (source.isNull()) return SongRole::Normal;
    const QString s = source.toText();
    if (s.isEmpty()) return SongRole::Normal;
    for (const RoleName& r : kRoles)
        if (s == QLatin1String(r.text)) return r.role;
    return SongRole::Other;
}

QString songRoleText(SongRole role) {
    for (const RoleName& r : kRoles)
        if (r.role == role) return QString::fromLatin1(r.text);
    return {};
}

int introChartColumn(SongRole role) {
    for (const RoleName& r : kRoles)
        if (r.role == role) return r.chartColumn;
    return -1;
}

// Weekday numbers begin with Sunday but the columns with Monday, so Sunday is handled apart; 4
// (Wednesday) gives 23 + 4 - 2 = 25.
int weekdayColumn(int weekday) {
    if (weekday == 1) return song::ValidSunday;
    if (weekday >= 2 && weekday <= 7) return song::ValidMonday + weekday - 2;
    return -1;
}

}  // namespace snv
