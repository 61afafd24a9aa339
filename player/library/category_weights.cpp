#include "player/library/category_weights.h"

namespace snv {

namespace {
// The name of the current category; empty when there is none to follow (no
// current row, a new row not named yet, a name of blanks only).
QString currentCategoryName(const Recordset& categories) {
    if (!categories.hasCurrentRow() && categories.editMode() != Recordset::EditMode::AddNew) return {};
    const Value v = categories.value(typelk::Type);
    if (v.isNull()) return {};
    const QString name = v.toText();
    return name.trimmed().isEmpty() ? QString() : name;
}

// Moves to the last weights row and back to the first, each only when not
// already past that end.
void rewind(Recordset& weights) {
    if (!weights.Eof()) weights.MoveLast();
    if (!weights.Bof()) weights.MoveFirst();
}

enum class Search { Found, Missing, Failed };

// From the current weights row onwards: stops on the row of `name`, or past the last row.
Search searchFromHere(Recordset& weights, const QString& name) {
    while (!weights.Eof()) {
        if (!weights.hasCurrentRow()) return Search::Failed;
        const Value type = weights.value(dsearch::Type);
        if (!type.isNull() && type.toText() == name) return Search::Found;
        if (!weights.MoveNext()) return Search::Failed;
    }
    return Search::Missing;
}

// Adds the weights row of a category and makes it current.
bool addWeightsRow(Recordset& weights, const QString& name) {
    if (!weights.AddNew()) return false;
    if (!weights.setValue(dsearch::Type, Value(name)) ||
        !weights.setValue(dsearch::ValidFiles, Value(newWeightText())) ||
        !weights.setValue(dsearch::ExcludeFiles, Value(unlimitedCountText())) || !weights.Update()) {
        weights.CancelUpdate();
        return false;
    }
    weights.setBookmark(weights.LastModified());
    return true;
}
}  // namespace

QString newWeightText() { return QStringLiteral("15"); }
QString unlimitedCountText() { return QStringLiteral("99"); }

CategoryKind categoryKind(const Recordset& categories) {
    if (categories.editMode() != Recordset::EditMode::AddNew && !categories.hasCurrentRow()) return CategoryKind::NoRow;
    const Value key = categories.value(typelk::TypeID);
    if (!key.isNull() && key.toDouble() < typelk::kFirstOwnKey) return CategoryKind::BuiltIn;
    return CategoryKind::Own;
}

FollowResult followCategory(const Recordset& categories, Recordset& weights) {
    rewind(weights);
    const QString name = currentCategoryName(categories);
    if (name.isEmpty() || weights.RecordCount() == 0) return FollowResult::NotSearched;
    switch (searchFromHere(weights, name)) {
    case Search::Found: return FollowResult::Found;
    case Search::Missing: return addWeightsRow(weights, name) ? FollowResult::Added : FollowResult::NotSearched;
    case Search::Failed: break;
    }
    return FollowResult::NotSearched;
}

bool syncWeights(Recordset& categories, Recordset& weights) {
    if (categories.RecordCount() > 0 && (!categories.MoveLast() || !categories.MoveFirst())) return false;
    const long long categoryCount = categories.RecordCount();
    long long weightsCount = weights.RecordCount();
    if (weightsCount > 0) --weightsCount;  // the placeholder row
    if (categoryCount <= weightsCount) return false;
    while (!categories.Eof()) {
        const QString name = currentCategoryName(categories);
        if (!name.isEmpty()) {
            rewind(weights);
            const Search found = searchFromHere(weights, name);
            if (found == Search::Failed) return true;
            if (found == Search::Missing && !addWeightsRow(weights, name)) return true;
        }
        if (!categories.MoveNext()) return true;
    }
    return true;
}

}  // namespace snv
