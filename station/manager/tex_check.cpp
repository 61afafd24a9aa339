/*
 * Tests one operator text for commas and double quotes, and hands the outcome back both in the
 * text itself and in the shared Chk_Bad.
 */
#include "station/manager/tex_check.h"

#include "platform/dialogs.h"
#include "station/state.h"

namespace snv::station {

// An empty text becomes "-" without a message and counts as good. A refused one, such as Rock,
// Pop, is shown in the message first and only then replaced. Chk_Bad is reset on entry, so it
// tells about the latest call only.
void Tex_Check(QString& Chk_Txt) {
    SnvstState& st = state();
    st.Chk_Bad = 0;
    if (Chk_Txt.isEmpty()) Chk_Txt = QStringLiteral("-");
    if (Chk_Txt.contains(QLatin1Char(',')) || Chk_Txt.contains(QLatin1Char('"'))) {
        MsgBox(QStringLiteral("Commas and Quotes are not allowed -- ") + Chk_Txt, vbOKOnly);
        Chk_Txt = QStringLiteral("-");
        st.Chk_Bad = 1;
    }
}

}  // namespace snv::station
