#pragma once
// What the library editor reaches above the library: the request page (the
// jukebox page), read again after the library changed, and whether the
// playout window is on the screen (the jukebox runs). Start-up installs the
// program's windows (startup/subsystem_hooks.h); tests may set stand-ins
// (platform/hooks.h). Until start-up installs them the page is not read
// again and the playout window counts as not shown.

#include "platform/hooks.h"

namespace snv {

struct LibraryLinkHooks {
    // The jukebox page read again: unloaded when shown, loaded at the top
    // left corner and shown.
    std::function<void()> reloadRequestPage;
    // The playout window is loaded and visible (this never loads it).
    std::function<bool()> viewerShown;

    auto tie() { return std::tie(reloadRequestPage, viewerShown); }
};

// The hooks in use.
LibraryLinkHooks libraryLinkHooks();
void setLibraryLinkHooks(LibraryLinkHooks hooks);
using LibraryLinkHooksGuard = ScopedHooks<LibraryLinkHooks, libraryLinkHooks, setLibraryLinkHooks>;

}  // namespace snv
