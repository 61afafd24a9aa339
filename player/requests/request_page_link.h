#pragma once
// The request page (the jukebox window `Request`) as the main window's browse
// entry and the browser's toolbar reach it: whether it is loaded, and loading
// it. By default these reach the program's own `Request` window; tests may
// set a stand-in page (platform/hooks.h), and setting {} restores the default.

#include "platform/hooks.h"

namespace snv {

class Form;

struct RequestPageHooks {
    // The request page when it is loaded, else nullptr.
    std::function<Form*()> loaded;
    // Loads the request page when needed and gives it.
    std::function<Form&()> load;

    auto tie() { return std::tie(loaded, load); }
};

// The hooks in use.
RequestPageHooks requestPageHooks();
void setRequestPageHooks(RequestPageHooks hooks);
using RequestPageHooksGuard = ScopedHooks<RequestPageHooks, requestPageHooks, setRequestPageHooks>;

// The request page when it is loaded, else nullptr.
Form* loadedRequestPage();
// Loads the request page when needed; throws snv::Failure when it cannot.
Form& loadRequestPage();

}  // namespace snv
