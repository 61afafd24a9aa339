#include "player/settings/bp_ini.h"

#include "platform/errors.h"
#include "platform/itemfile.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "player/state.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace snv {

namespace {

const char* const kDefaults[18] = {"0",    "0", "2",   "5",    "False", "True", "False", "7", "0",
                                   "True", "2", "210", "7950", "11565", "525",  "2",     "3", "15"};

void writeDefaults() {
    ItemWriter w(BpIniPath());
    for (const char* line : kDefaults) w.writeText(QString::fromLatin1(line));
    w.close();
}

}  // namespace

namespace {

// The kind of each line: a number, or a word (True / False).
bool isWordLine(int line) { return line == 5 || line == 6 || line == 7 || line == 10; }

// Whether an item can be taken as its line's value: a number where a number
// belongs (blanks around it allowed), True or False where a word does.
bool readable(int line, const QString& item) {
    const QString t = item.trimmed();
    if (isWordLine(line))
        return t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
               t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0;
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)"));
    return number.match(t).hasMatch();
}

// "1, 2, 11 to 18": line numbers, runs of three or more joined.
QString lineList(const QList<int>& lines) {
    QStringList parts;
    for (qsizetype i = 0; i < lines.size();) {
        qsizetype j = i;
        while (j + 1 < lines.size() && lines[j + 1] == lines[j] + 1) ++j;
        if (j - i >= 2) {
            parts << QStringLiteral("%1 to %2").arg(lines[i]).arg(lines[j]);
        } else {
            for (qsizetype k = i; k <= j; ++k) parts << QString::number(lines[k]);
        }
        i = j + 1;
    }
    return parts.join(QStringLiteral(", "));
}

}  // namespace

void BP_Read() {
    Snv1State& st = state();
    if (!QFileInfo::exists(MapPath(BpIniPath()))) writeDefaults();

    ItemReader r(BpIniPath());
    if (r.isOpen()) {
        // A missing or unreadable item takes the value a new file is written
        // with, never a start value that switches a setting off unseen.
        QStringList items;
        QList<int> filled;
        QString item;
        for (int line = 1; line <= 18; ++line) {
            const bool got = r.read(item);
            if (got && readable(line, item)) {
                items << item;
            } else {
                items << QString::fromLatin1(kDefaults[line - 1]);
                filled << line;
            }
        }
        if (!filled.isEmpty())
            Notice(
                "BP_Read",
                QStringLiteral("djbp.ini was damaged and is repaired: items %1 were missing or unreadable and take the "
                               "values of a new file")
                    .arg(lineList(filled)));
        auto at = [&](int line) { return items[line - 1]; };
        auto whole = [&](int line) { return CInt(Val(at(line))); };
        // The block switches are on only for exactly 1.
        st.TwoFor_On = Val(at(1)) == 1;
        st.TwoFor_Tue = Val(at(2)) == 1;
        st.Blk_Songs = whole(3);
        st.Blk_Chars = whole(4);
        st.Video_On = IsTrueWord(at(5));
        st.Ply7_Mode = true;  // every run starts in the silent change-over mode, whatever line 6 says
        st.CD_Shown = IsTrueWord(at(7));
        st.Ply7_MixIni = whole(8);
        st.Anti_Skip = whole(9);
        st.Mq_Show = IsTrueWord(at(10));
        st.Log_Mode = whole(11);
        st.Win_Left = Val(at(12));
        st.Win_Height = static_cast<double>(CLng(Val(at(13))));
        st.Win_Width = Val(at(14));
        st.Win_Top = Val(at(15));
        st.Win_State = whole(16);
        st.Snip_Max = whole(17);
        st.LP_Every = whole(18);
    }
    st.Ply7_Mix = st.Ply7_MixIni;
}

void BP_Ini() {
    const Snv1State& st = state();
    ItemWriter w(BpIniPath(), ItemWriter::Mode::Replace, /*atomic=*/true);
    if (!w.isOpen()) return;
    w.writeText(st.TwoFor_On ? QStringLiteral("1") : QStringLiteral("0"));
    w.writeText(st.TwoFor_Tue ? QStringLiteral("1") : QStringLiteral("0"));
    w.writeNumber(st.Blk_Songs);
    w.writeNumber(st.Blk_Chars);
    w.writeBool(st.Video_On);
    w.writeBool(st.Ply7_Mode);
    w.writeBool(st.CD_Shown);
    w.writeNumber(st.Ply7_MixIni);
    w.writeNumber(st.Anti_Skip);
    w.writeBool(st.Mq_Show);
    w.writeNumber(st.Log_Mode);
    w.writeNumber(st.Win_Left);
    w.writeNumber(st.Win_Height);
    w.writeNumber(st.Win_Width);
    w.writeNumber(st.Win_Top);
    w.writeNumber(st.Win_State);
    w.writeNumber(st.Snip_Max);
    w.writeNumber(st.LP_Every);
    w.close();
}

}  // namespace snv
