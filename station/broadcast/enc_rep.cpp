#include "station/broadcast/enc_rep.h"

namespace snv::station {

EncRep::EncRep() {
    setCaption(QStringLiteral("Orbalink Network Broadcasting"));
    Move(0, 0, 7200, 5400);
}

}  // namespace snv::station
