#include "player/settings/snviis_ini.h"

#include <QFileInfo>

#include "platform/itemfile.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace snv {

bool WriteDefaultSnviis() {
    if (QFileInfo::exists(MapPath(SnviisIniPath()))) return true;
    return WriteLines(
        SnviisIniPath(),
        {QStringLiteral("False"), QStringLiteral("False"), QStringLiteral("10"), QStringLiteral("SNVMS Direct"),
         QStringLiteral("Mymail.mbx"), QStringLiteral("None"), QStringLiteral("None"), QStringLiteral("None"),
         QStringLiteral("None"), QStringLiteral("None"), QStringLiteral("0")},
        ItemWriter::Mode::Replace, /*atomic=*/true);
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

}  // namespace snv
