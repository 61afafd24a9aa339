#pragma once
// Whether another copy of this program was already running when this one
// started. Start-up sets it when its single-instance check finds another
// copy and the operator lets this one start all the same; windows that must
// not share a device with the other copy (the CD player) read it.

namespace snv {

bool PrevInstance();
void setPrevInstance(bool another);

}  // namespace snv
