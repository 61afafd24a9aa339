#include "player/schedule/main_window_calls.h"

#include "player/startup/dj_main.h"

namespace snv {

bool MainWindowLoaded() { return DJMain::isLoaded(); }

void SetMainCaption(const QString& caption) { DJMain::instance().setCaption(caption); }

QString StatusPanelText(int panel) { return DJMain::instance().StatusBar1.Panels(panel).Text(); }

void SetStatusPanelText(int panel, const QString& text) { DJMain::instance().StatusBar1.Panels(panel).setText(text); }

void ArmStartRetry() { DJMain::instance().RunRetry.setEnabled(true); }

}  // namespace snv
