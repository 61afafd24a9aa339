#pragma once
// The station manager's text check for every station text that ends up in
// an item-per-line file: such a text never holds a comma or a double quote
// and is never empty ("-" stands for empty).

#include <QString>

namespace snv::station {

struct TextCheck {
    QString text;      // the text to store: "-" for an empty or refused text
    bool bad = false;  // it held a comma or a double quote
};

// The check alone.
TextCheck CheckStationText(const QString& text);

// Shows "Commas and Quotes are not allowed -- " and the text (OK button).
void RefuseStationText(const QString& text);

// Checks chkTxt in place and shows "Commas and Quotes are not allowed -- "
// and the text once when it is refused; sets and returns Chk_Bad.
bool Tex_Check(QString& chkTxt);

}  // namespace snv::station
