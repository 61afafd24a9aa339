/*
 * Writes a station's starting web files: a complete index page, four page tops and a one-word
 * request file. The tops are fragments that break off inside open elements or, for the request
 * page, inside open server script, so whatever is put after them has to go on from that point.
 * Each file is replaced whole, whatever it held before, and the result is true only if all six
 * were written.
 */
#include "shared/web_templates.h"

#include "platform/itemfile.h"

namespace snv {

namespace {

// A station page's top: the page, a centered table and the heading's open elements.
QStringList pageTop(const QString& title, const QString& heading) {
    // The last line stops right after the heading, with the fonts, the paragraph, the cell, the
    // row, the table and the body still open. Text added next continues the heading, and the code
    // that adds it has to close these elements.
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

// The top of an ASP page: a form that posts T1 to req3.asp, then server script that is opened,
// sets fs and is left open for the script that follows. A POST with a title that is not blank gets
// a real FileSystemObject. Any other call gets a NoRequestFile, whose OpenTextFile returns the
// object itself and whose WriteLine and Close do nothing, so the same calls run without writing. A
// title of three blanks is trimmed to length 0 and takes this second way.
QStringList RequestTopLines() {
    // VBScript finds methods by name at run time, so a further method that the following script
    // calls on fs or its stream must be added to the class too. OpenTextFile has to be called with
    // all four arguments, as a VBScript function has no optional ones.
    return {
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<meta http-equiv='Content-Type' content='text/html; charset=utf-8' />"),
        QStringLiteral("<title>Request a song</title>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body bgcolor='#000000' text='#FFFFFF' link='#FFFF00' vlink='#FFFF00'>"),
        QStringLiteral("<p align='center'><font face='Arial' size='4' color='#FFFF00'>Request a song</font></p>"),
        QStringLiteral("<form method='POST' action='req3.asp'>"),
        QStringLiteral("<p align='center'><font face='Arial' size='2'>Title of the song: </font>"
                       "<input type='text' name='T1' size='40' maxlength='120' /> "
                       "<input type='submit' value='Send the request' /></p>"),
        QStringLiteral("</form>"),
        QStringLiteral("<p align='center'><font face='Arial' size='2'><a href='cstats.htm'>Now playing</a> - "
                       "<a href='sinfo.htm'>Station information</a></font></p>"),
        QStringLiteral("<SCRIPT LANGUAGE='VBScript'>"),
        QStringLiteral("<!--"),
        QStringLiteral("<%"),
        QStringLiteral("Class NoRequestFile"),
        QStringLiteral("    Public Function OpenTextFile(path, mode, create, format)"),
        QStringLiteral("        Set OpenTextFile = Me"),
        QStringLiteral("    End Function"),
        QStringLiteral("    Public Sub WriteLine(text)"),
        QStringLiteral("    End Sub"),
        QStringLiteral("    Public Sub Close()"),
        QStringLiteral("    End Sub"),
        QStringLiteral("End Class"),
        QStringLiteral("Dim fs"),
        QStringLiteral(
            "If Request.ServerVariables(\"REQUEST_METHOD\") = \"POST\" And Len(Trim(Request.Form(\"T1\"))) > 0 "
            "Then"),
        QStringLiteral("    Set fs = Server.CreateObject(\"Scripting.FileSystemObject\")"),
        QStringLiteral("Else"),
        QStringLiteral("    Set fs = New NoRequestFile"),
        QStringLiteral("End If"),
    };
}

bool WriteWebTemplates() {
    // The links are bare file names, so the pages must lie in one folder. RequestTopLines links to
    // cstats.htm and sinfo.htm as well; a rename has to be made in both places.
    const QStringList index{
        QStringLiteral("<html>"),
        QStringLiteral("<head><title>Sonvare Music System Station</title></head>"),
        QStringLiteral("<body>"),
        QStringLiteral("<p align='center'><a href='cstats.htm'>Now playing</a> - <a href='sinfo.htm'>Station "
                       "information</a> - <a href='req3.asp'>Requests</a></p>"),
        QStringLiteral("</body>"),
        QStringLiteral("</html>")};
    // Each result is kept in its own variable, so a failed write does not keep the next files from
    // being tried.
    const bool ok = WriteLines(WebIndexPath(), index, ItemWriter::Mode::Replace, true);
    // Unlike the tops from pageTop, this one has no heading and stops after opening a table row,
    // so what follows has to begin with a cell.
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
    const bool requestTop = WriteLines(RequestTopPath(), RequestTopLines(), ItemWriter::Mode::Replace, true);
    // The write stands first in the chain and is therefore carried out even when an earlier one
    // failed; the kept results only decide the value returned.
    return WriteLines(WebNewReqPath(), {QStringLiteral("None")}, ItemWriter::Mode::Replace, true) && ok && infoTop &&
           headerTop && leftTop && requestTop;
}

}  // namespace snv
