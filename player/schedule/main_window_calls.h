#pragma once
// What other subsystems reach of the main window without its header: its
// caption and its status panels (see dj_main.h for what each panel shows).
// Each call loads the main window when it is not loaded yet, as reaching
// DJMain itself does.

#include <QString>

namespace snv {

// Whether the main window is loaded (this call never loads it).
bool MainWindowLoaded();
// The main window's caption.
void SetMainCaption(const QString& caption);
// The text of status panel `panel` (1..8).
QString StatusPanelText(int panel);
void SetStatusPanelText(int panel, const QString& text);
// The item loader gave the start up: "Run Juke Box" is tried again in a
// minute, by the main window's start retry (dj_main.h).
void ArmStartRetry();

}  // namespace snv
