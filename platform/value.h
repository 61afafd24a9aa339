#pragma once
// A nullable field value as the databases and item files hand it around:
// empty (null), whole number, real number, text, date-time (days since
// 30 Dec 1899) or yes/no. A comparison involving null is unknown and counts
// as not met; arithmetic or concatenation with null gives null.

#include <QString>
#include <optional>

namespace snv {

class Value {
public:
    enum class Kind { Null, Int, Double, Text, Date, Bool };

    Value() = default;
    Value(int v) : kind_(Kind::Int), i_(v) {}
    Value(long long v) : kind_(Kind::Int), i_(v) {}
    Value(double v) : kind_(Kind::Double), d_(v) {}
    Value(bool v) : kind_(Kind::Bool), i_(v ? 1 : 0) {}
    Value(const QString& v) : kind_(Kind::Text), s_(v) {}
    Value(const char* v) : kind_(Kind::Text), s_(QString::fromUtf8(v)) {}
    static Value null() { return Value(); }
    static Value date(double days) {
        Value v;
        v.kind_ = Kind::Date;
        v.d_ = days;
        return v;
    }

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isNumeric() const {
        return kind_ == Kind::Int || kind_ == Kind::Double || kind_ == Kind::Date || kind_ == Kind::Bool;
    }

    // Conversions used where a procedure reads a field into a variable; null reads as 0 / "" / false.
    // Text converts by its leading number (see text.h Val). A yes/no value counts as
    // -1 (yes) or 0 (no) in numeric conversions, comparisons and arithmetic, as the
    // database's yes/no fields do.
    long long toInt() const;  // rounds half to even like the original conversions
    double toDouble() const;
    QString toText() const;  // numbers in their plain form, dates in the fixed date-time text form
    bool toBool() const;     // non-zero number, or the word "True" (any case)

    // Exact equality of kind and content (for tests and change detection), null == null.
    bool same(const Value& o) const;

private:
    Kind kind_ = Kind::Null;
    long long i_ = 0;
    double d_ = 0;
    QString s_;
};

// Three-valued comparisons: std::nullopt when either side is null (unknown).
// Text against text ignores case; text against a number compares the number.
std::optional<int> compare(const Value& a, const Value& b);
std::optional<bool> equals(const Value& a, const Value& b);
// True only when the comparison is known and holds; unknown counts as not met.
inline bool met(const std::optional<bool>& t) { return t.value_or(false); }

// A whole text read as a number (blanks around it allowed); nothing when it is
// not one or not finite.
std::optional<double> numberFromText(const QString& text);
// A text read as a yes/no column reads it: "True", "Yes" or "On" (any case,
// blanks around it allowed) or a non-zero number is yes; "False", "No", "Off"
// or zero is no; anything else is nothing.
std::optional<bool> boolFromText(const QString& text);
// A stored value read as a yes/no column reads it: a text by boolFromText (a
// text that is neither counts as no), a non-zero number as yes, null as no.
bool isYes(const Value& v);

// Arithmetic and concatenation that propagate null. Text + text joins the
// texts; otherwise text takes part by its leading number. A date plus or
// minus a number is a date, a date less a date a number of days. Whole
// numbers stay whole unless the result overflows.
Value add(const Value& a, const Value& b);
Value sub(const Value& a, const Value& b);
Value concat(const Value& a, const Value& b);

}  // namespace snv
