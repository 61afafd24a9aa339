#include "player/library/library_link.h"

namespace snv {

namespace {
// Nothing above the library: start-up installs the program's windows.
LibraryLinkHooks programHooks() {
    return {[] {}, [] { return false; }};
}

HookSlot<LibraryLinkHooks>& slot() {
    static HookSlot<LibraryLinkHooks> hooks(programHooks);
    return hooks;
}
}  // namespace

LibraryLinkHooks libraryLinkHooks() { return slot().get(); }

void setLibraryLinkHooks(LibraryLinkHooks hooks) { slot().set(std::move(hooks)); }

}  // namespace snv
