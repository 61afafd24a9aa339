#include "player/startup/selection_call.h"

#include "player/selection/selection_host.h"
#include "player/startup/dj_main.h"
#include "player/startup/frm_loding.h"
#include "player/state.h"

namespace snv {

namespace {
AutoRunFunction& installed() {
    static AutoRunFunction f;
    return f;
}

// What the engine shows: panels of the main window's status bar and the
// search line of the loading window. Touching either window loads it hidden.
class WindowDisplay : public selection::SelectionDisplay {
public:
    QString statusPanel(int panel) override { return DJMain::instance().StatusBar1.Panels(panel).Text(); }
    void setStatusPanel(int panel, const QString& text) override { DJMain::instance().StatusBar1.Panels(panel).setText(text); }
    void setSearchLine(const QString& text) override { frmLoding::instance().Label3.setCaption(text); }
};

// The program's engine, on the music database in use.
void programEngine() {
    static WindowDisplay display;
    selection::SelectionHost& host = selection::selectionHost();
    static const bool shown = (host.setDisplay(&display), true);
    (void)shown;
    host.setDatabase(state().DB_Path);
    host.engine().auto_run();
}
}  // namespace

void setAutoRun(AutoRunFunction engine) { installed() = std::move(engine); }

void auto_run() {
    if (installed()) {
        installed()();
    } else {
        programEngine();
    }
}

void FillSlot() {
    Snv1State& st = state();
    auto_run();
    for (int retry = 0; retry < kSelRetries && st.Sel_Retry == 1; ++retry) {
        st.Sel_Retry = 0;
        auto_run();
    }
    st.Sel_Retry = 0;
}

}  // namespace snv
