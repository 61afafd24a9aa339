#pragma once
// The request page's marquee in the main test executable: a plain frame in
// place of the browser control (the web engine runs only in the browser test
// executable), recording every address the page opens.

#include <QStringList>

namespace snv {

// Makes every marquee made from now on a stand-in.
void installMarqueeStandIn();
// The addresses the stand-ins opened, oldest first.
QStringList& marqueeAddresses();

}  // namespace snv
