#pragma once
// The categories (table Type Lookup) and their weights rows (stored query
// DSearch): the rules the category window applies, over recordsets given to
// them, so that they run the same with or without the window.
//
// Every category has one weights row, found by its exact name (names that
// differ only in case are two categories). A missing row is added with the
// weight "15" and the count "99" (not limited); weights rows are never
// deleted, so a category added again under an old name finds its old row.
// The first row of DSearch is a placeholder outside the weight cycle.

#include <QString>

#include "platform/recordset.h"

namespace snv {

// Columns of Type Lookup.
namespace typelk {
enum : int { TypeID = 0, Type = 1 };
// Keys below this one mark the built-in categories.
constexpr long long kFirstOwnKey = 20;
}  // namespace typelk

// Columns of DSearch.
namespace dsearch {
enum : int { Type = 1, ValidFiles = 2, ExcludeFiles = 3 };
}  // namespace dsearch

// Weight and count of a new weights row.
QString newWeightText();
QString unlimitedCountText();

// What the current category row is: none (no current row), built-in (a key
// below 20), or one of the operator's (also a new row without a key yet).
enum class CategoryKind { NoRow, BuiltIn, Own };
CategoryKind categoryKind(const Recordset& categories);

// Makes the current category's weights row the current row of `weights`,
// adding it when there is none. Nothing is searched or added when there is
// no category name (no current row, a new row not named yet) or no weights
// row at all (the synchronisation covers that).
enum class FollowResult { NotSearched, Found, Added };
FollowResult followCategory(const Recordset& categories, Recordset& weights);

// The weights synchronisation: moves the categories to their last and first
// row, and when there are more categories than weights rows (the placeholder
// not counted) gives every category without a weights row one, walking the
// categories from the first to the last. Each move of the categories is a
// move of the caller's data control, whose follow handler runs as usual.
// Stops silently at the first step that fails. True when a pass ran.
bool syncWeights(Recordset& categories, Recordset& weights);

}  // namespace snv
