// A date column of a template's query prints in the program's date format
// whichever way the query brings it to the row: through each arm of a set
// operation as through MAX or MIN, on both engines; a text stays a text.

#include <QFile>

#include <algorithm>
#include <cmath>

#include "VoucherFixture.h"
#include "ui/Dialogs.h"

namespace {

class ReportDates : public VoucherFixture {
protected:
    // The template's detail lines, each "PARTY D", for a query giving the
    // columns party and d.
    QStringList detailLines(const QString& query)
    {
        const QString file = rpt(QStringLiteral("rptPV12.rpx"));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            ADD_FAILURE() << "cannot write " << file.toStdString();
            return {};
        }
        f.write(QStringLiteral("<?xml version=\"1.0\"?>\n<quillet-report version=\"1\">\n"
                               "<page width=\"11906\" height=\"16838\"/>\n<parameters></parameters>\n"
                               "<query>%1</query>\n<section name=\"Detail\" height=\"300\">"
                               "<field name=\"party\" left=\"0\" top=\"0\" width=\"3000\" height=\"255\" column=\"party\"/>"
                               "<field name=\"d\" left=\"3000\" top=\"0\" width=\"4000\" height=\"255\" column=\"d\"/>"
                               "</section>\n</quillet-report>\n")
                    .arg(query.toHtmlEscaped())
                    .toUtf8());
        f.close();
        DialogSeam::clear();
        if (!modReport::openReport(file, QString(), {})) {
            ADD_FAILURE() << DialogSeam::messages().join('|').toStdString();
            return {};
        }
        const QList<PdfWords::Page> pages = printed(*modReport::gCrReport);
        if (pages.size() != 1) {
            ADD_FAILURE() << pages.size() << " pages";
            return {};
        }
        QList<PdfWords::Word> words = pages.first().words;
        std::sort(words.begin(), words.end(), [](const auto& a, const auto& b) {
            return std::abs(a.yMin - b.yMin) > 2 ? a.yMin < b.yMin : a.xMin < b.xMin;
        });
        QStringList lines;
        double top = -100;
        for (const PdfWords::Word& w : words) {
            if (std::abs(w.yMin - top) > 2)
                lines << w.text;
            else
                lines.last() += QLatin1Char(' ') + w.text;
            top = w.yMin;
        }
        return lines;
    }
};

TEST_P(ReportDates, ADateThroughEachArmOfASetOperationPrintsInTheProgramsFormat)
{
    const struct {
        const char* query;
        QStringList lines;
    } cases[] = {
        {"SELECT 'P' AS party, min(cdate) AS d FROM tblPV UNION ALL SELECT 'R', min(cdate) FROM tblRV",
         {"P 15-03-2024", "R 15-03-2024"}},
        {"SELECT 'P' AS party, cdate AS d FROM tblPV UNION SELECT 'R', max(vdate) FROM tblRV ORDER BY 1",
         {"P 15-03-2024", "R 16-03-2024"}},
        // The first arm a set operation of its own.
        {"SELECT 'P' AS party, min(cdate) AS d FROM tblPV UNION ALL SELECT 'Q', max(vdate) FROM tblPV "
         "UNION ALL SELECT 'R', coalesce(cdate, vdate) FROM tblRV",
         {"P 15-03-2024", "Q 16-03-2024", "R 15-03-2024"}},
        // Through a derived table, by its name or bare, and a WITH part.
        {"SELECT u.party, u.d FROM (SELECT 'P' AS party, min(cdate) AS d FROM tblPV) u",
         {"P 15-03-2024"}},
        {"SELECT party, d FROM (SELECT 'P' AS party, min(cdate) AS d FROM tblPV UNION ALL "
         "SELECT 'R', max(vdate) FROM tblRV) u ORDER BY party",
         {"P 15-03-2024", "R 16-03-2024"}},
        {"WITH w AS (SELECT 'P' AS party, max(cdate) AS d FROM tblPV) SELECT x.party, x.d FROM w x",
         {"P 15-03-2024"}},
        // A derived text named as a date column stays the text.
        {"SELECT party, cdate AS d FROM (SELECT 'P' AS party, CAST(cdate AS text) AS cdate FROM tblPV) u",
         {"P 2024-03-15"}},
        // A text shaped like a date stays the text, as the server prints it.
        {"SELECT 'P' AS party, CAST(cdate AS text) AS d FROM tblPV UNION ALL SELECT 'R', CAST(cdate AS text) FROM tblRV",
         {"P 2024-03-15", "R 2024-03-15"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(detailLines(QString::fromLatin1(c.query)), c.lines);
    }
    // The server's grammar names a derived table's columns in a list too.
    if (GetParam() == TestSupport::Engine::PostgreSQL)
        EXPECT_EQ(detailLines(QStringLiteral("SELECT party, d FROM (SELECT 'P', min(cdate) FROM tblPV) u (party, d)")),
                  QStringList{QStringLiteral("P 15-03-2024")});
}

QUILLET_ENGINES(ReportDates);

}  // namespace
