/*
 * Installs hooks that build each marquee as a plain frame and append its opened addresses to one
 * list, kept from test to test until cleared.
 */
#include "tests/support/marquee_standin.h"

#include "platform/controls.h"
#include "player/requests/marquee.h"

namespace snv {

QStringList& marqueeAddresses() {
    static QStringList addresses;
    return addresses;
}

void installMarqueeStandIn() {
    setMarqueeHooks({[](Container* on) {
        return MarqueeControl{std::make_unique<Frame>(on),
                              [](const QString& address) { marqueeAddresses() << address; }};
    }});
}

}  // namespace snv
