/*
 * Decides what a station text may be stored as and reports a refused one; Tex_Check joins the two
 * steps and leaves the verdict in the shared state's Chk_Bad.
 */
#include "station/manager/text_check.h"

#include "station/state.h"

#include "platform/dialogs.h"
#include "platform/itemfile.h"

namespace snv::station {

TextCheck CheckStationText(const QString& text) {
    if (holdsCommaOrQuote(text)) return {QStringLiteral("-"), true};
    return {text.isEmpty() ? QStringLiteral("-") : text, false};
}

void RefuseStationText(const QString& text) {
    MsgBox(QStringLiteral("Commas and Quotes are not allowed -- ") + text, vbOKOnly);
}

bool Tex_Check(QString& chkTxt) {
    const TextCheck c = CheckStationText(chkTxt);
    state().Chk_Bad = c.bad ? 1 : 0;
    // Shown before the overwrite below, so the box names the refused text and not the dash.
    if (c.bad) RefuseStationText(chkTxt);
    chkTxt = c.text;
    return c.bad;
}

}  // namespace snv::station
