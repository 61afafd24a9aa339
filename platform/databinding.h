#pragma once
// Controls bound to a field of a data control's current row (datacontrol.h).
// A bound control names its field, shows the value the data control gives
// it, and reports what it holds; the data control writes changed controls
// into the row before its cursor leaves the row or its window unloads.
//
// A control counts as changed when what it holds differs from what the data
// control last showed in it, whether the operator or code changed it.
// Showing a row sets the control's value as code does, so its Change or
// Click handler runs as it would for any change.
//
// A control may hold what its field cannot take (a date box holding
// "yesterday"); the data control then writes nothing of the row and names the
// field, what the control holds and what it takes (Expects).

#include <QString>
#include <optional>

#include "platform/controls.h"
#include "platform/value.h"

namespace snv {

class CheckBox;
class ComboBox;
class TextBox;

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
    virtual bool DataChanged() const = 0;
    // False takes what the control holds now as unchanged; true marks it changed.
    virtual void setDataChanged(bool changed) = 0;
    // What the control holds as the operator sees it.
    virtual QString enteredText() const { return enteredValue().toText(); }
    // False when the control cannot read what it holds as a value of its own
    // kind (a time box holding a text that is no time).
    virtual bool enteredReadable() const { return true; }
    // What the control takes, as a message names it ("a length (h:mm:ss)");
    // empty leaves it to the kind of its field.
    QString Expects() const { return expects_; }
    void setExpects(const QString& what) { expects_ = what; }
    // The widget the operator changes the value in (null when there is
    // none): its own notice of a change tells the data control that an edit
    // may have been typed back.
    virtual QWidget* editor() const { return nullptr; }

private:
    QString expects_;
};

// Binding that compares the control's content (as text) with what was shown.
class TextContentBinding : public BoundControl {
public:
    explicit TextContentBinding(QString field) : field_(std::move(field)) {}
    QString DataField() const override { return field_; }
    bool DataChanged() const override { return marked_ || content() != shown_; }
    void setDataChanged(bool changed) override;
    QString enteredText() const override { return content(); }

protected:
    virtual QString content() const = 0;

private:
    QString field_;
    QString shown_;
    bool marked_ = false;
};

// A text box: shows the value as text; stores its text (an empty text
// stores null in a number, date or yes/no field).
class TextBoxBinding : public TextContentBinding {
public:
    TextBoxBinding(TextBox& box, QString field) : TextContentBinding(std::move(field)), box_(box) {}
    void showFieldValue(const Value& v) override;
    Value enteredValue() const override;
    QWidget* editor() const override { return box_.widget(); }

protected:
    QString content() const override;

private:
    TextBox& box_;
};

// A check box: ticked for a yes as isYes reads it ("Yes", "On", non-zero),
// unticked for anything else or empty; a greyed box stores null.
class CheckBoxBinding : public TextContentBinding {
public:
    CheckBoxBinding(CheckBox& box, QString field) : TextContentBinding(std::move(field)), box_(box) {}
    void showFieldValue(const Value& v) override;
    Value enteredValue() const override;
    QWidget* editor() const override { return box_.widget(); }

protected:
    QString content() const override;

private:
    CheckBox& box_;
};

// A control with a text (Text/setText): shows the value as its text; stores
// its text.
template <class C>
class TextOfBinding : public TextContentBinding {
public:
    TextOfBinding(C& control, QString field) : TextContentBinding(std::move(field)), combo_(control) {}
    void showFieldValue(const Value& v) override { combo_.setText(v.toText()); }
    Value enteredValue() const override { return Value(combo_.Text()); }
    QWidget* editor() const override { return combo_.widget(); }

protected:
    QString content() const override { return combo_.Text(); }

    C& combo_;
};

// A combo box: shows the value as its text (a list-only box chooses the item
// of that text); stores its text.
class ComboBoxBinding : public TextOfBinding<ComboBox> {
public:
    using TextOfBinding<ComboBox>::TextOfBinding;
};

// A combo box over a time-of-day field: shows the time in the fixed time text
// form ("11:45:00 PM", the date part of the value left out) and stores the
// time read back from its text (datetime.h ParseDateText). A text that cannot
// be read so is refused, and nothing of the row is written; an empty text
// stores null.
class TimeComboBinding : public ComboBoxBinding {
public:
    TimeComboBinding(ComboBox& combo, QString field);
    void showFieldValue(const Value& v) override;
    Value enteredValue() const override;
    bool enteredReadable() const override;
};

// A combo box over a whole number kept as text (a programming weight, "1" to
// "20"): takes a whole number from `least` to `most`, blanks around it
// allowed, and stores it written plainly (" 7 " stores "7"). Anything else (no
// number, a fraction, a number out of the range, an empty box) is refused and
// nothing of the row is written.
class WholeNumberComboBinding : public ComboBoxBinding {
public:
    WholeNumberComboBinding(ComboBox& combo, QString field, int least, int most, const QString& expects);
    Value enteredValue() const override;
    bool enteredReadable() const override;

private:
    // The number the box holds, when it is one in the range.
    std::optional<int> number() const;

    int least_;
    int most_;
};

// A text box over a length kept in a date-time field (a duration below one
// day, shown "hh:mm:ss"): takes a time text "h:mm[:ss]" (datetime.h
// ParseDateText) without a date; a bare number (which the field alone would
// take as that many days), a date or any other text is refused and nothing of
// the row is written. An empty text stores null.
class LengthBoxBinding : public TextBoxBinding {
public:
    LengthBoxBinding(TextBox& box, QString field, const QString& expects);
    bool enteredReadable() const override;
};

// A combo box over such a length, shown "hh:mm".
class LengthComboBinding : public ComboBoxBinding {
public:
    LengthComboBinding(ComboBox& combo, QString field, const QString& expects);
    bool enteredReadable() const override;
};

// Whether a text reads as a length as those boxes take it (empty included).
bool readsAsLength(const QString& text);

}  // namespace snv
