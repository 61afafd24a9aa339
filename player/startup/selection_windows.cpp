/*
 * Connects the selection engine to the program's windows: getters supply its three data controls,
 * and a stateless display object passes its counts and search text to window controls.
 */
#include "player/startup/selection_windows.h"

#include "player/selection/selection_host.h"
#include "player/startup/dj_main.h"
#include "player/playout/frm_loding.h"
#include "player/library/frm_sonvare_db.h"
#include "player/library/frm_type_lookup.h"
#include "player/requests/request.h"

namespace snv {

QString WindowSelectionDisplay::statusPanel(int panel) { return DJMain::instance().StatusBar1.Panels(panel).Text(); }

void WindowSelectionDisplay::setStatusPanel(int panel, const QString& text) {
    DJMain::instance().StatusBar1.Panels(panel).setText(text);
}

void WindowSelectionDisplay::setSearchLine(const QString& text) { frmLoding::instance().Label3.setCaption(text); }

void HostSelectionInWindows() {
    // Static, so the pointer given to the host below stays valid after this function returns.
    static WindowSelectionDisplay display;
    selection::SelectionHost& host = selection::selectionHost();
    // Captures nothing: instance() runs at each call, not here.
    host.setCursorControl([]() -> DataControl& { return frmSonvareDb::instance().Data3; });
    host.setWeightsControl([]() -> DataControl& { return frmTypeLookup::instance().Data2; });
    host.setPlaylistControl([]() -> DataControl& { return Request::instance().DataPL; });
    host.setDisplay(&display);
}

}  // namespace snv
