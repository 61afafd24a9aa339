/*
 * Reaches the request page through one shared set of replaceable hooks.
 */
#include "player/startup/request_page_link.h"

#include "platform/errors.h"

namespace snv {

namespace {
// Created on first call, so static initialisers elsewhere can already set hooks.
RequestPageHooks& current() {
    static RequestPageHooks hooks;
    return hooks;
}
}  // namespace

RequestPageHooks requestPageHooks() { return current(); }

void setRequestPageHooks(RequestPageHooks hooks) { current() = std::move(hooks); }

Form* loadedRequestPage() { return current().loaded ? current().loaded() : nullptr; }

Form& loadRequestPage() {
    // Loading must return a page, so a missing hook throws here instead of giving null.
    if (!current().load) Fail(QStringLiteral("the request page is not available"));
    return current().load();
}

}  // namespace snv
