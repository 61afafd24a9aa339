#pragma once
// The schedule evaluation's data seams over data controls: the schedule
// rows through the schedule editor's DataSched, the settings row through the
// setup window's Data2, and the song table through the schedule editor's
// MainDB. Each control is looked up at every use (a window unloaded since
// is loaded afresh).
//
// The request chart and the weekly shift are set-based: each is one
// transaction that writes only the rows whose value changes and leaves every
// row as it was when it fails; the values it leaves are those of the
// row-by-row pass. The Schedule Select flags go through SelectableMarks
// (mark_pass.h): written in slices, and not read at all while nothing they
// depend on has changed.

#include "platform/datacontrol.h"
#include "player/schedule/mark_pass.h"
#include "player/schedule/schedule_seams.h"
#include "player/selection/selection_data.h"

namespace snv::schedule {

using selection::ControlRef;

class DataControlScheduleTable : public ScheduleTable {
public:
    explicit DataControlScheduleTable(ControlRef dataSched) : data_(std::move(dataSched)) {}
    bool refresh() override;
    int rowCount() override;
    std::optional<ScheduleRow> read(int row) override;
    bool setRunning(int row, bool running) override;

private:
    ControlRef data_;
};

class DataControlSettingsRow : public SettingsRow {
public:
    explicit DataControlSettingsRow(ControlRef data2) : data_(std::move(data2)) {}
    bool refresh() override;
    Value value(int ordinal) override;
    bool setValue(int ordinal, const Value& v) override;

private:
    ControlRef data_;
};

class DataControlSongTable : public SongTable {
public:
    // marks: what is known of the flags and the pass under way, kept by the
    // caller between evaluations; without it each call writes the whole
    // pass at once.
    explicit DataControlSongTable(ControlRef mainDB, SelectableMarks* marks = nullptr)
        : data_(std::move(mainDB)), marks_(marks) {}
    bool requestChart() override;
    bool shiftWeeks() override;
    bool markSelectable(const std::vector<QString>& categories, bool charts) override;

private:
    Database database();
    ControlRef data_;
    SelectableMarks* marks_ = nullptr;
};

}  // namespace snv::schedule
