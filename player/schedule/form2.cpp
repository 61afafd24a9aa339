#include "player/schedule/form2.h"

namespace snv {

Form2::Form2() {
    setCaption(QStringLiteral("Category Override Setup"));
    Move(0, 0, 7200, 6000);
}

}  // namespace snv
