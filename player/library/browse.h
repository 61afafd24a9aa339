#pragma once
// The library editor's browsing rules, apart from its window: the eleven
// sorts (button, caption, tool tip, sort tag, the stored query it opens,
// whether the letter buttons go with it), the letter walk, the search by
// title or artist, the clone set and its copy, the time lists and display
// formats of the record display, and the check of internet shortcuts.
// Everything here takes its state as parameters; the window holds the
// controls and calls it.

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "platform/value.h"

namespace snv {

class Recordset;

namespace browse {

// One line of the sort table.
struct SortEntry {
    const char* button;  // the button's name on the window
    const char* caption;
    const char* toolTip;
    const char* tag;    // the sort tag put into Data1's tag
    const char* query;  // the stored query opened ("Recordings1": the table)
};
const std::array<SortEntry, 11>& sortTable();

// The query of a sort tag (compared exactly); empty for a tag of no sort.
QString sortQuery(const QString& tag);
// The stored query the sorts fall back to, then the table.
inline QString fallbackSortTag() { return QStringLiteral("Title Sort"); }
inline QString songTable() { return QStringLiteral("Recordings1"); }

// The one sort button the record display lights, and whether the letter
// buttons show: the sort whose list Data1 shows (its query or table, named
// exactly), whether a sort button, a search or a refresh of the record
// source put it there; none for any other list.
struct SortLight {
    const char* button;
    bool letters;
};
std::optional<SortLight> sortLight(const QString& shownList);

// The column the letter walk follows: Artist on the artist list (the list
// shown is exactly "Artist Sort"), else Title.
int letterWalkColumn(const QString& shownList);
// The first character of a value as the walk reads it (Null and "" give "").
QString firstCharacter(const Value& v);
// Where the letter walk lands from the current row of rs, without moving
// it: Next goes to the first row of the next group, or the last row when
// the group reaches the end; Previous goes to the last row of the group
// before, or the first row when the group starts the list. -1 without a
// current row.
long long letterWalkTarget(const Recordset& rs, int column, bool next);

// The first entry equal to text (exactly); -1 when none or text is empty.
long long firstExactMatch(const std::vector<QString>& entries, const QString& text);

// The clone set: the columns a clone master gives, in copy order.
const std::array<int, 22>& cloneColumns();
// The master's clone set as read from its row (by song table ordinal).
std::vector<Value> readCloneSet(const Recordset& master);
// Copies the set into the row being edited in target, Null kept; false when
// a column cannot be written (the rest are still written).
bool writeCloneSet(const std::vector<Value>& set, Recordset& target);

// The 98 entries of the four time-window lists and the 74 entries of the
// minimum-time list.
QStringList timeWindowEntries();
QStringList minTimeEntries();

// Display formats: a date-time value as "hh:mm:ss" and as "hh:mm"; Null
// (and a value that is no time) gives "".
QString formatHhMmSs(const Value& v);
QString formatHhMm(const Value& v);

// The check of an internet shortcut chosen in the editor's file box.
struct UrlCheck {
    bool shortcut = false;  // the name ends in "url" (lower case): the file was read
    QString File_Chk;       // "Good", or the refused ending
    QString Url_Text;       // the address, at most 250 characters
};
// fileName is native. Accepted endings: "wav", "asf", "mov", "avi" and any
// beginning "mp"; the address must also begin "http://" or "https://" (any
// case), the players running no other downloader.
UrlCheck checkUrlShortcut(const QString& fileName);

}  // namespace browse
}  // namespace snv
