#pragma once
// The station information tab's work: the 24 fields and station\wbinfo.txt
// behind them, the summary of the broadcaster's station fields and the four
// page addresses, and the three station pages built from them (PubInfPage).
// The tab's controls stay on the window; the tab reaches them through its view.
//
// Leaving a field rewrites the whole file (never inside its own write: a box
// the writer opens moves the focus, which would start it again); the summary
// refreshes the fields from the file first. The pages take the station's
// name and contact from the broadcaster's station fields and the page texts
// from the fields as last read.

#include <QString>
#include <functional>

#include "station/broadcast/station_fields.h"
#include "station/manager/page_settings.h"
#include "station/manager/station_info.h"

namespace snv::station {

// The page settings of the install folder in use.
PageSettings StationPageSettings();

// The summary frame: the broadcaster's station fields and the page addresses.
struct StationSummary {
    QString name, title, author, contact, home;
    InfoPageLinks links;
};

// What the tab shows on the window and asks of it.
struct StationInfoView {
    std::function<QString(int field)> field;
    std::function<void(int field, const QString& text)> showField;
    std::function<void(const StationSummary&)> showSummary;  // the summary frame shown and filled
    // "4" (the outside streaming program) is the automatic broadcast choice.
    std::function<bool()> outsideStreamChosen;
};

class StationInfoTab {
public:
    explicit StationInfoTab(StationInfoView view) : view_(std::move(view)) {}

    // Fills the fields from station\wbinfo.txt.
    void WebInfo_in();
    // Cleans the fields, writes station\wbinfo.txt whole and reads it back.
    void WebInfo_out();
    // A field was left: the file is written (not inside its own write).
    void fieldLeft(int Index);
    // Shows the summary frame and refreshes everything on it.
    void Ld_Inf_Wb();
    // Rebuilds station\sinfo.htm, web\snvshdr.htm and web\left.htm.
    // `attended`: the operator asked for it (Preview); the web cycle's build
    // logs a problem with the page sources instead of showing a box.
    void PubInfPage(bool attended = true);

private:
    bool outsideStream() const;

    StationInfoView view_;
    StationSummary summary_;
    // The station information file is being read or written.
    bool infoBusy_ = false;
};

}  // namespace snv::station
