// Judging a candidate and the bookkeeping after a row was taken: category
// counts, block history, status panels, chart countdown, least-played count.
#include "player/selection/selection_engine.h"

#include "platform/datetime.h"
#include "platform/text.h"
#include "player/selection/candidate_filter.h"

namespace snv::selection {

void SelectionEngine::judge(const SongRow& row) {
    const long long recId = row[song::RecID].toInt();
    const FilterOutcome out = Filter_It(row, s_, Now());
    // Restarted counters and the used-up request go to the row at once.
    if (!out.edits.empty() && svc_.songs) svc_.songs->writeFields(recId, out.edits);
    if (out.countRequest) bumpPanel(8);
    if (s_.Sel_Found == 1) {
        // Taken for an open request of a listener or of the page: the filter
        // used one up. A playlist's songs (queued from 1000 on) are none.
        const auto sel = numOf(row[song::Sel]);
        pickedRequest_ = s_.Qry_Mode == kQryRequest && s_.Pl_Mode == 0 && sel && *sel > 0 && *sel < 1000;
        acceptRow(recId);
    }
}

void SelectionEngine::acceptRow(long long recId) {
    const auto row = svc_.songs ? svc_.songs->readRow(recId) : std::nullopt;
    if (row) {
        countCategories(*row);
        if (s_.TwoFor_On) {
            if (data3Source_ != QStringLiteral("BPSort")) {
                // Found outside the block search: a new block starts.
                BP_Artist(*row);
                BP_Title(*row);
                s_.Blk_Cnt = 1;
            } else {
                s_.Blk_Cnt += 1;
                BP_Title(*row);
            }
        }
    }
    bumpPanel(5);
    if (s_.Hot_Dbl == 1) {
        s_.Chart_Cnt = s_.Chart_Every;
        bumpPanel(6);
    } else {
        s_.Chart_Cnt = std::max(s_.Chart_Cnt - 1, 0);
        searchLine(QStringLiteral("Count = ") + Str(s_.Chart_Cnt));
    }
    s_.LP_Cnt += 1;
    Load_AmTemps(recId);
}

void SelectionEngine::countCategories(const SongRow& row) {
    CategoryWeights* w = svc_.weights;
    if (!w || !w->refresh()) return;
    auto fieldText = [&](int ordinal) {
        const Value& v = row[ordinal];
        return v.isNull() ? std::optional<QString>() : std::optional<QString>(v.toText());
    };
    const std::optional<QString> names[] = {fieldText(song::Category), fieldText(song::Type), fieldText(song::Speed)};
    // The first weights row takes no part in the count.
    const int rows = w->rowCount();
    for (int i = 1; i < rows; ++i) {
        const Value type = w->type(i);
        if (type.isNull()) continue;
        const QString name = type.toText();
        bool match = false;
        for (const auto& n : names) match = match || (n && *n == name);
        if (!match) continue;
        const Value count = w->count(i);
        if (count.isNull()) continue;  // an empty count stays empty
        const double n = Val(count.toText());
        if (n == 99) continue;  // no limit: never counted
        w->setCount(i, Str(n + 1));
    }
}

void SelectionEngine::BP_Artist(const SongRow& row) {
    s_.Blk_Cnt = 0;
    for (s_.Blk_Idx = 0; s_.Blk_Idx <= 4; ++s_.Blk_Idx) {
        if (s_.Blk_Idx < 4) s_.Blk_Prev[s_.Blk_Idx] = s_.Blk_Prev[s_.Blk_Idx + 1];
        else s_.Blk_Prev[4] = s_.Blk_Artist;
    }
    const Value& artist = row[song::Artist];
    if (!artist.isNull()) s_.Blk_Artist = Left(artist.toText(), s_.Blk_Chars);
}

void SelectionEngine::BP_Title(const SongRow& row) {
    const Value& title = row[song::Title];
    for (s_.Blk_Idx = 0; s_.Blk_Idx <= 4; ++s_.Blk_Idx) {
        if (s_.Blk_Idx < 4) s_.Blk_Titles[s_.Blk_Idx] = s_.Blk_Titles[s_.Blk_Idx + 1];
        else if (!title.isNull()) s_.Blk_Titles[4] = Left(title.toText(), s_.Blk_Chars);
    }
}

void SelectionEngine::bumpPanel(int panel) {
    const double n = Val(svc_.display->statusPanel(panel));
    svc_.display->setStatusPanel(panel, Str(n + 1));
}

void SelectionEngine::searchLine(const QString& text) { svc_.display->setSearchLine(text); }

}  // namespace snv::selection
