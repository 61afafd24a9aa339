#pragma once
// The schedule editor's category box: a combo box whose list is one column
// (ListField) of another data control's rows, read again each time that
// control runs its source. Binding it to a field of its own data control
// goes through ComboBoxBinding. The category table is short, so the list
// holds one item per row; a shared data-bound combo can take its place.

#include <QPointer>
#include <QString>

#include "platform/controls.h"
#include "platform/datacontrol.h"

namespace snv {

class SchedDbCombo : public ComboBox {
public:
    explicit SchedDbCombo(Container* on) : ComboBox(on, vbComboDropdown) {}
    void setRowSource(DataControl* rows, const QString& listField);
    QString ListField() const { return listField_; }
    // Reads the list from the row source's rows again.
    void ReFill();

private:
    QPointer<DataControl> rows_;
    QString listField_;
};

}  // namespace snv
