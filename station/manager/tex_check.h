#pragma once
// The station manager's text check for every station text that ends up in an
// item-per-line file: a comma or a double quote would split or end the item.

#include <QString>

namespace snv::station {

// Checks Chk_Txt and sets Chk_Bad in the station manager's state. An empty
// text becomes "-". A text holding a comma or a double quote is reported
// once ("Commas and Quotes are not allowed -- " and the text, OK button),
// becomes "-" and sets Chk_Bad to 1; else Chk_Bad is 0. The caller writes
// Chk_Txt back where it needs to.
void Tex_Check(QString& Chk_Txt);

}  // namespace snv::station
