/*
 * Fills a combo box with one field from each row of a data control, again after each refresh of
 * it, and puts the shown text back once the list is filled.
 */
#include "player/schedule/sched_db_combo.h"

#include "platform/recordset.h"

namespace snv {

void SchedDbCombo::setRowSource(DataControl* rows, const QString& listField) {
    rows_ = rows;
    listField_ = listField;
    if (rows) QObject::connect(rows, &DataControl::refreshed, widget(), [this] { ReFill(); });
    ReFill();
}

void SchedDbCombo::ReFill() {
    const QString shown = Text();
    Clear();
    if (!rows_ || !rows_->Recordset().isOpen()) return;
    const Recordset& rs = rows_->Recordset();
    const int ordinal = rs.fieldOrdinal(listField_);
    // An unknown field leaves the list empty.
    if (ordinal < 0) return;
    for (long long i = 0, n = rs.RecordCount(); i < n; ++i) AddItem(rs.valueAt(i, ordinal).toText());
    setText(shown);
}

}  // namespace snv
