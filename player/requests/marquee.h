#pragma once
// The request page's marquee: a small browser that shows the installed pages
// manual\snvhead1.htm to manual\snvhead10.htm of the install folder. Its
// control is made through a replaceable factory: the program's own makes the
// platform browser control (platform/browser.h); tests set a stand-in
// (platform/hooks.h), and setting {} restores the default.

#include <QString>
#include <functional>
#include <memory>

#include "platform/hooks.h"

namespace snv {

class Container;
class Control;

// The marquee's control on the page and the way it opens an address.
struct MarqueeControl {
    std::unique_ptr<Control> control;
    std::function<void(const QString& address)> navigate;
};

struct MarqueeHooks {
    // Makes the marquee's control on the given window.
    std::function<MarqueeControl(Container* on)> make;

    auto tie() { return std::tie(make); }
};

MarqueeHooks marqueeHooks();
void setMarqueeHooks(MarqueeHooks hooks);
using MarqueeHooksGuard = ScopedHooks<MarqueeHooks, marqueeHooks, setMarqueeHooks>;

// Makes the marquee's control through the hooks in use.
MarqueeControl makeMarquee(Container* on);

// The pages 1 to kMarqueePages; a press after the last switches the marquee off.
constexpr int kMarqueePages = 10;

// "c:\ktrvsnv\manual\snvhead" & page (no blanks) & ".htm".
QString marqueePagePath(int page);

// Writes the program's own marquee pages into the install folder where
// they are missing; pages that exist (the station's own) are kept. False
// when one could not be written.
bool ensureMarqueePages();

}  // namespace snv
