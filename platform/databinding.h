#pragma once
// Controls bound to a field of a data control's current row (datacontrol.h).
// A bound control names its field, shows the value the data control gives
// it, and reports what the operator entered; the data control writes changed
// controls into the row before its cursor leaves the row or its window closes.
//
// Adapters bind the plain Qt text boxes, check boxes and combo boxes.

#include <QObject>
#include <QPointer>
#include <QString>

#include "platform/value.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace snv {

class BoundControl {
public:
    virtual ~BoundControl() = default;
    // The field by name (case ignored), used when DataOrdinal() is below 0.
    virtual QString DataField() const = 0;
    virtual int DataOrdinal() const { return -1; }
    // Shows the field's value of the new current row.
    virtual void showFieldValue(const Value& v) = 0;
    // The value to store from what the control holds.
    virtual Value enteredValue() const = 0;
    // True once the operator changed the control since the row was shown.
    virtual bool DataChanged() const = 0;
    virtual void setDataChanged(bool changed) = 0;
};

// A text box: shows the value as text; stores its text (an empty text
// stores null in a number, date or yes/no field).
class LineEditBinding : public QObject, public BoundControl {
    Q_OBJECT
public:
    LineEditBinding(QLineEdit* edit, QString field);
    QString DataField() const override { return field_; }
    void showFieldValue(const Value& v) override;
    Value enteredValue() const override;
    bool DataChanged() const override { return changed_; }
    void setDataChanged(bool changed) override { changed_ = changed; }

private:
    QPointer<QLineEdit> edit_;
    QString field_;
    bool changed_ = false;
};

// A check box: ticked for a true value; an empty value shows unticked.
class CheckBoxBinding : public QObject, public BoundControl {
    Q_OBJECT
public:
    CheckBoxBinding(QCheckBox* box, QString field);
    QString DataField() const override { return field_; }
    void showFieldValue(const Value& v) override;
    Value enteredValue() const override;
    bool DataChanged() const override { return changed_; }
    void setDataChanged(bool changed) override { changed_ = changed; }

private:
    QPointer<QCheckBox> box_;
    QString field_;
    bool changed_ = false;
};

// A combo box: shows the value as its text; stores its text.
class ComboBoxBinding : public QObject, public BoundControl {
    Q_OBJECT
public:
    ComboBoxBinding(QComboBox* combo, QString field);
    QString DataField() const override { return field_; }
    void showFieldValue(const Value& v) override;
    Value enteredValue() const override;
    bool DataChanged() const override { return changed_; }
    void setDataChanged(bool changed) override { changed_ = changed; }

private:
    QPointer<QComboBox> combo_;
    QString field_;
    bool changed_ = false;
    bool showing_ = false;
};

}  // namespace snv
