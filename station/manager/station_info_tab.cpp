/*
 * Carries the information fields between the window, the shared Stn_Info and the file. A save
 * cleans the window's texts, writes them and reads the file back, so the window ends up showing
 * what was stored. The summary refresh runs the same reading before it fills its frame.
 */
#include "station/manager/station_info_tab.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "station/state.h"

namespace snv::station {

PageSettings StationPageSettings() { return ReadPageSettings(state().Host_Path + PageSettingsPath()); }

bool StationInfoTab::outsideStream() const {
    return view_.outsideStreamChosen() || state().Enc_Speed == SnvstState::kSpeed3rdParty;
}

void StationInfoTab::WebInfo_in() {
    StationInfo& info = state().Stn_Info;
    // The window's texts go in first because a short file leaves the rest untouched: with 10 items
    // read, fields 10 to 23 keep what the window shows.
    for (int i = 0; i < StationInfo::kFields; ++i) info.TxStInf[static_cast<std::size_t>(i)] = view_.field(i);
    ReadStationInfo(MapPath(state().Host_Path + StationInfoFile()), info);
    for (int i = 0; i < StationInfo::kFields; ++i) view_.showField(i, info.TxStInf[static_cast<std::size_t>(i)]);
}

void StationInfoTab::WebInfo_out() {
    StationInfo& info = state().Stn_Info;
    for (int i = 0; i < StationInfo::kFields; ++i) {
        QString text = view_.field(i);
        CheckInfoField(text);
        view_.showField(i, text);
        info.TxStInf[static_cast<std::size_t>(i)] = text;
    }
    const QString path = MapPath(state().Host_Path + StationInfoFile());
    if (!WriteStationInfo(path, info)) {
        // Leaving here skips the reading back, which would put the old file's texts over the ones
        // just typed.
        Notice("WebInfo_out", QStringLiteral("the station information cannot be written to ") + path);
        return;
    }
    WebInfo_in();
}

void StationInfoTab::fieldLeft(int) {
    // A field left during a write is dropped, not queued.
    if (infoBusy_) return;
    infoBusy_ = true;
    // The destructor clears the flag on every way out, an exception included; left set, it would
    // block all later saves.
    struct Done {
        bool& busy;
        ~Done() { busy = false; }
    } done{infoBusy_};
    WebInfo_out();
}

void StationInfoTab::Ld_Inf_Wb() {
    // 2.
    WebInfo_in();
    // 3. The broadcaster's station fields, as the program state holds them.
    const StationFields& fields = state().Stn_Fields;
    summary_.name = fields.items[StationFields::kName];
    summary_.title = fields.items[StationFields::kTitle];
    summary_.author = fields.items[StationFields::kAuthor];
    summary_.contact = fields.items[StationFields::kContact];
    summary_.home = fields.items[StationFields::kHome];
    // 4 and 5. The page addresses.
    summary_.links = StationPageLinks(StationPageSettings(), state().Stn_Id, outsideStream());
    // 1: the summary frame shows them.
    view_.showSummary(summary_);
}

}  // namespace snv::station
