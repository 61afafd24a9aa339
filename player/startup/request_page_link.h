#pragma once
// The request page (the jukebox window `Request`) as the main window's browse
// entry and the browser's toolbar reach it: whether it is loaded, and loading
// it. The request page is built in another part of the program; until it is,
// these hooks stand for it. It installs hooks that reach its own window:
//
//     setRequestPageHooks({[]() -> Form* { return Request::isLoaded() ? &Request::instance() : nullptr; },
//                          []() -> Form& { return Request::instance(); }});

#include <functional>

namespace snv {

class Form;

struct RequestPageHooks {
    // The request page when it is loaded, else nullptr.
    std::function<Form*()> loaded;
    // Loads the request page when needed and gives it.
    std::function<Form&()> load;
};

// The hooks in use. Without installed hooks the request page is never loaded
// and loading it fails (snv::Failure).
RequestPageHooks requestPageHooks();
void setRequestPageHooks(RequestPageHooks hooks);

// The request page when it is loaded, else nullptr.
Form* loadedRequestPage();
// Loads the request page when needed; throws snv::Failure when it cannot.
Form& loadRequestPage();

}  // namespace snv
