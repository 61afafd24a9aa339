#include "player/requests/request_page_link.h"

#include "player/requests/request.h"

namespace snv {

namespace {
// The program's own request page, unless a test installed a stand-in.
RequestPageHooks programHooks() {
    return {[]() -> Form* { return Request::isLoaded() ? &Request::instance() : nullptr; },
            []() -> Form& { return Request::instance(); }};
}

HookSlot<RequestPageHooks>& slot() {
    static HookSlot<RequestPageHooks> hooks(programHooks);
    return hooks;
}
}  // namespace

RequestPageHooks requestPageHooks() { return slot().get(); }

void setRequestPageHooks(RequestPageHooks hooks) { slot().set(std::move(hooks)); }

Form* loadedRequestPage() { return slot().get().loaded(); }

Form& loadRequestPage() { return slot().get().load(); }

}  // namespace snv
