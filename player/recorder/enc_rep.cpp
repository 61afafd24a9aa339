#include "player/recorder/enc_rep.h"

namespace snv {

EncRep::EncRep() {
    setCaption(QStringLiteral("Sonvare Live Recorder"));
    Move(0, 0, 6950, 5200);
}

}  // namespace snv
