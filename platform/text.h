#pragma once
// Numbers, words and substrings in the program's text conventions.
//
// Number form: a number turned into text starts with a blank when it is not
// negative and with a minus sign otherwise (" 7", "-3", " 2.5"). Reading goes
// the other way round: the number at the start of a text is taken, blanks in
// front of it skipped; a text that does not start with a number counts as 0.
//
// Substring helpers count positions from 1, as the program's procedures do.

#include <QString>

namespace snv {

// Number form with a leading blank or minus sign. Whole numbers are written
// without decimals (" 7950"), other reals in their shortest round-trip
// decimal form (" 0.5", "-1.25"); very large or small magnitudes use an
// exponent (" 1e+20").
QString Str(double v);
QString Str(long long v);
inline QString Str(int v) { return Str(static_cast<long long>(v)); }

// The same without the leading blank ("7", "-3", "2.5"): the plain form of a
// number inside other text.
QString NumText(double v);
QString NumText(long long v);
inline QString NumText(int v) { return NumText(static_cast<long long>(v)); }

// The number at the start of a text: leading blanks (spaces, tabs) are
// skipped, then an optional sign, digits with an optional decimal point and
// an optional exponent ("e" or "E", optional sign, digits) are read; anything
// after that is ignored. Empty or non-numeric text gives 0. A value beyond
// the range of a double gives plus or minus the largest finite double.
double Val(const QString& s);

// Rounding to a whole number with halves going to the even neighbour
// (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). Values beyond the target type's range
// are clamped to it; NaN gives 0.
long long CLng(double v);
int CInt(double v);

// Left n characters, the characters from position start (1-based) on,
// optionally at most len of them, and the right n characters. Counts and
// positions out of range are clamped (a negative count gives "").
QString Left(const QString& s, int n);
QString Mid(const QString& s, int start, int len = -1);
QString Right(const QString& s, int n);

// 1-based position of sub in s, searching from position start; 0 when not
// found, also when s is empty or start lies past its end. An empty sub is
// found at start.
int InStr(int start, const QString& s, const QString& sub, bool ignoreCase = false);
inline int InStr(const QString& s, const QString& sub, bool ignoreCase = false) { return InStr(1, s, sub, ignoreCase); }

QString UCase(const QString& s);
QString LCase(const QString& s);
// Blanks (spaces) removed at both ends / at the left / at the right.
QString Trim(const QString& s);
QString LTrim(const QString& s);
QString RTrim(const QString& s);

// Booleans in files and captions: "True" / "False".
QString BoolText(bool b);
// True when the text is the word True in any case, blanks around it ignored.
bool IsTrueWord(const QString& s);
// A boolean as a yes/no setting reads it: the words True and False (any
// case), or a number (true when not 0). Anything else gives false and sets
// *ok to false.
bool ParseBool(const QString& s, bool* ok = nullptr);

// A letter a to z or A to Z (a drive letter).
inline bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

}  // namespace snv
