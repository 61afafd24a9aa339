#include "player/requests/marquee.h"

#include <QDir>
#include <QFileInfo>

#include "platform/browser.h"
#include "platform/errors.h"
#include "platform/itemfile.h"
#include "platform/paths.h"

namespace snv {

namespace {

MarqueeHooks programHooks() {
    return {[](Container* on) {
        auto browser = std::make_unique<Browser>(on);
        Browser* b = browser.get();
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

QStringList pageLines(int page) {
    const QString notice = QString::fromLatin1(kNotices[page - 1]);
    return {QStringLiteral("<html><head><title>%1</title></head>").arg(notice),
            QStringLiteral("<body style=\"margin:0;background:#000040;color:#ffff80;font-family:sans-serif\">"),
            QStringLiteral("<marquee scrollamount=\"4\"><b>%1</b></marquee>").arg(notice),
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
