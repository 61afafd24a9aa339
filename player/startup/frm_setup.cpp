#include "player/startup/frm_setup.h"

#include "platform/paths.h"
#include "player/startup/net_path.h"

namespace snv {

frmSetup::frmSetup() {
    setCaption(QStringLiteral("Sonvare Music System Setup"));
    Move(0, 0, 9600, 7200);
    datPrimaryRS.setRecordSource(QStringLiteral("select * from [Setup]"));
    Data1.setRecordSource(QStringLiteral("DriveLookup"));
}

void frmSetup::Form_Load() {
    for (DataControl* d : {&datPrimaryRS, &Data1}) {
        d->setDatabaseName(SettingsDatabasePath());
        d->Refresh();
    }
}

}  // namespace snv
