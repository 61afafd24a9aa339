#include "platform/databinding.h"

#include <QAction>
#include <QWidget>

#include "platform/controls.h"
#include "platform/datetime.h"

namespace snv {

void TextContentBinding::setDataChanged(bool changed) {
    marked_ = changed;
    if (!changed) shown_ = content();
}

void TextBoxBinding::showFieldValue(const Value& v) { box_.setText(v.toText()); }
Value TextBoxBinding::enteredValue() const { return Value(box_.Text()); }
QString TextBoxBinding::content() const { return box_.Text(); }

void CheckBoxBinding::showFieldValue(const Value& v) { box_.setValue(isYes(v) ? 1 : 0); }
Value CheckBoxBinding::enteredValue() const {
    const int v = box_.Value();
    return v == 2 ? Value() : Value(v == 1);
}
QString CheckBoxBinding::content() const { return QString::number(box_.Value()); }

void TimeComboBinding::showFieldValue(const Value& v) {
    shown_ = v;
    combo_.setText(v.isNull() ? QString() : CDateText(TimePart(v.toDouble())));
}
Value TimeComboBinding::enteredValue() const {
    const QString text = combo_.Text().trimmed();
    if (text.isEmpty()) return Value();
    bool ok = false;
    const double t = ParseDateText(text, &ok);
    return ok ? Value::date(t) : shown_;
}

}  // namespace snv
