#pragma once
// A temporary install folder: SNV_HOME points at a new empty folder for the
// life of the object; afterwards the folder is removed and SNV_HOME is put
// back as it was.

#include <QString>
#include <QTemporaryDir>

#include "tests/support/env_guard.h"

namespace snv {

class TempHome {
public:
    TempHome() : env_("SNV_HOME", dir_.path().toUtf8()) {}

    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;  // made before the variable is set, removed after it is restored
    EnvGuard env_;
};

}  // namespace snv
