#pragma once
// Workbooks written part by part (QuaZip), for what the libxlsxwriter
// fixture cannot write: the 1904 date system, error values, document type
// declarations, parts that unpack far beyond their size.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <quazip.h>
#include <quazipfile.h>

namespace HandBook {

using Parts = QList<QPair<QString, QByteArray>>;

inline bool writeZip(const QString& path, const Parts& parts)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const auto& [name, data] : parts) {
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(name)) || f.write(data) != data.size())
            return false;
        f.close();
    }
    zip.close();
    return zip.getZipError() == 0;
}

// One sheet "Sheet1" holding sheetData's rows. Style 1 is the built-in
// date format 14, style 2 the custom "dd/mm/yyyy", style 3 a plain number.
// shared: the shared strings part (none when empty); prolog: text put before
// the sheet part's root element.
inline Parts book(const QByteArray& sheetData, bool date1904 = false, const QByteArray& shared = {},
                  const QByteArray& prolog = {})
{
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    Parts p{
        {"_rels/.rels",
         "<?xml version=\"1.0\"?><Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" +
             rel + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"" +
             rel.chopped(1) + "\"><workbookPr date1904=\"" + (date1904 ? "1" : "0") +
             "\"/><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\"?><Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" +
             rel + "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel +
             "styles\" Target=\"styles.xml\"/>" +
             (shared.isEmpty() ? QByteArray()
                               : "<Relationship Id=\"rId3\" Type=\"" + rel +
                                     "sharedStrings\" Target=\"sharedStrings.xml\"/>") +
             "</Relationships>"},
        {"xl/styles.xml",
         "<?xml version=\"1.0\"?><styleSheet><numFmts count=\"1\"><numFmt numFmtId=\"164\" "
         "formatCode=\"dd/mm/yyyy\"/></numFmts><cellXfs count=\"4\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>"
         "<xf numFmtId=\"164\"/><xf numFmtId=\"2\"/></cellXfs></styleSheet>"},
        {"xl/worksheets/sheet1.xml", "<?xml version=\"1.0\"?>" + prolog + "<worksheet><sheetData>" + sheetData +
                                         "</sheetData></worksheet>"},
    };
    if (!shared.isEmpty())
        p.append({"xl/sharedStrings.xml", "<?xml version=\"1.0\"?><sst>" + shared + "</sst>"});
    return p;
}

}  // namespace HandBook
