#pragma once
// What other subsystems reach of the main window without its header: its
// caption, its status panels (see startup/dj_main.h for what each panel
// shows), its start retry and "Run Juke Box". The main window sits above
// every subsystem, so these go through hooks (platform/hooks.h) that
// start-up installs (startup/subsystem_hooks.h); they live here, in the
// lowest subsystem that reaches the main window. Each installed call loads
// the main window when it is not loaded yet, as reaching DJMain itself
// does. Until start-up installs them, the main window counts as not loaded,
// its panels read empty and the calls change nothing.

#include <QString>

#include "platform/hooks.h"

namespace snv {

struct MainWindowHooks {
    std::function<bool()> loaded;
    std::function<void(const QString& caption)> setCaption;
    std::function<QString(int panel)> statusPanelText;
    std::function<void(int panel, const QString& text)> setStatusPanelText;
    std::function<void()> armStartRetry;
    std::function<void()> runJukebox;

    auto tie() { return std::tie(loaded, setCaption, statusPanelText, setStatusPanelText, armStartRetry, runJukebox); }
};

// The hooks in use.
MainWindowHooks mainWindowHooks();
void setMainWindowHooks(MainWindowHooks hooks);
using MainWindowHooksGuard = ScopedHooks<MainWindowHooks, mainWindowHooks, setMainWindowHooks>;

// Whether the main window is loaded (this call never loads it).
bool MainWindowLoaded();
// The main window's caption.
void SetMainCaption(const QString& caption);
// The text of status panel `panel` (1..8).
QString StatusPanelText(int panel);
void SetStatusPanelText(int panel, const QString& text);
// The item loader gave the start up: "Run Juke Box" is tried again in a
// minute, by the main window's start retry (startup/dj_main.h).
void ArmStartRetry();
// "Run Juke Box", as the main window's menu runs it.
void RunJukebox();

}  // namespace snv
