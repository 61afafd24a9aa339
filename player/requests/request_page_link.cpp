#include "player/requests/request_page_link.h"

#include "platform/errors.h"
#include "player/requests/request.h"

namespace snv {

namespace {
// The program's own request page, unless a test installed a stand-in.
RequestPageHooks programHooks() {
    return {[]() -> Form* { return Request::isLoaded() ? &Request::instance() : nullptr; },
            []() -> Form& { return Request::instance(); }};
}

RequestPageHooks& current() {
    static RequestPageHooks hooks = programHooks();
    return hooks;
}
}  // namespace

RequestPageHooks requestPageHooks() { return current(); }

void setRequestPageHooks(RequestPageHooks hooks) { current() = hooks.loaded ? std::move(hooks) : programHooks(); }

Form* loadedRequestPage() { return current().loaded ? current().loaded() : nullptr; }

Form& loadRequestPage() {
    if (!current().load) Fail(QStringLiteral("the request page is not available"));
    return current().load();
}

}  // namespace snv
