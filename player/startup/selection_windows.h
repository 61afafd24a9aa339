#pragma once
// The selection engine in the program's windows: its cursor is the library
// editor's Data3, the category weights the category window's Data2, the
// playlists the request page's DataPL; it counts in panels 5 to 8 of the
// main window's status bar and shows its search line in the loading
// window's Label3. Each is looked up when the engine touches it, so a window
// that is not loaded then is loaded hidden (and one unloaded since is loaded
// afresh).

#include "player/selection/selection_seams.h"

namespace snv {

// The main window's counting panels and the loading window's search line.
class WindowSelectionDisplay : public selection::SelectionDisplay {
public:
    QString statusPanel(int panel) override;
    void setStatusPanel(int panel, const QString& text) override;
    void setSearchLine(const QString& text) override;
};

// Hands the program's engine (selectionHost()) the windows' controls and
// displays. Loads no window itself.
void HostSelectionInWindows();

}  // namespace snv
