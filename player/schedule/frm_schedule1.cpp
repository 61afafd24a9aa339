#include "player/schedule/frm_schedule1.h"

#include "player/library/frm_type_lookup.h"
#include "player/schedule/schedule_data.h"
#include "player/schedule/schedule_eval.h"
#include "player/selection/selection_data.h"
#include "player/schedule/main_window_calls.h"
#include "player/schedule/schedule_link.h"
#include "player/state.h"

namespace snv {

namespace {

// The evaluation's displays on the windows: panels 3 and 4 of the main
// window's status bar, this window's Label1 and the category window's
// "Currently Active" and "Currently Disabled" lists. A window that is not
// loaded is loaded hidden.
class WindowScheduleDisplay : public schedule::ScheduleDisplay {
public:
    void setQueuePanels(const QString& queueEnd, const QString& scheduleTime) override {
        SetStatusPanelText(3, queueEnd);
        SetStatusPanelText(4, scheduleTime);
    }
    void setLimiterLabel(const QString& text) override { frmSchedule1::instance().Label1.setCaption(text); }
    void setCategoryLabels(const QString& active, const QString& disabled) override {
        frmTypeLookup& w = frmTypeLookup::instance();
        w.Label3.setCaption(active);
        w.Label5.setCaption(disabled);
    }
    // The counts shown become current; a weight the operator is typing
    // there is not stored half-typed (frmTypeLookup::refreshWeights).
    void refreshCategoryWindow() override {
        if (!frmTypeLookup::isLoaded() || !frmTypeLookup::instance().Visible()) return;
        frmTypeLookup& w = frmTypeLookup::instance();
        w.refreshWeights();
        w.Refresh();
    }
};

}  // namespace

frmSchedule1::frmSchedule1() {
    setCaption(QStringLiteral("Sonvare Schedule"));
    Move(0, 0, 9600, 7200);
    Label1.Move(120, 6600, 3000, 255);
    Data2.setRecordSource(QStringLiteral("Type Lookup"));
    datPrimaryRS.setRecordSource(QStringLiteral("select * from [Schedule] Order by [Name]"));
    datSecondaryRS.setRecordSource(QStringLiteral("PlayList Link"));
    DataSched.setRecordSource(QStringLiteral("Schedule"));
    MainDB.setRecordSource(QStringLiteral("Recordings1"));
    MarksTimer.setInterval(10);
    MarksTimer.setHandler([this] { MarksTimer_Timer(); });
    marks_.setResumeLater([this] { MarksTimer.setEnabled(true); });
    buildEditor();
}

void frmSchedule1::MarksTimer_Timer() {
    if (marks_.resume()) MarksTimer.setEnabled(false);
}

void frmSchedule1::Form_Load() {
    // A control that cannot open its source stays closed; the window loads anyway.
    for (DataControl* d : {&Data2, &datPrimaryRS, &datSecondaryRS, &DataSched, &MainDB}) {
        d->setDatabaseName(state().DB_Path);
        d->Refresh();
    }
    cmdAdd.setVisible(false);
    cmdDelete.setVisible(false);
}

void frmSchedule1::Check_Sched() {
    schedule::DataControlScheduleTable schedules([]() -> DataControl& { return frmSchedule1::instance().DataSched; });
    schedule::DataControlSettingsRow settings([]() -> DataControl& { return scheduleLinkHooks().settingsRow(); });
    schedule::DataControlSongTable songs([]() -> DataControl& { return frmSchedule1::instance().MainDB; }, &marks_);
    selection::DataControlWeights weights([]() -> DataControl& { return frmTypeLookup::instance().Data2; });
    WindowScheduleDisplay display;
    schedule::ScheduleServices services;
    services.schedules = &schedules;
    services.settings = &settings;
    services.songs = &songs;
    services.weights = &weights;
    services.display = &display;
    services.checkTime = [] { scheduleLinkHooks().checkTime(); };
    schedule::ScheduleEvaluation(state(), services).Check_Sched();
}

}  // namespace snv
