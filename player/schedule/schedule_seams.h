#pragma once
// What the schedule evaluation needs of the rest of the program, as small
// interfaces: the schedule rows (`DataSched`), the settings row
// (`frmSetup.Data2`), the song table (`MainDB`), the category weights
// (`frmTypeLookup.Data2`, the selection engine's CategoryWeights), the
// displays it writes and the queue-time call of the request page. The
// windows implement them (schedule_data.h, frm_schedule1.cpp); tests use
// the same adapters on their own database files, or simple ones.

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "platform/value.h"
#include "player/selection/selection_seams.h"

namespace snv::schedule {

// Ordinals of the table Schedule.
namespace col {
enum : int {
    ID = 0,
    Name = 1,
    Power = 2,
    UsePL = 3,
    DOMALL = 4,
    DOM1 = 5,
    OvrSel = 6,
    DOWALL = 7,
    Mo = 8,
    Tu = 9,
    We = 10,
    Th = 11,
    Fr = 12,
    Sa = 13,
    Su = 14,
    Type1 = 15,
    STime = 16,
    ETime = 17,
    RunNow = 18,
    Count = 19
};
}  // namespace col

// The values of one schedule row, by the ordinals above.
struct ScheduleRow {
    Value f[col::Count];
    const Value& operator[](int ordinal) const { return f[ordinal]; }
    Value& operator[](int ordinal) { return f[ordinal]; }
};

// The table Schedule, in the order it stores its rows.
class ScheduleTable {
public:
    virtual ~ScheduleTable() = default;
    // Opens the rows afresh; false when they cannot be read.
    virtual bool refresh() = 0;
    virtual int rowCount() = 0;
    // The row at a 0-based position; nullopt when its columns cannot be read.
    virtual std::optional<ScheduleRow> read(int row) = 0;
    // Writes "Running Now?" (DOWALL) of a row and saves it; false when it failed.
    virtual bool setRunning(int row, bool running) = 0;
};

// The settings row (the first row of Setup in Setup.mdb).
class SettingsRow {
public:
    virtual ~SettingsRow() = default;
    // Reads the row afresh; false when there is no settings row.
    virtual bool refresh() = 0;
    virtual Value value(int ordinal) = 0;
    // Writes one column and saves the row; false when it failed.
    virtual bool setValue(int ordinal, const Value& v) = 0;
};

// The song table Recordings1 as the evaluation rewrites it. The chart and the
// weekly shift are each one pass over every row that either completes or
// changes nothing.
class SongTable {
public:
    virtual ~SongTable() = default;
    // The request chart: in the order of the stored query "CalcReq", a row
    // at place p (counted from 1 over every row) whose Source is empty gets
    // AM40 := p up to place 75, else 0; rows with a Source keep theirs.
    virtual bool requestChart() = 0;
    // The weekly shift of the request counters: Week4 := Week3, Week3 :=
    // Week2, Week2 := Week1, Week1 := RTW, Request This Month := the sum of
    // the four, RTW := 0.
    virtual bool shiftWeeks() = 0;
    // Schedule Select := 1 for a row whose Category, Type or Speed equals one
    // of the categories (exact, case-sensitive), or, with charts, that has a
    // chart position above 0; 0 for every other row. This pass may be
    // written in slices after the call returns (mark_pass.h says what a set
    // loaded meanwhile draws from).
    virtual bool markSelectable(const std::vector<QString>& categories, bool charts) = 0;
};

// The texts the evaluation shows: panels 3 and 4 of the main window's
// status bar, the schedule editor's limiter label, and the category
// window's "Currently Active" (Label3) and "Currently Disabled" (Label5).
class ScheduleDisplay {
public:
    virtual ~ScheduleDisplay() = default;
    virtual void setQueuePanels(const QString& queueEnd, const QString& scheduleTime) = 0;
    virtual void setLimiterLabel(const QString& text) = 0;
    virtual void setCategoryLabels(const QString& active, const QString& disabled) = 0;
    // Re-reads and repaints the category window's counts when it is shown.
    virtual void refreshCategoryWindow() = 0;
};

// Keeps the texts (tests).
class MemoryScheduleDisplay : public ScheduleDisplay {
public:
    void setQueuePanels(const QString& queueEnd, const QString& scheduleTime) override {
        panel3 = queueEnd;
        panel4 = scheduleTime;
    }
    void setLimiterLabel(const QString& text) override { limiter = text; }
    void setCategoryLabels(const QString& a, const QString& d) override {
        active = a;
        disabled = d;
    }
    void refreshCategoryWindow() override { ++categoryRefreshes; }

    QString panel3, panel4, limiter, active, disabled;
    int categoryRefreshes = 0;
};

// Everything the evaluation is given.
struct ScheduleServices {
    ScheduleTable* schedules = nullptr;
    SettingsRow* settings = nullptr;
    SongTable* songs = nullptr;
    selection::CategoryWeights* weights = nullptr;
    ScheduleDisplay* display = nullptr;
    // The request page's CheckTime: sets Q_Len and Q_Ahead.
    std::function<void()> checkTime;
};

}  // namespace snv::schedule
