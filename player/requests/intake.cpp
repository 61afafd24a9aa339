#include "player/requests/intake.h"

#include <QFile>
#include <QFileInfo>
#include <optional>
#include <vector>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/file_replace.h"
#include "platform/itemfile.h"
#include "platform/paths.h"
#include "platform/recordset.h"
#include "platform/text.h"
#include "player/state.h"

namespace snv {

namespace {

constexpr int kLimitedItems = 256;  // from this item on the limit of five no longer counts
constexpr int kPerCheck = 5;
constexpr double kDuplicateDays = 15.0 / (24 * 60);

const QString kPrefix = QStringLiteral("Min Left till next update = ");

bool replaceWithLine(const QString& path, const QString& line) {
    return WriteLines(path, {line}, ItemWriter::Mode::Replace, /*atomic=*/true);
}

struct TitleRow {
    long long recId;
    QString title;
    QString artist;
};

}  // namespace

bool IntakeCountdown(Snv1State& st, IntakeView& view) {
    st.Dir_Tick -= 1;
    view.label4 = kPrefix + Str(st.Dir_MinLeft) +
                  (st.Dir_Tick == 6 ? QStringLiteral(":59")
                                    : QLatin1Char(':') + NumText(st.Dir_Tick) + QLatin1Char('0'));
    if (st.Dir_Tick > 0) return false;
    st.Dir_Tick = 7;
    st.Dir_MinLeft -= 1;
    view.label4 = kPrefix + Str(st.Dir_MinLeft);
    return st.Dir_MinLeft <= 0;
}

bool IsRequestItem(const QString& item) {
    return item.size() > 1 && !item.startsWith(QLatin1String("None")) && !item.startsWith(QLatin1String("none"));
}

bool EnsureIntakeTable(Database& db) {
    return db.executeNative(
        QStringLiteral("CREATE TABLE IF NOT EXISTS \"DirIntake\" (\"ID\" INTEGER PRIMARY KEY CHECK (\"ID\" = 1), "
                       "\"Line\" INTEGER NOT NULL DEFAULT 0)"));
}

int IntakeLine(Database& db) {
    if (!EnsureIntakeTable(db)) return -1;
    const std::optional<Value> v = db.scalar(QStringLiteral("SELECT \"Line\" FROM \"DirIntake\" WHERE \"ID\" = 1"));
    return v && !v->isNull() ? static_cast<int>(v->toInt()) : -1;
}

namespace {

bool commitLine(Database& db, int line) {
    return db.executeNative(QStringLiteral("INSERT INTO \"DirIntake\" (\"ID\", \"Line\") VALUES (1, ?1) "
                                           "ON CONFLICT(\"ID\") DO UPDATE SET \"Line\" = excluded.\"Line\""),
                            {Value(line)});
}

}  // namespace

bool raiseIntakeRequest(Database& db, long long recId, Snv1State& st, double now) {
    const std::optional<Value> selV = db.scalar(
        QStringLiteral("SELECT \"Sel\" FROM \"Recordings1\" WHERE \"RecID\" = ?1"), {Value(recId)});
    if (!selV) return false;
    long long sel = selV->toInt();
    bool setAccess = false;
    if (st.Dir_Hot > 0) {
        sel = 50;
        st.Dir_Hot -= 1;
    } else {
        sel += 1;
        setAccess = sel < 2;
    }
    long long extra = 1;
    if (st.Pl_Mode == kPlEditing) {
        if (sel > 1) sel = 1;
        sel += st.Pl_Seq - 1;
        extra += st.Pl_Seq - 1;
        st.Pl_Seq += 1;
    }
    QString sql = QStringLiteral(
        "UPDATE \"Recordings1\" SET \"Sel\" = ?1, \"RTW\" = COALESCE(\"RTW\", 0) + ?2, "
        "\"Request This Month\" = COALESCE(\"Request This Month\", 0) + ?2, "
        "\"Request AllTime\" = COALESCE(\"Request AllTime\", 0) + ?2");
    QList<Value> params{Value(sel), Value(extra), Value(recId)};
    if (setAccess) {
        sql += QStringLiteral(", \"AccessDate\" = ?4");
        params << Value::date(now);
    }
    sql += QStringLiteral(" WHERE \"RecID\" = ?3");
    return db.executeNative(sql, params);
}

void IntakeCheck(Snv1State& st, IntakeView& view, Database& db, const QString& folder, double now,
                 const IntakeHooks& hooks) {
    const auto raise = hooks.raise ? hooks.raise : raiseIntakeRequest;
    const QString snf = folder + QStringLiteral("newreq.snf");
    const QString clr = folder + QStringLiteral("reqclear.snf");
    const QString crlf = QStringLiteral("\r\n");
    std::optional<std::vector<TitleRow>> titles;  // "Title Sort", read at most once
    try {
        if (!EnsureIntakeTable(db)) Fail(db.lastError());
        st.Dir_Line = static_cast<int>(Val(view.label12));
        st.Dir_File = QStringLiteral("c:\\ktrvsnv\\newreq.snf");

        const auto shift = [&] {
            for (int i = 4; i > 0; --i) view.results[i] = view.results[i - 1];
        };
        // The items after the processed number; limited: at most five below item 256.
        const auto processItems = [&](bool limited) {
            ItemReader r(snf);
            if (!r.isOpen()) Fail(QStringLiteral("the request file cannot be read"));
            view.label4 = QStringLiteral("CHECKING DIRECT Request NOW, Standby");
            int n = 0, k = 0;
            QString item;
            while (r.read(item)) {
                ++n;
                if (!IsRequestItem(item) || (limited && k >= kPerCheck) || n <= st.Dir_Line) continue;
                if (n < kLimitedItems) ++k;
                QString req = item.trimmed();
                view.label4 = QStringLiteral("Processing: ") + req;
                if (now - st.Dir_LastTime > kDuplicateDays)
                    for (int i = 1; i <= 5; ++i) st.Dir_Recent[i] = QStringLiteral("None");
                bool duplicate = false;
                for (int i = 1; i <= 5; ++i)
                    if (st.Dir_Recent[i] == req) duplicate = true;
                if (duplicate) {
                    req = QStringLiteral("Duplicate");
                    view.label4 += QStringLiteral("-- DUPLICATE");
                    view.report += crlf + view.label4;
                    view.history << view.label4;
                    if (k > 1) --k;
                }
                const TitleRow* match = nullptr;
                if (!duplicate) {
                    if (!titles) {
                        titles.emplace();
                        Recordset rs;
                        if (!rs.open(db, QStringLiteral("Title Sort"))) Fail(db.lastError());
                        for (; !rs.Eof(); rs.MoveNext())
                            titles->push_back({rs.value(0).toInt(), rs.value(1).toText(), rs.value(2).toText()});
                    }
                    for (const TitleRow& t : *titles)
                        if (!t.title.isEmpty() && t.title.at(0) == req.at(0) && t.title.trimmed() == req) {
                            match = &t;
                            break;
                        }
                }
                const bool hot = match && st.Dir_Hot > 0;
                Transaction tx(db);
                if (match && !raise(db, match->recId, st, now)) Fail(db.lastError());
                if (!commitLine(db, n) || !tx.commit()) Fail(db.lastError());
                st.Dir_Line = n;
                st.Dir_LineSaved = n;
                view.label12 = NumText(n);
                shift();
                if (match) {
                    view.label14 = NumText(static_cast<long long>(Val(view.label14)) + 1);
                    for (int i = 5; i > 1; --i) st.Dir_Recent[i] = st.Dir_Recent[i - 1];
                    st.Dir_Recent[1] = match->title;
                    view.results[0] = match->title + QStringLiteral(" - ") + CDateText(now);
                    if (hot) view.results[0] += QStringLiteral("HOT REQUEST");
                    st.Dir_LastTime = now;
                    view.history << match->artist.trimmed() + QStringLiteral(" - ") + view.results[0];
                } else {
                    view.results[0] = req + QStringLiteral(" - NOT FOUND - ") + CDateText(now);
                    view.report += crlf + view.results[0];
                    view.history << view.results[0];
                }
            }
        };

        // The reset handshake.
        ItemReader w(clr);
        QString word;
        if (w.isOpen()) w.read(word);
        if (word == QLatin1String("clear")) {
            ItemReader r(snf);
            QString first, second;
            const bool loneNone = r.isOpen() && r.read(first) && first == QLatin1String("None") && !r.read(second);
            if (st.Dir_Line > 255 || loneNone) {
                processItems(false);
                if (!replaceWithLine(snf, QStringLiteral("None"))) Fail(QStringLiteral("newreq.snf cannot be written"));
                if (!commitLine(db, 0)) Fail(db.lastError());
                st.Dir_Line = 0;
                view.label12 = QStringLiteral("0");
                if (!QFile::remove(MapPath(clr)) && QFileInfo::exists(MapPath(clr)))
                    Fail(QStringLiteral("reqclear.snf cannot be deleted"));
            }
        }
        processItems(true);
        view.label4 = QStringLiteral("Complete with Upload");
        st.Dir_MinLeft = st.Dir_Interval;
        if (Val(view.label12) > 255 && !replaceWithLine(clr, QStringLiteral("need")))
            Fail(QStringLiteral("reqclear.snf cannot be written"));
        st.Dir_LineSaved = static_cast<int>(Val(view.label12));
        view.saveSettings = true;
    } catch (const std::exception& e) {
        Notice("Request intake", QString::fromUtf8(e.what()));
        view.label4 = QStringLiteral("ERROR: Problem with data file - Correcting next load");
        st.Dir_MinLeft = st.Dir_Interval;
    }
}

}  // namespace snv
