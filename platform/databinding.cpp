/*
 * Carries values between a row's fields and the controls that edit them. showFieldValue fills a
 * control but leaves the change baseline alone, so setDataChanged(false) has to follow it to take
 * the new content as unchanged. On the way back, enteredReadable tells whether the content suits
 * the binding, and enteredValue converts it for storing.
 */
#include "platform/databinding.h"

#include <QAction>
#include <QWidget>

#include "platform/controls.h"
#include "platform/datetime.h"

namespace snv {

void TextContentBinding::setDataChanged(bool changed) {
    marked_ = changed;
    // Reads the baseline back from the control rather than from the value given, so a text the
    // control alters while showing it does not count as an edit.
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
// The state as a digit keeps greyed ("2") distinct from unticked ("0"), so moving between them
// counts as a change.
QString CheckBoxBinding::content() const { return QString::number(box_.Value()); }

TimeComboBinding::TimeComboBinding(ComboBox& combo, QString field) : ComboBoxBinding(combo, std::move(field)) {
    setExpects(QStringLiteral("a time (h:mm:ss AM)"));
}

void TimeComboBinding::showFieldValue(const Value& v) {
    combo_.setText(v.isNull() ? QString() : CDateText(TimePart(v.toDouble())));
}

Value TimeComboBinding::enteredValue() const {
    const QString text = combo_.Text().trimmed();
    if (text.isEmpty()) return Value();
    bool ok = false;
    const double t = ParseDateText(text, &ok);
    // Unreadable text goes back as typed, untrimmed, instead of turning into null.
    return ok ? Value::date(t) : Value(combo_.Text());
}

bool TimeComboBinding::enteredReadable() const {
    const QString text = combo_.Text().trimmed();
    // Starts true so that an empty box, which is never parsed, counts as readable.
    bool ok = true;
    if (!text.isEmpty()) ParseDateText(text, &ok);
    return ok;
}

WholeNumberComboBinding::WholeNumberComboBinding(ComboBox& combo, QString field, int least, int most,
                                                 const QString& expects)
    : ComboBoxBinding(combo, std::move(field)), least_(least), most_(most) {
    setExpects(expects);
}

std::optional<int> WholeNumberComboBinding::number() const {
    bool ok = false;
    // Base 10 is fixed, so "010" gives 10 and not octal 8; fractions and overflowing numbers leave
    // ok false.
    const int n = content().trimmed().toInt(&ok, 10);
    if (!ok || n < least_ || n > most_) return std::nullopt;
    return n;
}

Value WholeNumberComboBinding::enteredValue() const {
    const std::optional<int> n = number();
    return n ? Value(QString::number(*n)) : Value(content());
}

bool WholeNumberComboBinding::enteredReadable() const { return number().has_value(); }

bool readsAsLength(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return true;
    bool ok = false;
    const double v = ParseDateText(t, &ok);
    // Times are fractions of a day: "6:00:00" is 0.25 and passes, while 1 or more is a full day or
    // a date.
    return ok && v < 1;
}

LengthBoxBinding::LengthBoxBinding(TextBox& box, QString field, const QString& expects)
    : TextBoxBinding(box, std::move(field)) {
    setExpects(expects);
}

bool LengthBoxBinding::enteredReadable() const { return readsAsLength(content()); }

LengthComboBinding::LengthComboBinding(ComboBox& combo, QString field, const QString& expects)
    : ComboBoxBinding(combo, std::move(field)) {
    setExpects(expects);
}

bool LengthComboBinding::enteredReadable() const { return readsAsLength(content()); }

}  // namespace snv
