#pragma once
// The one-file add of the library editor, apart from its window: the base
// name of a file, its title and artist from the name ("title - artist" or
// "artist - title"), the questions that complete a name of another form, and
// the defaults a new song row takes from the editor's mix boxes, the clone
// master and the Auto Load Wizard, each later one over the earlier.
//
// The window (frmSonvareDb::cmdAdd_Click) shows the dialog, begins the row on
// Data1, writes what these give and stores it; any refusal cancels the row.

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "platform/value.h"

namespace snv {
class Recordset;

namespace songadd {

// The file name without its folders ("\" or "/") and without its extension
// (from its last dot); nothing when no name is left ("c:\music\", ".wav").
std::optional<QString> baseName(const QString& fileName);

// Title and artist as split from a base name; a part not written has no value.
struct SongParts {
    std::optional<QString> title;
    std::optional<QString> artist;
};

// Splits at the first " - ": with titleFirst the first part is the title,
// otherwise the artist. An empty part is not written; without a separator
// neither is.
SongParts splitBaseName(const QString& base, bool titleFirst);

// Asks the operator: prompt, caption, default answer; a cancel gives "".
using Ask = std::function<QString(const QString& prompt, const QString& caption, const QString& defaultText)>;

// Completes the parts: without a title (or with an empty one) the title and
// the artist are asked, each offering the base name; then a title still
// without value, or answered empty (a cancel) or blank, is "Unknown" and an
// artist without value "Unknown".
SongParts completeSongParts(SongParts parts, const QString& base, const Ask& ask);

// The kind of a wizard batch, shown by which of the three buttons is lit.
enum BatchKind : int { kBatchNormal = 0, kBatchTimedPromo = 1, kBatchSnipit = 2 };

// What the Auto Load Wizard gives every row of its batch, as its boxes hold it.
struct WizardChoices {
    QString category1, category2, category3;
    QString minTime;
    QString start1, end1, start2, end2;
    QString maxDay, maxWeek, maxMonth;
    std::array<bool, 7> weekdays{true, true, true, true, true, true, true};  // Monday to Sunday
    QString mixIn, mixOut;
    int kind = kBatchNormal;
};

// One column write of the new row, in order.
struct ColumnWrite {
    int column;
    Value value;
};

// The defaults of a new row: the editor's Mix In and Mix Out (whole seconds,
// nothing when a box is not a whole number), then the clone master's set (by
// the clone columns' order, its minimum time kept as "hh:mm"), then the
// wizard's choices. *minTimeBox receives the text the editor's minimum-time
// box shows afterwards (unchanged when neither the clone nor the wizard sets it).
std::optional<std::vector<ColumnWrite>> newRowDefaults(const QString& mixIn, const QString& mixOut,
                                                       const std::vector<Value>* cloneSet, const WizardChoices* wizard,
                                                       QString* minTimeBox);

// Writes them into the row being added; false at the first column refused.
bool writeColumns(const std::vector<ColumnWrite>& writes, Recordset& row);

// The file's modification time as a date-time value; nothing when it cannot be read.
std::optional<Value> fileDate(const QString& nativePath);

// Why the file cannot be read, "" when its first bytes read: a file the
// players could not open either ("it cannot be read: Permission denied",
// a link that leads nowhere or to itself).
QString readProblem(const QString& nativePath);

}  // namespace songadd
}  // namespace snv
