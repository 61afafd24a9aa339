/*
 * Keeps one flag for the whole process, false until setPrevInstance changes it.
 */
#include "platform/prev_instance.h"

namespace snv {

namespace {
bool& flag() {
    static bool another = false;
    return another;
}
}  // namespace

bool PrevInstance() { return flag(); }

void setPrevInstance(bool another) { flag() = another; }

}  // namespace snv
