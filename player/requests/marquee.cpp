#include "player/requests/marquee.h"

#include <QDir>
#include <QFileInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "platform/browser.h"
#include "platform/errors.h"
#include "platform/itemfile.h"
#include "platform/paths.h"
#include "platform/window_sight.h"

namespace snv {

namespace {

MarqueeHooks programHooks() {
    return {[](Container* on) {
        auto browser = std::make_unique<Browser>(on);
        Browser* b = browser.get();
        // Out of sight (hidden by its button; its window hidden, minimised,
        // unmapped or fully covered), the page is frozen: no timers, no
        // frames; in sight again, it goes on.
        if (QWebEngineView* view = b->view()) {
            QWebEnginePage* page = view->page();
            auto* sight = new WindowSight(
                view, [page, view](bool inSight) { page->setVisible(inSight && view->isVisible()); });
            QObject::connect(page, &QWebEnginePage::visibleChanged, page, [page, sight](bool visible) {
                // The view shows the page again while its window is out of sight.
                if (visible && !sight->inSight()) {
                    page->setVisible(false);
                    return;
                }
                page->setLifecycleState(visible ? QWebEnginePage::LifecycleState::Active
                                                : QWebEnginePage::LifecycleState::Frozen);
            });
        }
        return MarqueeControl{std::move(browser), [b](const QString& address) { b->Navigate(address); }};
    }};
}

HookSlot<MarqueeHooks>& slot() {
    static HookSlot<MarqueeHooks> hooks(programHooks);
    return hooks;
}

// The short notices the marquee steps through.
constexpr const char* kNotices[kMarqueePages] = {
    "Welcome to the Sonvare Music System",
    "Request your favourite songs on the jukebox",
    "Press a title to request it",
    "Requests play in the order they come in",
    "Visit our web request page",
    "Block Party: songs in a row by one artist",
    "Hear the charts every weekend",
    "Tell your friends about the station",
    "Thank you for listening",
    "Stay tuned: more music is on its way",
};

// The notice scrolls from right to left in steps of 8 pixels, 5 a second:
// a ticker's pace, so the page draws 5 frames a second, not the display's
// rate (the element <marquee> animates at the display's rate; it stays for a
// browser without scripts, and the script puts the stepped line in its place).
// Each frame costs the engine about 0.75 % of a core a second.
QStringList pageLines(int page) {
    const QString notice = QString::fromLatin1(kNotices[page - 1]);
    return {QStringLiteral("<html><head><title>%1</title></head>").arg(notice),
            QStringLiteral("<body style=\"margin:0;overflow:hidden;background:#000040;color:#ffff80;"
                           "font-family:sans-serif\">"),
            QStringLiteral("<marquee id=\"m\" scrollamount=\"4\"><b>%1</b></marquee>").arg(notice),
            QStringLiteral("<script>var m=document.getElementById('m'),t=document.createElement('div');"
                           "t.style.cssText='position:relative;white-space:nowrap';t.innerHTML=m.innerHTML;"
                           "m.replaceWith(t);var x=window.innerWidth;setInterval(function(){x-=8;"
                           "if(x<-t.offsetWidth)x=window.innerWidth;t.style.left=x+'px';},200);</script>"),
            QStringLiteral("</body></html>")};
}

}  // namespace

MarqueeHooks marqueeHooks() { return slot().get(); }

void setMarqueeHooks(MarqueeHooks hooks) { slot().set(std::move(hooks)); }

MarqueeControl makeMarquee(Container* on) { return slot().get().make(on); }

QString marqueePagePath(int page) {
    return QStringLiteral("c:\\ktrvsnv\\manual\\snvhead") + QString::number(page) + QStringLiteral(".htm");
}

bool ensureMarqueePages() {
    bool ok = true;
    for (int page = 1; page <= kMarqueePages; ++page) {
        const QString path = MapPath(marqueePagePath(page));
        if (QFileInfo::exists(path)) continue;
        ok = QDir().mkpath(QFileInfo(path).absolutePath()) &&
             WriteLines(path, pageLines(page), ItemWriter::Mode::Replace, true) && ok;
    }
    return ok;
}

}  // namespace snv
