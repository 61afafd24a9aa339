// The web list of the jukebox page (wiz_it, Web_List).
#include "player/requests/web_list.h"

#include <QFileInfo>

#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/file_replace.h"
#include "platform/itemfile.h"
#include "platform/paths.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "player/library/song_table.h"
#include "player/requests/request.h"

namespace snv {

namespace requests {

namespace {

Value at(const std::vector<Value>& row, int column) {
    return static_cast<size_t>(column) < row.size() ? row[static_cast<size_t>(column)] : Value();
}

double number(const std::vector<Value>& row, int column) { return at(row, column).toDouble(); }

}  // namespace

QString WebListHeader() { return QStringLiteral("Top40:INT,Position:INT,Symbol,FullName,Period,Group"); }

QString WebChartCode(const std::vector<Value>& row) {
    double code = 0;
    const double c40 = number(row, song::C40);
    const double d40 = number(row, song::D40);
    const double t40 = number(row, song::T40);
    if (c40 > 0 && c40 < 50) code = 1000 + c40;
    if (d40 > 0 && d40 < 50) code = 2000 + d40;
    if (t40 > 0 && t40 < 201) code = t40;
    return NumText(code);
}

QString WebChartPosition(const std::vector<Value>& row) {
    const double am40 = number(row, song::AM40);
    return am40 > 0 ? NumText(am40) : QStringLiteral("0");
}

QString WebCategories(const std::vector<Value>& row, double now) {
    // A category column holding no text (the song table's default is an
    // empty text) counts as absent, as a null one does.
    const auto given = [&](int column) {
        const Value v = at(row, column);
        return !v.isNull() && !RTrim(v.toText()).isEmpty();
    };
    const QString type = at(row, song::Type).toText();
    const Value created = at(row, song::CreationDate);
    const bool isNew = !created.isNull() && now - created.toDouble() < kNewSongDays;

    QString first = QStringLiteral("Misc");
    QString out;
    if (!given(song::Category)) {
        out = isNew ? QStringLiteral("NEW") : first;
    } else {
        first = RTrim(at(row, song::Category).toText());
        out = isNew ? QStringLiteral("NEW-") + first : first;
    }
    if (given(song::Type) && type != first) out += QLatin1Char('-') + RTrim(type);
    if (given(song::Speed)) {
        const QString third = RTrim(at(row, song::Speed).toText());
        if (third != first && (!given(song::Type) || third != type)) out += QLatin1Char('-') + third;
    }
    return out;
}

QString WebListLine(const std::vector<Value>& row, double now) {
    return QStringList{WebChartCode(row),
                       WebChartPosition(row),
                       ItemText(RTrim(at(row, song::Title).toText())),
                       ItemText(RTrim(at(row, song::Artist).toText())),
                       ItemText(WebCategories(row, now)),
                       QStringLiteral("FALSE")}
        .join(QLatin1Char(','));
}

}  // namespace requests

namespace {

constexpr const char* kAborted = "AutoWeb Update Aborted";

}  // namespace

void Request::wiz_it() {
    Snv1State& st = state();
    // The nightly job runs it with Daily_Job 0 and is told nothing; the
    // playlist phases (above 1) never show a box either.
    const bool byHand = st.Daily_Job == 1;
    const auto tell = [byHand](const QString& text) {
        if (byHand) {
            MsgBox(text, vbOKOnly);
        } else {
            Notice("Request: web list", text);
        }
    };
    Command13.setVisible(false);
    Screen::SetBusy(true);

    if (!QFileInfo(MapPath(requests::StatusHeaderPath())).isFile()) {
        Screen::SetBusy(false);
        Label16.setCaption(QString::fromLatin1(kAborted));
        Command13.setVisible(true);
        tell(QStringLiteral("You must run the station manager while connected to the internet first"));
        return;
    }

    // The list goes to a temporary file that replaces the old list only when
    // complete: the station manager uploads the list as soon as it sees it,
    // and a failed run leaves the previous list whole.
    ItemWriter list(requests::WebListPath(), ItemWriter::Mode::Replace, true);
    webList_ = &list;
    webTitlesDone_ = false;
    const bool built = Skip("Request: web list", [&] {
        QString error;
        if (!copyReplacing(MapPath(requests::StatusHeaderPath()), MapPath(requests::StatusPagePath()), &error))
            Fail(QStringLiteral("web\\cstats.htm: ") + error);
        Screen::SetBusy(false);
        if (!list.isOpen()) Fail(QStringLiteral("web\\djstat.txt cannot be written"));
        list.writeText(requests::WebListHeader());
        // The requested and the charted list are written only when they fall
        // back to the title list; the title list goes in once.
        quietSorts_ = !byHand;
        for (int sort : {3, 7, 0}) {
            BtnSrt_Click(sort);
            Web_List();
        }
        quietSorts_ = false;
        if (!list.close()) Fail(QStringLiteral("web\\djstat.txt cannot be written"));
    });
    webList_ = nullptr;
    quietSorts_ = false;
    st.List_Busy = 0;
    Screen::SetBusy(false);
    if (!built) {
        Label16.setCaption(QString::fromLatin1(kAborted));
        Command13.setVisible(true);
        tell(
            QStringLiteral("There is a template file problem, Please check C:\\ktrvsnv\\web\\djstat.txt - The next "
                           "song in title order in your database may have a problem."));
        return;
    }
    if (byHand)
        MsgBox(QStringLiteral("Your Web Page list has Been Created! Sonvare Music System Station Manager will "
                              "automatically update in a few minutes"),
               vbOKOnly);
    Command13.setVisible(true);
}

void Request::Web_List() {
    Snv1State& st = state();
    if (datPrimaryRS.RecordSource().toLower() != QLatin1String("title sort")) return;
    if (webTitlesDone_ || !webList_) return;
    webTitlesDone_ = true;
    st.List_Busy = 1;
    Screen::SetBusy(true);
    const Recordset& rs = datPrimaryRS.Recordset();
    const requests::PageFilters shown = filters();
    const double now = Now();
    st.Pg_Cur = 0;
    // Each row is read once, in one pass of the list's query: the filters
    // and the line share it, and only their fields are read.
    OrderedRows ordered(rs, {song::Source, song::Speed, song::Title, song::Artist, song::Category, song::Type,
                             song::CreationDate, song::T40, song::C40, song::D40, song::AM40});
    const requests::RowReader rowAt = [&ordered](long long position) -> const std::vector<Value>& {
        return ordered.rowAt(position);
    };
    // One pass per listed song; the second one marks the page start.
    for (long long pass = 0; pass <= st.Pg_Total; ++pass) {
        st.Pg_Cur = requests::skipHidden(rowAt, st.Pg_Cur, st.Pg_Total, shown);
        if (pass == 1) st.Pg_Start = st.Pg_Cur;
        if (st.Pg_Cur > st.Pg_Total) break;
        const std::vector<Value>& row = rowAt(st.Pg_Cur);
        if (row.empty()) Fail(QStringLiteral("row %1 of the title list cannot be read").arg(st.Pg_Cur));
        webList_->writeText(requests::WebListLine(row, now));
        ++st.Pg_Cur;
    }
    Screen::SetBusy(false);
    st.List_Busy = 0;
    st.Pg_Slot = 1;
    st.Pg_Cur = 1;
}

}  // namespace snv
