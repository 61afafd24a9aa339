#include "shared/web_templates.h"

#include "platform/itemfile.h"

namespace snv {

namespace {

// A station page's top: the page, a centered table and the heading's open elements.
QStringList pageTop(const QString& title, const QString& heading) {
    return {
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<meta http-equiv='Content-Type' content='text/html; charset=utf-8'>"),
        QStringLiteral("<title>") + title + QStringLiteral("</title>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body bgcolor='#000000' text='#FFFFFF' link='#FFFF00' vlink='#FFFF00'>"),
        QStringLiteral("<div align='center'>"),
        QStringLiteral("<center>"),
        QStringLiteral("<table border='2' width='100%' cellspacing='0' cellpadding='2'>"),
        QStringLiteral("<tr>"),
        QStringLiteral("<td colspan='2'>"),
        QStringLiteral("<p align='center'><em><strong><font size='4' face='Arial' color='#FFFF00'><font>") + heading};
}

}  // namespace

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
    const QStringList left{QStringLiteral("<html>"),
                           QStringLiteral("<head>"),
                           QStringLiteral("<meta http-equiv='Content-Type' content='text/html; charset=utf-8'>"),
                           QStringLiteral("<title>Station</title>"),
                           QStringLiteral("</head>"),
                           QStringLiteral("<body bgcolor='#000080' text='#FFFFFF' link='#FFFF00' vlink='#FFFF00'>"),
                           QStringLiteral("<table border='0' width='100%' cellspacing='0' cellpadding='2'>"),
                           QStringLiteral("<tr>")};
    const bool infoTop = WriteLines(
        InfoTopPath(), pageTop(QStringLiteral("Station Information"), QStringLiteral("Station Information ")),
        ItemWriter::Mode::Replace, true);
    const bool headerTop = WriteLines(HeaderTopPath(),
                                      pageTop(QStringLiteral("Now Playing"), QStringLiteral("Now Playing ")),
                                      ItemWriter::Mode::Replace, true);
    const bool leftTop = WriteLines(LeftTopPath(), left, ItemWriter::Mode::Replace, true);
    return WriteLines(WebNewReqPath(), {QStringLiteral("None")}, ItemWriter::Mode::Replace, true) && ok && infoTop &&
           headerTop && leftTop;
}

}  // namespace snv
