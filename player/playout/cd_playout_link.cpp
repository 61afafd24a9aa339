#include "player/playout/cd_playout_link.h"
#include "player/startup/main_window_calls.h"


namespace snv {

namespace {
CdPlayoutLink*& installed() {
    static CdPlayoutLink* link = nullptr;
    return link;
}
}  // namespace

void CdPlayoutLink::setMainCaption(const QString& caption) {
    if (MainWindowLoaded()) SetMainCaption(caption);
}

CdPlayoutLink& cdPlayoutLink() {
    static CdPlayoutLink none;
    return installed() ? *installed() : none;
}

void setCdPlayoutLink(CdPlayoutLink* link) { installed() = link; }

}  // namespace snv
