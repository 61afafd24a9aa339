#pragma once
// The fixed list of the setup window's daily rollover time: every quarter
// hour of the day as "hh:mm:ss AM" / "PM", with 12:02:00 AM in place of
// midnight, 12:35:00 AM in place of 12:30, and 11:59:59 AM and 11:59:59 PM
// closing the morning and the day: 98 entries.

#include <QStringList>

namespace snv {

QStringList SetupTimeChoices();

}  // namespace snv
