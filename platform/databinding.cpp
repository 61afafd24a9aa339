#include "platform/databinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace snv {

LineEditBinding::LineEditBinding(QLineEdit* edit, QString field) : QObject(edit), edit_(edit), field_(std::move(field)) {
    connect(edit, &QLineEdit::textEdited, this, [this] { changed_ = true; });
}

void LineEditBinding::showFieldValue(const Value& v) {
    if (edit_) edit_->setText(v.toText());
}

Value LineEditBinding::enteredValue() const { return edit_ ? Value(edit_->text()) : Value(); }

CheckBoxBinding::CheckBoxBinding(QCheckBox* box, QString field) : QObject(box), box_(box), field_(std::move(field)) {
    connect(box, &QCheckBox::clicked, this, [this] { changed_ = true; });
}

void CheckBoxBinding::showFieldValue(const Value& v) {
    if (box_) box_->setChecked(!v.isNull() && v.toBool());
}

Value CheckBoxBinding::enteredValue() const { return box_ ? Value(box_->isChecked()) : Value(); }

ComboBoxBinding::ComboBoxBinding(QComboBox* combo, QString field) : QObject(combo), combo_(combo), field_(std::move(field)) {
    connect(combo, &QComboBox::currentTextChanged, this, [this] {
        if (!showing_) changed_ = true;
    });
}

void ComboBoxBinding::showFieldValue(const Value& v) {
    if (!combo_) return;
    showing_ = true;
    const QString text = v.toText();
    const int index = combo_->findText(text);
    if (combo_->isEditable()) combo_->setEditText(text);
    else combo_->setCurrentIndex(index);
    showing_ = false;
}

Value ComboBoxBinding::enteredValue() const { return combo_ ? Value(combo_->currentText()) : Value(); }

}  // namespace snv
