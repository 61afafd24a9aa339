/*
 * Creates the request intake's item file, switches the intake on in it, and reads back the few
 * items needed outside the intake window. The writers put out the full list of lines in one atomic
 * replacement. The readers open the file anew at each call and turn missing items into false or 0.
 */
#include "player/settings/snviis_ini.h"

#include <QFileInfo>
#include <QStringList>

#include "platform/itemfile.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace snv {

namespace {

QStringList defaultLines() {
    return {QStringLiteral("False"),        QStringLiteral("False"),      QStringLiteral("10"),
            QStringLiteral("SNVMS Direct"), QStringLiteral("Mymail.mbx"), QStringLiteral("None"),
            QStringLiteral("None"),         QStringLiteral("None"),       QStringLiteral("None"),
            QStringLiteral("None"),         QStringLiteral("0")};
}

}  // namespace

bool WriteDefaultSnviis() {
    if (QFileInfo::exists(MapPath(SnviisIniPath()))) return true;
    return WriteLines(SnviisIniPath(), defaultLines(), ItemWriter::Mode::Replace, /*atomic=*/true);
}

bool WriteSnviisIntakeOn() {
    bool read = false;
    QStringList lines;
    if (QFileInfo::exists(MapPath(SnviisIniPath()))) {
        lines = ReadLines(SnviisIniPath(), &read);
        // An existing file that cannot be read must stop the work here, or its other items would
        // be replaced by defaults.
        if (!read) return false;
    }
    const QStringList defaults = defaultLines();
    // Fills up from the first missing position: a file of 3 lines gains items 4 to 11, while one
    // of 13 keeps all of its lines. This also guarantees that lines[0] and lines[1] exist.
    for (qsizetype i = lines.size(); i < defaults.size(); ++i) lines << defaults[i];
    lines[0] = QStringLiteral("True");
    lines[1] = QStringLiteral("True");
    return WriteLines(SnviisIniPath(), lines, ItemWriter::Mode::Replace, /*atomic=*/true);
}

IntakeStartFlags ReadIntakeStartFlags() {
    IntakeStartFlags flags;
    ItemReader r(SnviisIniPath());
    QString item;
    if (!r.isOpen() || !r.read(item)) return flags;
    flags.Dir_On = ParseBool(item);
    if (r.read(item)) flags.Dir_AutoLoad = ParseBool(item);
    return flags;
}

int ReadSnviisSavedLine() {
    QString items[12];
    // A new install's file has 11 lines, so it gives 0 here.
    if (ReadItems(SnviisIniPath(), items) < 12) return 0;
    return CInt(Val(items[11]));
}

}  // namespace snv
