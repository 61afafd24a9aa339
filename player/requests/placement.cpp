/*
 * Positions the windows it is handed from the screen size or the request page's current place, and
 * keeps no state of its own.
 */
#include "player/requests/placement.h"

#include "platform/form.h"
#include "platform/screen.h"
#include "player/requests/request_page_link.h"

namespace snv {

void PlaceStandard(Form& window) {
    window.setTop(Screen::Height() * 0.05);
    window.setLeft(Screen::Width() * 0.05);
}

void PlaceBrowser(Form& browser) {
    browser.setHeight(5700);
    // Asking whether the page is visible must not load it.
    if (const Form* page = loadedRequestPage()) {
        if (page->Visible() && page->WindowState() == vbNormal) {
            browser.setWidth(page->Width());
            browser.setLeft(page->Left());
            browser.setTop(page->Top() + 1700);
            return;
        }
    }
    // Width is left as it was: only the placement by the page sets it.
    browser.setTop(0);
    browser.setLeft(0);
}

}  // namespace snv
