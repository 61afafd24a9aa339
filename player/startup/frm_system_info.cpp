/*
 * Builds the report afresh on each load and keeps the locked text box stretched over the window's
 * whole client area.
 */
#include "player/startup/frm_system_info.h"

#include "player/startup/system_query.h"
#include "player/startup/system_report.h"

namespace snv {

frmSystemInfo::frmSystemInfo() {
    setCaption(QStringLiteral("System Information"));
    Move(0, 0, 8400, 7200);
    Text1.Move(0, 0, 8400, 7200);
    Text1.setFontName(QStringLiteral("Courier New"));
    Text1.setLocked(true);
}

void frmSystemInfo::Form_Load() {
    const System system;
    Text1.setText(MakeSystemInfoReport(system));
}

void frmSystemInfo::Form_Resize() {
    // With no client area, as when minimized, the box keeps its last size.
    if (ScaleWidth() <= 0 || ScaleHeight() <= 0) return;
    Text1.Move(0, 0, ScaleWidth(), ScaleHeight());
}

}  // namespace snv
