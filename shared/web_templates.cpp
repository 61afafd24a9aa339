#include "shared/web_templates.h"

#include "platform/itemfile.h"

namespace snv {

bool WriteWebTemplates() {
    const QStringList index{
        QStringLiteral("<html>"),
        QStringLiteral("<head><title>Sonvare Music System Station</title></head>"),
        QStringLiteral("<body>"),
        QStringLiteral("<p align='center'><a href='cstats.htm'>Now playing</a> - <a href='sinfo.htm'>Station "
                       "information</a> - <a href='req3.asp'>Requests</a></p>"),
        QStringLiteral("</body>"),
        QStringLiteral("</html>")};
    const bool ok = WriteLines(WebIndexPath(), index, ItemWriter::Mode::Replace, true);
    return WriteLines(WebNewReqPath(), {QStringLiteral("None")}, ItemWriter::Mode::Replace, true) && ok;
}

}  // namespace snv
