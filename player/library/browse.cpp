/*
 * Holds the fixed tables and the small rules behind browsing songs, and keeps no state between
 * calls. The sort table works in both directions: a tag leads to the stored query to open, and the
 * query on show leads back to its button. The clone set travels as a plain list of values whose
 * places follow one column table. The rest builds time lists, formats times for display and judges
 * a shortcut file by the address in it.
 */
#include "player/library/browse.h"

#include <cmath>

#include "platform/datetime.h"
#include "platform/itemfile.h"
#include "platform/recordset.h"
#include "player/library/song_table.h"

namespace snv::browse {

// Tag and query differ in four rows, for example "Charts" opens "Top40" and "Categories" opens
// "Active1", so neither can stand in for the other.
const std::array<SortEntry, 11>& sortTable() {
    static const std::array<SortEntry, 11> table{{
        {"SortTitle", "Title", "Sort The Database By Title", "Title Sort", "Title Sort"},
        {"SortArtist", "Artist", "Sort By Artist", "Artist Sort", "Artist Sort"},
        {"SortNone", "None", "No Sort", "Recordings1", "Recordings1"},
        {"SortRequest", "Request", "Sort By Requested songs only", "RequestThisMonth", "RequestThisMonth"},
        {"SortSpecial", "Special", "Sort For Special Records", "Special", "Special Sort"},
        {"SortTop40", "Charts", "Sort Highest To Lowest Chart Selections", "Charts", "Top40"},
        {"SortTopCountry", "Most Plays", "Sort By Most Played Songs", "Most Plays", "MOST PLAYED"},
        {"SortTopDance", "Categories", "Sort By Categories 1 2 3", "Categories", "Active1"},
        {"Command5", "File Name", "Sort By Actual Directory and File Name", "FName", "FName"},
        {"Command4", "Max Plays", "Sort By Max Play Status Mth, Wk, Day", "MaxPlys", "MaxPlys"},
        {"Command6", "Sort By Last Play", "Sort By Least Frequent Played Selections", "LastPlay", "LastPlay"},
    }};
    return table;
}

QString sortQuery(const QString& tag) {
    for (const SortEntry& e : sortTable())
        if (tag == QLatin1String(e.tag)) return QString::fromLatin1(e.query);
    return {};
}

std::optional<SortLight> sortLight(const QString& shownList) {
    static const SortLight lights[] = {
        {"SortTitle", true},  {"SortArtist", true},      {"SortNone", false},    {"SortRequest", false},
        {"Command5", false},  {"Command4", true},        {"Command6", false},    {"SortSpecial", true},
        {"SortTop40", false}, {"SortTopCountry", false}, {"SortTopDance", true},
    };
    // Goes from query to button name, then from button name to its light. A button added to the
    // sort table needs a line in lights too, or its list lights nothing.
    for (const SortEntry& e : sortTable()) {
        if (shownList != QLatin1String(e.query)) continue;
        for (const SortLight& l : lights)
            if (QLatin1String(l.button) == QLatin1String(e.button)) return l;
    }
    return std::nullopt;
}

int letterWalkColumn(const QString& shownList) {
    return shownList == QLatin1String("Artist Sort") ? song::Artist : song::Title;
}

QString firstCharacter(const Value& v) { return v.isNull() ? QString() : v.toText().left(1); }

// With the first letters A, A, B, B, C in rows 0 to 4, Next from row 1 gives 2 and Previous from
// row 3 gives 1. Letters compare exactly, so "a" and "A" are separate groups.
long long letterWalkTarget(const Recordset& rs, int column, bool next) {
    long long pos = rs.AbsolutePosition();
    if (pos < 0) return -1;
    const long long last = rs.RecordCount() - 1;
    const QString letter = firstCharacter(rs.valueAt(pos, column));
    if (next) {
        while (pos < last && firstCharacter(rs.valueAt(pos, column)) == letter) ++pos;
    } else {
        while (pos > 0 && firstCharacter(rs.valueAt(pos, column)) == letter) --pos;
    }
    return pos;
}

long long firstExactMatch(const std::vector<QString>& entries, const QString& text) {
    // Without this test an empty text would match the first empty entry.
    if (text.isEmpty()) return -1;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == text) return static_cast<long long>(i);
    return -1;
}

// The order ties readCloneSet to writeCloneSet, which pair values with columns by position alone.
const std::array<int, 22>& cloneColumns() {
    static const std::array<int, 22> cols{song::Category,      song::Type,
                                          song::Speed,         song::MinTimeBetweenPlays,
                                          song::MaxPlayDay,    song::MaxPlayWeek,
                                          song::MaxMonth,      song::ValidStartTime,
                                          song::ValidEndTime,  song::ValidStartTime2,
                                          song::ValidEndTime2, song::ValidMonday,
                                          song::ValidTuesday,  song::ValidWednesday,
                                          song::ValidThursday, song::ValidFriday,
                                          song::ValidSaturday, song::ValidSunday,
                                          song::Format,        song::Source,
                                          song::FadeIn,        song::FadeOut};
    return cols;
}

std::vector<Value> readCloneSet(const Recordset& master) {
    std::vector<Value> set;
    for (int c : cloneColumns()) set.push_back(master.value(c));
    return set;
}

bool writeCloneSet(const std::vector<Value>& set, Recordset& target) {
    // A set of the wrong length reports false, yet the part that fits is still written.
    bool ok = set.size() == cloneColumns().size();
    for (size_t i = 0; i < set.size() && i < cloneColumns().size(); ++i)
        if (!target.setValue(cloneColumns()[i], set[i])) ok = false;
    return ok;
}

namespace {
// Hours 0 and 12 both show as 12: 0 gives "12:00:00 AM", 13 gives "1:00:00 PM". The hour has no
// leading zero.
QString clock12(int h, int m, int s) {
    const int h12 = h % 12 == 0 ? 12 : h % 12;
    return QStringLiteral("%1:%2:%3 %4")
        .arg(h12)
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'))
        .arg(h < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}
QString hhmm(int minutes) {
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}
// The value as a time of day, or nothing.
bool timeOf(const Value& v, double& out) {
    // Text is parsed and a number is taken as it is. A failed parse may still have changed out, so
    // callers use it only on true.
    if (v.isNull()) return false;
    if (v.kind() == Value::Kind::Text) {
        bool ok = false;
        out = ParseDateText(v.toText(), &ok);
        return ok;
    }
    if (!v.isNumeric()) return false;
    out = v.toDouble();
    return true;
}
}  // namespace

// Each half day gives 48 quarter hours and a closing 11:59:59, so 49 entries, 98 in all.
QStringList timeWindowEntries() {
    QStringList out;
    for (int half = 0; half < 2; ++half) {
        for (int q = 0; q < 48; ++q) out << clock12(half * 12 + q / 4, (q % 4) * 15, 0);
        out << clock12(half * 12 + 11, 59, 59);
    }
    return out;
}

// The steps widen: 2 short entries, 48 quarter hours up to "12:00", 23 half hours from "12:30" to
// "23:30", then "23:59", which makes 74.
QStringList minTimeEntries() {
    QStringList out{QStringLiteral("00:05"), QStringLiteral("00:10")};
    for (int m = 15; m <= 12 * 60; m += 15) out << hhmm(m);
    for (int m = 12 * 60 + 30; m <= 23 * 60 + 30; m += 30) out << hhmm(m);
    out << QStringLiteral("23:59");
    return out;
}

QString formatHhMmSs(const Value& v) {
    double t = 0;
    return timeOf(v, t) ? ClockHHMMSS(t) : QString();
}

QString formatHhMm(const Value& v) {
    double t = 0;
    return timeOf(v, t) ? ClockHM(t) : QString();
}

UrlCheck checkUrlShortcut(const QString& fileName) {
    UrlCheck r;
    r.File_Chk = QStringLiteral("Good");
    if (!fileName.endsWith(QLatin1String("url"))) return r;
    r.shortcut = true;
    // From here an unreadable or short file ends with an empty result instead of "Good".
    r.File_Chk.clear();
    ItemReader in(fileName);
    QString first, second;
    if (in.isOpen() && !in.atEnd()) in.read(first);
    if (in.isOpen() && !in.atEnd()) in.read(second);
    // Drops the four characters of "URL=" that stand before the address in a shortcut file.
    r.Url_Text = second.mid(4).left(250);
    // Holds the ending for now; if it is not accepted, it stays as the refusal reported. The
    // comparison is case-sensitive, so "mp3" passes and "MP3" does not.
    r.File_Chk = r.Url_Text.right(3);
    static const char* const good[] = {"wav", "asf", "mov", "avi"};
    bool accepted = r.File_Chk.startsWith(QLatin1String("mp"));
    for (const char* g : good) accepted = accepted || r.File_Chk == QLatin1String(g);
    if (accepted) {
        // With a good ending but another scheme, the text before the first colon is reported
        // instead, such as "ftp".
        if (r.Url_Text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
            r.Url_Text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
            r.File_Chk = QStringLiteral("Good");
        else r.File_Chk = r.Url_Text.section(QLatin1Char(':'), 0, 0).left(10);
    }
    return r;
}

}  // namespace snv::browse
