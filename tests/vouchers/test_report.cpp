// Voucher report templates: the shipped samples filled and printed, the
// parameters by position and by name, the refusals, and the logo rules.

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QProgressDialog>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <functional>
#include <iostream>
#include <limits>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include "LargeValues.h"
#include "TemplateTexts.h"
#include "ProcessMemory.h"
#include "Relay.h"
#include "ReportFixture.h"
#include "data/DbFailure.h"
#include "data/ReportRole.h"
#include "data/SchemaSetup.h"
#include "kit/Forms.h"
#include "reportguard/reading/ReadingExchange.h"
#include "reportguard/ReportLimits.h"
#include "reportguard/plan/ReportPlan.h"
#include "reportread/ReaderHost.h"
#include "vouchers/ReadingWait.h"
#include "vouchers/modReport.h"
#include "reportguard/plan/ReportPlanJudge.h"
#include "reportguard/reading/ReportSqlite.h"
#include "reportguard/judge/ReportTree.h"
#include "ui/Dialogs.h"

using namespace ReportFixture;
using LargeValues::doubled;
using LargeValues::wide;
using Reports::Reason;
using Reports::Report;

namespace {

// What a refusal by the server's rights says, its server text aside.
QString deniedText() { return Reports::refusalText({Reason::Denied, {}, {}}); }

const Reports::Control& ctl(Report& r, const char* section, const char* name)
{
    static Reports::Control none;
    const Reports::Control* c = r.control(QString::fromLatin1(section), QString::fromLatin1(name));
    EXPECT_TRUE(c) << name;
    return c ? *c : none;
}

double leftPt(Report& r, const Reports::Control& c) { return (r.margins().left() + c.rect.left()) / 20.0; }
double rightPt(Report& r, const Reports::Control& c) { return (r.margins().left() + c.rect.right() + 1) / 20.0; }

TEST_P(ReportTest, EverySampleShowsTheVoucherAndItsBillLinesAtTheTemplatesPlaces)
{
    for (const Sample& c : samples()) {
        SCOPED_TRACE(c.file.toStdString());
        ASSERT_TRUE(modReport::openReport(c.file, QString(), c.values)) << DialogSeam::messages().join("|").toStdString();
        Report& r = *modReport::gCrReport;
        const QList<PdfWords::Page> pages = printed(r);
        ASSERT_EQ(pages.size(), 1);
        const PdfWords::Page& p = pages.first();
        EXPECT_NEAR(p.width, r.pageSize().width() / 20.0, 0.5);

        const PdfWords::Word* no = p.find(QStringLiteral("00012"));
        const PdfWords::Word* payee = p.find(QStringLiteral("ALPHA"));
        ASSERT_TRUE(no && payee) << p.texts().join(' ').toStdString();
        EXPECT_NEAR(no->xMin, leftPt(r, ctl(r, "PageHeader", "vno")), 0.5);
        EXPECT_NEAR(payee->xMin, leftPt(r, ctl(r, "PageHeader", "party")), 0.5);
        EXPECT_NEAR(payee->yMin - no->yMin,
                    (ctl(r, "PageHeader", "party").rect.top() - ctl(r, "PageHeader", "vno").rect.top()) / 20.0, 0.5);

        const int band = r.sections().at(1).height;
        for (int i = 1; i <= 3; ++i) {
            const PdfWords::Word* bill = p.find(QStringLiteral("B%1").arg(i));
            const PdfWords::Word* item = p.find(QStringLiteral("ITEM%1").arg(i));
            const PdfWords::Word* amount = p.find(QStringLiteral("%1.25").arg(100 * i));
            ASSERT_TRUE(bill && item && amount) << i;
            EXPECT_NEAR(bill->xMin, leftPt(r, ctl(r, "Detail", "billno")), 0.5);
            EXPECT_NEAR(item->xMin, leftPt(r, ctl(r, "Detail", "billdescr")), 0.5);
            EXPECT_NEAR(amount->xMax, rightPt(r, ctl(r, "Detail", "amount")), 1.0);
            EXPECT_NEAR(item->yMin - bill->yMin, 0.0, 0.5);
            const PdfWords::Word* above = i > 1 ? p.find(QStringLiteral("B%1").arg(i - 1)) : nullptr;
            if (above)
                EXPECT_NEAR(bill->yMin - above->yMin, band / 20.0, 0.5);
        }
        // The footer once, under the last line.
        const PdfWords::Word* amt = p.find(QStringLiteral("1,234.50"));
        const PdfWords::Word* last = p.find(QStringLiteral("B3"));
        ASSERT_TRUE(amt && last);
        EXPECT_GT(amt->yMin, last->yMin);
    }
}

// A voucher of a three-decimal account (12.345 as its amount and on its
// first bill line) through every shipped template: both figures print
// whole, at their fields' right edges; a two-decimal account's report shows
// the same fields at two.
TEST_P(ReportTest, EverySampleShowsTheAmountsAtTheAccountsDecimals)
{
    for (const char* t : {"PV", "RV"}) {
        const QString v = QString::fromLatin1(t);
        ASSERT_TRUE(Db::exec(Db::main(), QStringLiteral("UPDATE tbl%1 SET amt = ? WHERE chkAutokey = ?").arg(v),
                             {QStringLiteral("12.345"), kCheque}));
        ASSERT_TRUE(Db::exec(Db::main(),
                             QStringLiteral("UPDATE tbl%1Det SET amount = ? WHERE %2auto = ? AND billno = 'B1'")
                                 .arg(v, v.toLower()),
                             {12.345, kCheque}));
    }
    for (const Sample& c : samples()) {
        for (const auto& [decimals, shown] : {std::pair{3, "12.345"}, std::pair{2, "12.35"}}) {
            SCOPED_TRACE(c.file.toStdString() + " at " + std::to_string(decimals));
            ASSERT_TRUE(modReport::openReport(c.file, QString(), c.values, decimals))
                << DialogSeam::messages().join("|").toStdString();
            Report& r = *modReport::gCrReport;
            const QList<PdfWords::Page> pages = printed(r);
            ASSERT_EQ(pages.size(), 1);
            QList<PdfWords::Word> figures;
            for (const PdfWords::Word& w : pages.first().words)
                if (w.text.startsWith(QStringLiteral("12.")))
                    figures << w;
            ASSERT_EQ(figures.size(), 2) << pages.first().texts().join(' ').toStdString();
            const PdfWords::Word* bill = pages.first().find(QStringLiteral("B1"));
            ASSERT_TRUE(bill);
            // The bill line first, then the footer's amount under the lines.
            std::sort(figures.begin(), figures.end(),
                      [](const PdfWords::Word& a, const PdfWords::Word& b) { return a.yMin < b.yMin; });
            for (const PdfWords::Word& w : figures)
                EXPECT_EQ(w.text, QString::fromLatin1(shown));
            EXPECT_NEAR(figures[0].yMin, bill->yMin, 1.0);
            EXPECT_NEAR(figures[0].xMax, rightPt(r, ctl(r, "Detail", "amount")), 1.0);
            const PdfWords::Word* last = pages.first().find(QStringLiteral("B3"));
            ASSERT_TRUE(last);
            EXPECT_GT(figures[1].yMin, last->yMin);
            EXPECT_NEAR(figures[1].xMax, rightPt(r, ctl(r, "ReportFooter", "amt")), 1.0);
        }
    }
}

// A template of one's own asks for the account's decimals with "{account}"
// after the point; a pattern with its decimals written out keeps them.
TEST_P(ReportTest, APatternFollowsTheAccountsDecimalsOnlyWhereItAsks)
{
    ASSERT_TRUE(Db::exec(Db::main(), QStringLiteral("UPDATE tblPV SET amt = ? WHERE chkAutokey = ?"),
                         {QStringLiteral("1234.5"), kCheque}));
    const QString file = rpt(QStringLiteral("rptPV12.rpx"));
    auto field = [](const char* name, int left, const char* format) {
        return QStringLiteral("<field name=\"%1\" left=\"%2\" top=\"0\" width=\"1800\" height=\"255\" "
                              "column=\"amt\" format=\"%3\"/>")
            .arg(QString::fromLatin1(name))
            .arg(left)
            .arg(QString::fromLatin1(format));
    };
    writeFile(file, smallTemplate({}, QStringLiteral("SELECT party, amt FROM tblPV WHERE chkAutokey = 5"),
                                  field("plain", 0, "0.{account}") + field("grouped", 2000, "#,##0.{account}") +
                                      field("fixed", 4000, "#,##0.00") + field("whole", 6000, "0")));
    for (const auto& [decimals, expected] :
         {std::pair{3, QStringList{"1234.500", "1,234.500", "1,234.50", "1235"}},
          std::pair{2, QStringList{"1234.50", "1,234.50", "1,234.50", "1235"}}}) {
        SCOPED_TRACE(decimals);
        ASSERT_TRUE(modReport::openReport(file, QString(), {}, decimals))
            << DialogSeam::messages().join("|").toStdString();
        Report& r = *modReport::gCrReport;
        QStringList shown;
        for (const char* n : {"plain", "grouped", "fixed", "whole"})
            shown << r.textOf(ctl(r, "ReportFooter", n), 0);
        EXPECT_EQ(shown, expected);
    }
}

// A field's pattern the program cannot write would print its field empty
// without a word: the template is refused when it loads, naming the field.
// "{account}" stands for the decimals wherever it is written, and what it
// then makes is judged.
TEST_P(ReportTest, AFieldPatternTheProgramCannotWriteIsRefusedWhenTheTemplateLoads)
{
    const QString file = rpt(QStringLiteral("rptPV12.rpx"));
    const auto withFormat = [&](const QString& format) {
        writeFile(file, smallTemplate({}, QStringLiteral("SELECT party, amt FROM tblPV"),
                                      QStringLiteral("<field name=\"total\" left=\"0\" top=\"0\" width=\"1800\" "
                                                     "height=\"255\" column=\"amt\" format=\"%1\"/>")
                                          .arg(format.toHtmlEscaped())));
    };
    for (const char* format : {"#,##0.{account} CR", "0.{account}%", "#,##0.{acount}", "0.##", "0.00 CR", "+0.00"}) {
        SCOPED_TRACE(format);
        withFormat(QString::fromLatin1(format));
        Report r;
        QString error;
        EXPECT_FALSE(r.load(file, &error));
        DialogSeam::clear();
        EXPECT_FALSE(modReport::openReport(file, QString(), {}));
        EXPECT_EQ(DialogSeam::messages().join(u'|').toStdString(),
                  QStringLiteral("The report %1 cannot be shown:\nthe field \"total\" has the format \"%2\", which is "
                                 "not a pattern the program writes.")
                      .arg(QDir::toNativeSeparators(file), QString::fromLatin1(format))
                      .toStdString());
    }
    for (const char* format : {"0.{account}", "#,##0.{account}", "#,##0.00", "00000", "0", "d MMMM yyyy"}) {
        SCOPED_TRACE(format);
        withFormat(QString::fromLatin1(format));
        Report r;
        QString error;
        EXPECT_TRUE(r.load(file, &error)) << error.toStdString();
    }
}

TEST_P(ReportTest, WordsSetFromCodePrintAtTheirPlaceAndFortyLinesRepeatTheHeader)
{
    addVoucher(6, QStringLiteral("00013"), QStringLiteral("GAMMA"), 40);
    auto r = modReport::loadTemplate(rpt(QStringLiteral("rptPV1.rpx")));
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->setParameter(QStringLiteral("chkAuto"), QStringLiteral("6")));
    ASSERT_TRUE(r->setText(QStringLiteral("ReportFooter"), QStringLiteral("words"), QStringLiteral("SIXTY FOUR ***")));
    ASSERT_TRUE(modReport::runTemplate(*r));
    EXPECT_EQ(r->rowCount(), 40);
    const QList<PdfWords::Page> pages = printed(*r);
    ASSERT_EQ(pages.size(), 2);
    for (const PdfWords::Page& p : pages) {
        EXPECT_TRUE(p.find(QStringLiteral("00013"))) << "the header on every page";
        EXPECT_TRUE(p.find(QStringLiteral("GAMMA")));
    }
    EXPECT_TRUE(pages[0].find(QStringLiteral("B1")));
    EXPECT_TRUE(pages[1].find(QStringLiteral("B40")));
    EXPECT_FALSE(pages[0].find(QStringLiteral("Prepared"))) << "the footer comes once, at the end";
    EXPECT_EQ(pages[1].texts().count(QStringLiteral("Prepared")), 1);
    const PdfWords::Word* words = pages[1].find(QStringLiteral("SIXTY"));
    ASSERT_TRUE(words);
    EXPECT_NEAR(words->xMin, leftPt(*r, ctl(*r, "ReportFooter", "words")), 0.5);
    const PdfWords::Word* amt = pages[1].find(QStringLiteral("1,234.50"));
    EXPECT_NEAR(words->yMin - amt->yMin,
                (ctl(*r, "ReportFooter", "words").rect.top() - ctl(*r, "ReportFooter", "amt").rect.top()) / 20.0, 1.0);
}

TEST_P(ReportTest, ValuesGoToParametersByPosition)
{
    addVoucher(7, QStringLiteral("00014"), QStringLiteral("BETA CO"), 2);
    const QString query = QStringLiteral("SELECT party FROM tblPV WHERE chkAutokey = :a");
    const QString file = rpt(QStringLiteral("rptPV1.rpx"));
    auto param = [](const char* name, const char* takes = "value", const char* def = "") {
        return QStringLiteral("<parameter name=\"%1\" type=\"integer\" takes=\"%2\" default=\"%3\"/>")
            .arg(QString::fromLatin1(name), QString::fromLatin1(takes), QString::fromLatin1(def));
    };
    // Three value-taking parameters and two values: refused, nothing kept.
    writeFile(file, smallTemplate(param("a") + param("b") + param("c"), query));
    DialogSeam::clear();
    EXPECT_FALSE(modReport::openReport(file, QString(), {7, 1}));
    EXPECT_FALSE(modReport::gCrReport);
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_TRUE(DialogSeam::messages().first().contains(QStringLiteral("rptPV1.rpx")));

    // Extra values are left over.
    ASSERT_TRUE(modReport::openReport(file, QString(), {7, 1, 2, 3, 4}));
    EXPECT_EQ(modReport::gCrReport->parameters().at(2).value.toInt(), 2);

    // A parameter that keeps its default lets the second value pass; the
    // third value still reaches the third parameter.
    writeFile(file, smallTemplate(param("a") + param("b", "default", "99") + param("c"), query));
    ASSERT_TRUE(modReport::openReport(file, QString(), {7, 1, 3}));
    const auto& ps = modReport::gCrReport->parameters();
    EXPECT_EQ(ps.at(0).value.toInt(), 7);
    EXPECT_EQ(ps.at(1).value.toInt(), 99);
    EXPECT_EQ(ps.at(2).value.toInt(), 3);
    // chkAuto-like selection: that voucher's rows only.
    EXPECT_EQ(modReport::gCrReport->rowCount(), 1);
    EXPECT_EQ(modReport::gCrReport->textOf(*modReport::gCrReport->control("Detail", "party"), 0),
              QStringLiteral("BETA CO"));

    // A value that does not suit its type is refused.
    EXPECT_FALSE(modReport::openReport(file, QString(), {QStringLiteral("7 or 1=1"), 1, 3}));
    EXPECT_FALSE(modReport::gCrReport);
}

TEST_P(ReportTest, ChkAutoPicksThatVoucherOnly)
{
    addVoucher(7, QStringLiteral("00014"), QStringLiteral("BETA CO"), 2);
    auto r = modReport::loadTemplate(rpt(QStringLiteral("rptPV1.rpx")));
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->setParameter(QStringLiteral("chkAuto"), 7));
    ASSERT_TRUE(modReport::runTemplate(*r));
    const QStringList words = printed(*r).first().texts();
    EXPECT_TRUE(words.contains(QStringLiteral("BETA")));
    EXPECT_FALSE(words.contains(QStringLiteral("ALPHA")));
    EXPECT_TRUE(words.contains(QStringLiteral("B2")));
    EXPECT_FALSE(words.contains(QStringLiteral("B3")));
    EXPECT_FALSE(r->setParameter(QStringLiteral("nosuch"), 1));
}

TEST_P(ReportTest, ForeignBrokenOrMissingTemplatesAreRefusedWithTheFilesName)
{
    const QString file = rpt(QStringLiteral("rptPV12.rpx"));
    struct Case {
        const char* what;
        QByteArray bytes;  // empty: no file
    };
    QByteArray binary(4096, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 37) & 0xff);
    const QList<Case> cases = {
        {"missing", {}},
        {"binary", binary},
        {"another engine's layout", "<?xml version=\"1.0\"?><ActiveReportsLayout Version=\"2\"/>"},
        {"too large", QByteArray(Reports::kMaxTemplateBytes + 1, ' ')},
        {"broken xml", "<quillet-report version=\"1\"><section name=\"Detail\">"},
        {"picture outside its folder",
         smallTemplate({}, QStringLiteral("SELECT party FROM tblPV"),
                       QStringLiteral("<picture name=\"Image1\" file=\"../logo.png\"/>"))},
        {"second statement", smallTemplate({}, QStringLiteral("SELECT party FROM tblPV; DELETE FROM tblPV"))},
        {"update", smallTemplate({}, QStringLiteral("UPDATE tblPV SET party = 'X'"))},
        {"comment", smallTemplate({}, QStringLiteral("SELECT party FROM tblPV -- x"))},
        {"unknown column", smallTemplate({}, QStringLiteral("SELECT nosuch FROM tblPV"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(file);
        if (!c.bytes.isEmpty())
            writeFile(file, c.bytes);
        DialogSeam::clear();
        EXPECT_FALSE(modReport::openReport(file, QString(), {kCheque}));
        EXPECT_FALSE(modReport::gCrReport);
        ASSERT_EQ(DialogSeam::messages().size(), 1);
        EXPECT_TRUE(DialogSeam::messages().first().contains(QDir::toNativeSeparators(file)))
            << DialogSeam::messages().first().toStdString();
    }
    // A selection formula is refused too, even on a good template.
    DialogSeam::clear();
    EXPECT_FALSE(modReport::openReport(rpt(QStringLiteral("rptPV1.rpx")), QStringLiteral(" {x} = 1 "), {kCheque}));
    EXPECT_EQ(DialogSeam::messages().size(), 1);
    // Nothing was written meanwhile.
    EXPECT_EQ(Db::scalar(Db::main(), QStringLiteral("SELECT count(*) FROM tblPV WHERE party = ?"),
                         {QStringLiteral("ALPHA TRADING")})
                  .toInt(),
              1);
}

TEST_P(ReportTest, TheReportConnectionRefusesWrites)
{
    QSqlDatabase report = QSqlDatabase::database(Db::kReport);
    ASSERT_TRUE(report.isOpen());
    QSqlQuery q(report);
    EXPECT_FALSE(q.exec(QStringLiteral("DELETE FROM tblPV")));
    EXPECT_FALSE(q.exec(QStringLiteral("UPDATE tblPV SET party = 'X'")));
    EXPECT_EQ(Db::scalar(Db::main(), QStringLiteral("SELECT count(*) FROM tblPV")).toInt(), 1);
}

TEST(ReportQuery, OneSelectWithNamedPlaceholders)
{
    struct Case {
        const char* sql;
        bool ok;
        const char* positional;
        QStringList names;
    };
    const QList<Case> cases = {
        {"SELECT a FROM t WHERE k = :key AND j = :key", true, "SELECT a FROM t WHERE k = ? AND j = ?", {"key", "key"}},
        {"  select a::text, ':no' FROM t;  ", true, "select a::text, ':no' FROM t", {}},
        {"SELECT 1; SELECT 2", false, "", {}},
        {"SELECTED", false, "", {}},
        {"SELECT a FROM t WHERE k = ?", false, "", {}},
        {"SELECT 'unclosed FROM t", false, "", {}},
        {"SELECT a /* x */ FROM t", false, "", {}},
        {"SELECT E'\\'' ; DELETE FROM t; SELECT ''", false, "", {}},
        {"SELECT $$;$$ FROM t", false, "", {}},
        // Names quoted SQLite's other ways hide nothing: a second statement
        // behind a quote inside them is still seen.
        {"SELECT [x'] FROM tblPV; DELETE FROM tblPV; SELECT ['] FROM tblPV", false, "", {}},
        {"SELECT `x'` FROM tblPV; DELETE FROM tblPV; SELECT `'` FROM tblPV", false, "", {}},
        {"SELECT [party], `amt` FROM tblPV", true, "SELECT [party], `amt` FROM tblPV", {}},
        // Only functions that change nothing, however they are named.
        {"SELECT set_config('default_transaction_read_only', 'off', false)", false, "", {}},
        {"SELECT CASE WHEN current_setting('transaction_read_only') = 'off' THEN setval('s', 1) END", false, "", {}},
        {"SELECT lo_from_bytea(0, 'x')", false, "", {}},
        {"SELECT pg_terminate_backend(pid) FROM pg_stat_activity", false, "", {}},
        {"SELECT pg_sleep (60)", false, "", {}},
        {"SELECT pg_catalog.set_config('a.b', 'c', false)", false, "", {}},
        {"SELECT \"set_config\"('a.b', 'c', false)", false, "", {}},
        {"SELECT * FROM generate_series(1, 10)", false, "", {}},
        {"SELECT count(*), coalesce(sum(amt), 0), CAST(amt AS numeric(12,3)), party::varchar(20) FROM tblPV v "
         "WHERE v.cno IN (SELECT cno FROM tblPV) AND NOT EXISTS (SELECT 1 FROM t) GROUP BY party, amt",
         true, nullptr, {}},
        // No recursion, however deep it stands.
        {"SELECT n FROM (WITH RECURSIVE t(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM t) SELECT n FROM t) x", false,
         "", {}},
        {"SELECT 1 WHERE EXISTS (with\n  Recursive t(n) AS (SELECT 1) SELECT n FROM t)", false, "", {}},
        {"WITH t(n) AS (SELECT 1) SELECT n FROM t", true, nullptr, {}},
        {"SELECT trim(BOTH ' ' FROM p.party) FROM tblPartyName p", true, nullptr, {}},
        {"SELECT n FROM (WITH t(n) AS (SELECT 1) SELECT n FROM t) x", true, nullptr, {}},
        // A derived table's column list, named with or without AS, and a
        // WITH part not to be kept: no calls.
        {"SELECT d FROM (SELECT min(cdate) FROM tblPV) u (d)", true, nullptr, {}},
        {"SELECT d FROM (SELECT min(cdate) FROM tblPV) AS u(d)", true, nullptr, {}},
        {"WITH w AS NOT MATERIALIZED (SELECT party FROM tblPV) SELECT party FROM w", true, nullptr, {}},
        // A call is a call wherever it stands.
        {"SELECT (party) || pg_sleep(1) FROM tblPV", false, "", {}},
        {"SELECT party FROM tblPV WHERE NOT pg_sleep(1)", false, "", {}},
    };
    for (const Case& c : cases) {
        QString out;
        QStringList names;
        Reports::Refusal error;
        EXPECT_EQ(Reports::checkQuery(QString::fromLatin1(c.sql), &out, &names, &error), c.ok) << c.sql;
        if (c.ok && c.positional) {
            EXPECT_EQ(out.trimmed(), QString::fromLatin1(c.positional)) << c.sql;
            EXPECT_EQ(names, c.names) << c.sql;
        }
    }
    // The reason the text check gives, for the refusals a template's author
    // meets first.
    const struct {
        const char* sql;
        Reason reason;
    } reasons[] = {
        {"WITH RECURSIVE t(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM t) SELECT n FROM t", Reason::Recursive},
        {" with\n recursive t(n) AS (SELECT 1) SELECT n FROM t", Reason::Recursive},
        {"DELETE FROM tblPV", Reason::NotSelect},
        {"SELECT 1; SELECT 2", Reason::SecondStatement},
        {"SELECT pg_sleep(1)", Reason::Call},
        {"SELECT position('a' IN party) FROM tblPV", Reason::Call},
        {"SELECT ARRAY(SELECT party FROM tblPV)", Reason::Call},
        {"SELECT ROW(party, party) FROM tblPV", Reason::Call},
        {"SELECT ARRAY[party] FROM tblPV", Reason::Call},
        {"SELECT v || v || v || v || v || v || v || v || v AS v FROM (SELECT v || v || v || v || v || v || v || v AS v "
         "FROM (SELECT party AS v FROM tblPV) a) b",
         Reason::Growth},
    };
    for (const auto& c : reasons) {
        QString out;
        QStringList names;
        Reports::Refusal why;
        EXPECT_FALSE(Reports::checkQuery(QString::fromLatin1(c.sql), &out, &names, &why)) << c.sql;
        EXPECT_EQ(why.reason, c.reason) << c.sql << ": " << told(why);
    }
    const QString longText = QStringLiteral("SELECT '%1' AS party").arg(QString(Reports::kMaxQueryText + 1, QLatin1Char('x')));
    QString out;
    QStringList names;
    Reports::Refusal why;
    EXPECT_FALSE(Reports::checkQuery(longText, &out, &names, &why));
    EXPECT_EQ(why.reason, Reason::LongText);
    // Seven joins in each of two SELECTs: 64 times over, the most allowed.
    EXPECT_TRUE(Reports::checkQuery(QStringLiteral("SELECT v || v || v || v || v || v || v || v AS v FROM (SELECT v "
                                                   "|| v || v || v || v || v || v || v AS v FROM (SELECT party AS v FROM "
                                                   "tblPV) a) b"),
                                    &out, &names, &why))
        << told(why);
    for (const char* bad : {"", "..", "a/b", "..\\x", "C:x"})
        EXPECT_FALSE(Reports::isBareFileName(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(Reports::isBareFileName(QStringLiteral("rptPV12.rpx")));
    EXPECT_TRUE(modReport::templatePath(QStringLiteral("Rpt"), QStringLiteral("rptPV12.rpx"))
                    .endsWith(QStringLiteral("/Rpt/rptPV12.rpx")));
    EXPECT_TRUE(modReport::templatePath(QStringLiteral("Rpt"), QStringLiteral("../x.rpx")).isEmpty());
}

TEST_P(ReportTest, ACopyInTheDataFolderComesFirstAndShowsTheShippedPicture)
{
    // A company's layout copy, as company creation makes it: in the data
    // folder's Rpt, without the sample's picture beside it.
    const QString copy = QDir(home->data()).filePath(QStringLiteral("Rpt/rptPV5.rpx"));
    ASSERT_TRUE(QDir(home->data()).mkpath(QStringLiteral("Rpt")));
    ASSERT_TRUE(QFile::copy(rpt(QStringLiteral("rptPV1.rpx")), copy));
    ASSERT_TRUE(QFile::copy(rpt(QStringLiteral("rptPV1.rpx")), rpt(QStringLiteral("rptPV5.rpx"))));
    QFile spoilt(rpt(QStringLiteral("rptPV5.rpx")));
    ASSERT_TRUE(spoilt.open(QIODevice::WriteOnly | QIODevice::Truncate));
    spoilt.write("beside the program: never read while the data folder has a copy");
    spoilt.close();

    EXPECT_EQ(modReport::templatePath(QStringLiteral("Rpt"), QStringLiteral("rptPV5.rpx")), copy);
    auto r = modReport::loadTemplate(modReport::templatePath(QStringLiteral("Rpt"), QStringLiteral("rptPV5.rpx")));
    ASSERT_TRUE(r);
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
    EXPECT_EQ(r->control(QStringLiteral("PageHeader"), QStringLiteral("Image1"))->picture.size(),
              QImage(rpt(QStringLiteral("logo.png"))).size());
    // Company 1 has no copy of its own: the shipped sample.
    EXPECT_EQ(modReport::templatePath(QStringLiteral("Rpt"), QStringLiteral("rptPV1.rpx")),
              rpt(QStringLiteral("rptPV1.rpx")));
}

TEST_P(ReportTest, TheLogoPathClearsReplacesOrKeepsTheTemplatesPicture)
{
    const QString other = out.filePath(QStringLiteral("other.png"));
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(other));
    struct Case {
        QString path;
        int pictures;
        QSize size;  // of the picture shown
    };
    const QSize own = QImage(rpt(QStringLiteral("logo.png"))).size();
    // The template's own picture (with its transparency mask) as printed.
    auto untouched = modReport::loadTemplate(rpt(QStringLiteral("rptPV1.rpx")));
    ASSERT_TRUE(untouched && modReport::runTemplate(*untouched));
    printed(*untouched);
    const int ownCount = PdfWords::imageCount(lastPdf);
    ASSERT_GT(ownCount, 0);
    const QList<Case> cases = {
        {QString(), 0, QSize(0, 0)},
        {other, 1, QSize(40, 20)},
        {QStringLiteral("None"), ownCount, own},
        {out.filePath(QStringLiteral("missing.png")), ownCount, own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        auto r = modReport::loadTemplate(rpt(QStringLiteral("rptPV1.rpx")));
        ASSERT_TRUE(r);
        r->setParameter(QStringLiteral("chkAuto"), kCheque);
        ASSERT_TRUE(r->setPictureFromPath(QStringLiteral("PageHeader"), QStringLiteral("Image1"), c.path));
        ASSERT_TRUE(modReport::runTemplate(*r));
        printed(*r);
        EXPECT_EQ(PdfWords::imageCount(lastPdf), c.pictures);
        EXPECT_EQ(r->control(QStringLiteral("PageHeader"), QStringLiteral("Image1"))->picture.size(), c.size);
    }
}

// Templates written to do harm: each is refused or stopped within the
// limits, and the report connection and the data are as they were.
TEST_P(ReportTest, HarmfulTemplatesAreRefusedAndChangeNothing)
{
    const bool pg = Schema::engineOf(Db::main()) == Schema::Engine::PostgreSQL;
    const QSqlDatabase report = QSqlDatabase::database(Db::kReport);
    const auto lastKey = [] { return Db::scalar(Db::main(), QStringLiteral("SELECT max(CAutokey) FROM tblChequeDet")); };
    const QVariant keyBefore = lastKey();
    const auto readOnly = [&] {
        return Db::scalar(report, QStringLiteral("SELECT current_setting('default_transaction_read_only')"));
    };
    const auto largeObjects = [&] {
        return Db::scalar(Db::main(), QStringLiteral("SELECT count(*) FROM pg_largeobject_metadata")).toInt();
    };
    const int objects = pg ? largeObjects() : 0;
    const Reports::QueryLimits kept = Reports::queryLimits();
    Reports::setQueryLimits({50, 1500});

    // Far more rows than any limit: 3^20 lines of the one voucher.
    const QString crossed = crossedLines(10);
    const struct {
        QString query;
        const char* says;
        const char* orSays = nullptr;  // a bound the program may meet first
    } cases[] = {
        {QStringLiteral("SELECT CASE WHEN current_setting('transaction_read_only') = 'off' THEN "
                        "setval(pg_get_serial_sequence('tblChequeDet', 'cautokey'), 1) ELSE "
                        "set_config('default_transaction_read_only', 'off', false) END AS party"),
         "may not call"},
        {QStringLiteral("SELECT lo_from_bytea(0, 'x') AS party"), "may not call"},
        {QStringLiteral("SELECT pg_terminate_backend(pid) AS party FROM pg_stat_activity"), "may not call"},
        {QStringLiteral("SELECT pg_sleep(60) AS party"), "may not call"},
        {QStringLiteral("SELECT [x'] FROM tblPV; DELETE FROM tblPV; SELECT ['] FROM tblPV"), "more than one"},
        {QStringLiteral("SELECT `x'` FROM tblPV; DELETE FROM tblPV; SELECT `'` FROM tblPV"), "more than one"},
        // A query that would run for ages: stopped by the rows it gives, or,
        // when it gives none, by the time limit.
        {QStringLiteral("SELECT a.billno AS party FROM %1").arg(crossed), "more than 50 rows",
         "longer than 1.5 seconds"},
        {QStringLiteral("SELECT count(*) AS party FROM %1").arg(crossed), "longer than 1.5 seconds"},
        {QStringLiteral("SELECT n AS party FROM (WITH RECURSIVE t(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM t) "
                        "SELECT n FROM t) x"),
         "recursive"},
    };
    for (int round = 0; round < 2; ++round) {  // twice: a first run must leave nothing for a second
        for (const auto& c : cases) {
            SCOPED_TRACE(c.query.toStdString());
            QElapsedTimer took;
            took.start();
            const QString said = refusal(c.query);
            EXPECT_LT(took.elapsed(), 30000);  // far below the 60 s a sleep asks for
            EXPECT_TRUE(said.contains(QLatin1String(c.says)) || (c.orSays && said.contains(QLatin1String(c.orSays))))
                << said.toStdString();
        }
    }
    if (pg) {
        // Past the template check the server's plan refuses the same calls,
        // in whatever notation.
        const struct {
            const char* sql;
            const char* call;
        } calls[] = {
            {"SELECT set_config('default_transaction_read_only', 'off', false)", "set_config"},
            {"SELECT ('role'::text).current_setting AS party", "current_setting"},
            {"SELECT lo_from_bytea(0, 'x')", "lo_from_bytea"},
            {"SELECT pg_sleep(60)", "pg_sleep"},
        };
        for (const auto& c : calls) {
            QList<QSqlRecord> rows;
            Reports::Refusal error;
            EXPECT_FALSE(Reports::readLimited(report, QString::fromLatin1(c.sql), {}, &rows, &error)) << c.sql;
            EXPECT_EQ(error.reason, Reason::Call) << told(error);
            EXPECT_EQ(error.value, QLatin1String(c.call));
        }
        EXPECT_EQ(readOnly().toString(), QStringLiteral("on"));
        EXPECT_EQ(largeObjects(), objects);
    }
    Reports::setQueryLimits(kept);

    // The register takes the next cheque under the next key, and the good
    // templates still run.
    EXPECT_EQ(lastKey(), keyBefore);
    QString error;
    const int added = Db::insert(Db::main(), QStringLiteral("tblChequeDet"), {{QStringLiteral("party"), QStringLiteral("After")}}, &error);
    EXPECT_GT(added, keyBefore.toInt()) << error.toStdString();
    DialogSeam::clear();
    EXPECT_TRUE(modReport::openReport(rpt(QStringLiteral("rptPV1.rpx")), QString(), {kCheque}));
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
}

// `expression` of the column "a", nested `levels` deep over `start`: the
// planner copies each level's expression into every place that names it.
QString nestedTwice(const QString& expression, int levels, const QString& start = QStringLiteral("SELECT 1 AS a"))
{
    QString q = start;
    for (int i = 0; i < levels; ++i)
        q = QStringLiteral("SELECT %1 AS a FROM (%2) d%3").arg(expression, q).arg(i);
    return QStringLiteral("SELECT a::text AS party FROM (%1) x").arg(q);
}

// Twenty-three queries an office writes, and the rows each gives on the fixture's
// voucher (three lines): in the server's words or in SQLite's own dates.
struct OfficeTemplate {
    const char* what;
    const char* sql;
    QVariantList values;
    int rows;
};

QList<OfficeTemplate> officeTemplates(bool server)
{
    return {
        {"sums by month",
         server ? "SELECT to_char(date_trunc('month', v.vdate), 'yyyy-MM') AS month, sum(d.amount) AS total FROM tblPV v "
                  "JOIN tblPVDet d ON d.pvauto = v.chkAutokey GROUP BY date_trunc('month', v.vdate) ORDER BY 1"
                : "SELECT strftime('%Y-%m', v.vdate) AS month, sum(d.amount) AS total FROM tblPV v "
                  "JOIN tblPVDet d ON d.pvauto = v.chkAutokey GROUP BY strftime('%Y-%m', v.vdate) ORDER BY 1",
         {}, 1},
        {"payee list",
         server ? "SELECT DISTINCT trim(BOTH ' ' FROM v.party) AS party FROM tblPV v ORDER BY 1"
                : "SELECT DISTINCT trim(v.party) AS party FROM tblPV v ORDER BY 1",
         {}, 1},
        {"CASE",
         "SELECT billno, CASE WHEN amount >= 200 THEN 'large' WHEN amount >= 100 THEN 'middle' ELSE 'small' END AS size "
         "FROM tblPVDet ORDER BY billno",
         {}, 3},
        {"COALESCE", "SELECT coalesce(nullif(v.ref, ''), v.descr, '-') AS ref FROM tblPV v", {}, 1},
        {"dates", server ? "SELECT to_char(v.vdate, 'dd-MM-yyyy') AS d, to_char(v.cdate, 'DD Mon YYYY') AS c FROM tblPV v"
                         : "SELECT strftime('%d-%m-%Y', v.vdate) AS d, date(v.cdate) AS c FROM tblPV v",
         {}, 1},
        {"LIKE on a bound value", "SELECT party FROM tblPV WHERE party LIKE ?", {QStringLiteral("ALPHA%")}, 1},
        {"a voucher and its lines",
         "SELECT v.pvno, v.party, d.billno, d.amount FROM tblPV v LEFT JOIN tblPVDet d ON d.pvauto = v.chkAutokey "
         "WHERE v.chkAutokey = ?",
         {5}, 3},  // the fixture's cheque
        {"GROUP BY in a WITH part",
         "WITH lines AS (SELECT pvauto, count(*) AS n, sum(amount) AS total FROM tblPVDet GROUP BY pvauto) "
         "SELECT v.party, l.n, l.total FROM tblPV v JOIN lines l ON l.pvauto = v.chkAutokey",
         {}, 1},
        {"ORDER BY", "SELECT billno, amount FROM tblPVDet ORDER BY amount DESC, billno LIMIT 2", {}, 2},
        {"a CURRENT_DATE filter",
         server ? "SELECT party FROM tblPV WHERE vdate <= CURRENT_DATE AND vdate > CURRENT_DATE - 36500"
                : "SELECT party FROM tblPV WHERE date(vdate) <= date('now') AND julianday('now') - julianday(vdate) < 36500",
         {}, 1},
        {"substring FROM FOR",
         server ? "SELECT substring(party FROM 1 FOR 5) AS short, substring(party, 7) AS rest FROM tblPV"
                : "SELECT substr(party, 1, 5) AS short, substr(party, 7) AS rest FROM tblPV",
         {}, 1},
        {"names joined", "SELECT v.party || ' / ' || v.bank || ' / ' || d.billno AS line FROM tblPV v "
                         "JOIN tblPVDet d ON d.pvauto = v.chkAutokey ORDER BY line",
         {}, 3},
        {"a count with FILTER",
         "SELECT count(*) AS n, count(*) FILTER (WHERE amount > 150) AS large, sum(amount) FILTER (WHERE billno <> 'B1') "
         "AS rest FROM tblPVDet",
         {}, 1},
        {"a payee by part of its name",
         server ? "SELECT party FROM tblPV WHERE party ILIKE '%' || ? || '%'"
                : "SELECT party FROM tblPV WHERE party LIKE '%' || ? || '%'",
         {QStringLiteral("trad")}, 1},
        {"a payee by part of its name, with an escape",
         server ? "SELECT party FROM tblPV WHERE party ILIKE '%' || ? || '%' ESCAPE '!'"
                : "SELECT party FROM tblPV WHERE party LIKE '%' || ? || '%' ESCAPE '!'",
         {QStringLiteral("trad")}, 1},
        {"NOT LIKE with an escape",
         server ? "SELECT billno FROM tblPVDet WHERE billno NOT ILIKE 'a!%%' ESCAPE '!'"
                : "SELECT billno FROM tblPVDet WHERE billno NOT LIKE 'a!%%' ESCAPE '!'",
         {}, 3},
        {"lag and lead",
         "SELECT billno, lag(amount) OVER (ORDER BY billno) AS before, lead(amount, 1, 0) OVER (ORDER BY billno) AS after "
         "FROM tblPVDet",
         {}, 3},
        {"initcap",
         server ? "SELECT initcap(party) AS party FROM tblPV"
                : "SELECT upper(substr(party, 1, 1)) || lower(substr(party, 2)) AS party FROM tblPV",
         {}, 1},
        {"age",
         server ? "SELECT party, date_part('year', age(vdate)) AS years FROM tblPV"
                : "SELECT party, (julianday('now') - julianday(vdate)) / 365 AS years FROM tblPV",
         {}, 1},
        {"an interval",
         server ? "SELECT party FROM tblPV WHERE vdate + INTERVAL '30 days' > vdate AND vdate > vdate - '1 month'::interval"
                : "SELECT party FROM tblPV WHERE date(vdate, '+30 days') > date(vdate)",
         {}, 1},
        {"grouped by age in months",
         server ? "SELECT (CURRENT_DATE - cdate) / 30 AS months, count(*) AS n FROM tblPV GROUP BY (CURRENT_DATE - cdate) / 30"
                : "SELECT CAST((julianday(CURRENT_DATE) - julianday(cdate)) / 30 AS integer) AS months, count(*) AS n "
                  "FROM tblPV GROUP BY CAST((julianday(CURRENT_DATE) - julianday(cdate)) / 30 AS integer)",
         {}, 1},
        {"DISTINCT ordered by age",
         server ? "SELECT DISTINCT party, CURRENT_DATE - cdate AS days FROM tblPV ORDER BY CURRENT_DATE - cdate"
                : "SELECT DISTINCT party, julianday(CURRENT_DATE) - julianday(cdate) AS days FROM tblPV "
                  "ORDER BY julianday(CURRENT_DATE) - julianday(cdate)",
         {}, 1},
        {"padding to a width",
         server ? "SELECT lpad(billno, 6, '0') AS no, rpad(descr, 10) AS d FROM tblPVDet"
                : "SELECT substr('000000' || billno, -6, 6) AS no, descr AS d FROM tblPVDet",
         {}, 3},
    };
}

// What an office writes reads on the embedded database in SQLite's own
// dates, as its server versions read with every login (below); and a
// refusal by either engine shows the template's fault, not the statements
// the reading wraps it in.
TEST_P(ReportTest, OfficeTemplatesReadAndAFaultIsToldInTheTemplatesTerms)
{
    const bool pg = Schema::engineOf(Db::main()) == Schema::Engine::PostgreSQL;
    if (!pg) {
        for (const OfficeTemplate& t : officeTemplates(false)) {
            SCOPED_TRACE(t.what);
            QList<QSqlRecord> read;
            Reports::Refusal why;
            EXPECT_TRUE(Reports::readLimited(QSqlDatabase::database(Db::kReport), QString::fromLatin1(t.sql), t.values,
                                             &read, &why))
                << told(why);
            EXPECT_EQ(read.size(), t.rows);
        }
    }
    // The engine's refusal (a column two tables have, on the server a type
    // error too) is one sentence naming the template; its words, without the
    // wrapping statements, are under the details.
    QList<std::pair<QString, QString>> faults = {{QStringLiteral("SELECT party FROM tblPV a, tblPV b"),
                                                  QStringLiteral("ambiguous")}};
    if (pg)
        faults << std::pair{QStringLiteral("SELECT party + 1 AS party FROM tblPV"),
                            QStringLiteral("operator does not exist")};
    const QString file = rpt(QStringLiteral("rptPV12.rpx"));
    for (const auto& [query, says] : faults) {
        SCOPED_TRACE(query.toStdString());
        writeFile(file, smallTemplate({}, query));
        DialogSeam::clear();
        EXPECT_FALSE(modReport::openReport(file, QString(), {}));
        const QList<DialogSeam::Shown> told = DialogSeam::taken();
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told[0].text.toStdString(), QStringLiteral("The report %1 cannot be shown:\nthe database refused its "
                                                             "query; Show Details gives the database's reason.")
                                                  .arg(QDir::toNativeSeparators(file))
                                                  .toStdString());
        EXPECT_TRUE(told[0].detail.contains(says)) << told[0].detail.toStdString();
        for (const char* guard : {"PREPARE", "quillet_", "LINE "})
            EXPECT_FALSE(told[0].detail.contains(QLatin1String(guard))) << told[0].detail.toStdString();
    }
}

// A login's own zone that is not the desk's: east of UTC, or west where the
// desk itself is at India's offset.
QString otherZone()
{
    return QDateTime::currentDateTime().offsetFromUtc() == 19800 ? QStringLiteral("America/Caracas")
                                                                 : QStringLiteral("Asia/Kolkata");
}

// What the server makes of `expression` in the desk's own zone and the
// server's own styles, as a reading's settings give it.
QString inDesksZone(const QString& expression)
{
    Db::Transaction tx(Db::main());
    for (const QString& set : {QStringLiteral("SET LOCAL DateStyle = 'ISO, YMD'"),
                               QStringLiteral("SET LOCAL IntervalStyle = 'postgres'")})
        Db::exec(Db::main(), set);
    Db::exec(Db::main(), QStringLiteral("SELECT set_config('TimeZone', ?, true)"),
             {QString::fromUtf8(QTimeZone::systemTimeZoneId())});
    return Db::scalar(Db::main(), QStringLiteral("SELECT (%1)::text").arg(expression)).toString();
}

// On the server, with each kind of login an office runs the program under
// (a superuser, a login that may create roles and owns its database, a plain
// login with rights on the tables): a template calls nothing of the
// server's own, in whatever notation, nothing that outlives its reading and
// nothing that grows the server process by more than a few hundred MB;
// what it may call still selects, filters, joins, orders and formats.
TEST_P(ReportTest, OnTheServerATemplateMakesTheServerDoNothingOfItsOwn)
{
    if (Schema::engineOf(Db::main()) != Schema::Engine::PostgreSQL)
        GTEST_SKIP() << "the server's";
    ServerLogins logins;
    const QSqlDatabase main = Db::main();
    const struct {
        QString sql;
        Reason reason;
        const char* value;  // held in the refusal's value
    } refusals[] = {
        // A field taken of a number is a call by that name.
        {QStringLiteral("SELECT ((22928568764622196).pg_try_advisory_lock)::text AS party"), Reason::Call,
         "pg_try_advisory_lock"},
        {QStringLiteral("SELECT pg_advisory_lock(22928568764622196)::text AS party"), Reason::Call, "advisory"},
        {QStringLiteral("SELECT ('port'::text).current_setting AS party"), Reason::Call, "current_setting"},
        {QStringLiteral("SELECT ('server_version'::text).current_setting AS party"), Reason::Call, "current_setting"},
        {QStringLiteral("SELECT (10::oid).pg_get_userbyid::text AS party"), Reason::Call, "pg_get_userbyid"},
        {QStringLiteral("SELECT ('public.tbllogin'::regclass).pg_stat_get_live_tuples::text AS party"), Reason::Call,
         "pg_stat_get_live_tuples"},
        {QStringLiteral("SELECT (x.party).array_agg::text AS party FROM tblPV x"), Reason::Call, "array_agg"},
        {QStringLiteral("SELECT (party).json_agg::text AS party FROM tblPV"), Reason::Call, "json_agg"},
        {QStringLiteral("SELECT ARRAY(SELECT party FROM tblPV)::text AS party"), Reason::Call, "array"},
        {QStringLiteral("SELECT set_config('role', 'none', true) AS party"), Reason::Call, "set_config"},
        {QStringLiteral("SELECT party FROM tblPV WHERE strpos(party, 'A') > 0"), Reason::Call, "strpos"},
        {QStringLiteral("SELECT position('A' IN party)::text AS party FROM tblPV"), Reason::Call, "position"},
        {QStringLiteral("SELECT trim(both 'AL' from party) AS party FROM tblPV"), Reason::CallForm, "trim"},
        {QStringLiteral("SELECT ltrim(party, 'AL') AS party FROM tblPV"), Reason::CallForm, "ltrim"},
        {QStringLiteral("SELECT party FROM tblPV WHERE party LIKE '%' || party || '%'"), Reason::Pattern, "200"},
        {QStringLiteral("SELECT party FROM tblPV WHERE party ~ (party || 'x')"), Reason::Operator, "~"},
        {QStringLiteral("SELECT (x.*)::text AS party FROM tblPV x"), Reason::WholeRow, ""},
        {QStringLiteral("SELECT length(v)::text AS party FROM (%1) x").arg(doubled('x', 1000, 15)), Reason::Nesting, "8"},
        {QStringLiteral("SELECT (v || v || v || v || v)::text AS party FROM (%1) x").arg(doubled('x', 1000, 4)),
         Reason::Growth, "64"},
        {wide(201, QStringLiteral("SELECT party AS v FROM tblPV")), Reason::TooManyColumns, "200"},
        // What the planner multiplies: each column's expression copied into
        // every place that names it, level after level.
        {nestedTwice(QStringLiteral("a + a"), 16), Reason::Nesting, "8"},
        {nestedTwice(QStringLiteral("a + a"), 24), Reason::Nesting, "8"},
        {nestedTwice(QStringLiteral("a * a"), 16), Reason::Nesting, "8"},
        {nestedTwice(QStringLiteral("a * a"), 24), Reason::Nesting, "8"},
        {nestedTwice(QStringLiteral("greatest(a, a)"), 16), Reason::Nesting, "8"},
        {nestedTwice(QStringLiteral("CASE WHEN a > 0 THEN a ELSE a END"), 12), Reason::Nesting, "8"},
        {nestedTwice(QStringLiteral("coalesce(a, a)"), 16), Reason::Nesting, "8"},
        {nestedTwice(QStringLiteral("a + a + a + a + a + a + a + a"), 4), Reason::ExpressionSize, "1000"},
        {nestedTwice(QStringLiteral("greatest(a, a, a, a, a, a, a, a)"), 4), Reason::ExpressionSize, "1000"},
        {nestedTwice(QStringLiteral("CASE WHEN a > 0 THEN a WHEN a < 0 THEN a ELSE a END"), 5),
         Reason::ExpressionSize, "1000"},
        {nestedTwice(QStringLiteral("coalesce(a, a, a, a, a, a, a, a)"), 4), Reason::ExpressionSize, "1000"},
        {nestedTwice(QStringLiteral("a + a"), 24, QStringLiteral("SELECT '((0,0),(1,1))'::path AS a")),
         Reason::Nesting, "8"},
        {nestedTwice(QStringLiteral("a + a"), 6, QStringLiteral("SELECT '((0,0),(1,1))'::path AS a")), Reason::Cast,
         "path"},
        {nestedTwice(QStringLiteral("a && a"), 6, QStringLiteral("SELECT 'a' AS a")), Reason::Operator,
         "&&"},
        {QStringLiteral("SELECT (a <-> a)::text AS party FROM (SELECT party AS a FROM tblPV) x"), Reason::Operator,
         "<->"},
        // Casts that build large values or run an input function.
        {QStringLiteral("SELECT (1::bit(83886080))::text AS party"), Reason::Cast, "bit(83886080)"},
        {QStringLiteral("SELECT party::char(10485760) AS party FROM tblPV"), Reason::Cast, "char(10485760)"},
        {QStringLiteral("SELECT '<a/>'::xml::text AS party"), Reason::Cast, "xml"},
        {QStringLiteral("SELECT party::tsvector::text AS party FROM tblPV"), Reason::Cast, "tsvector"},
        {QStringLiteral("SELECT 1::money::text AS party"), Reason::Cast, "money"},
        {QStringLiteral("SELECT 'tbllogin'::regclass::text AS party"), Reason::Cast, "regclass"},
        {QStringLiteral("SELECT ((n)::oid)::regrole::text AS party FROM (SELECT 10 AS n) x"), Reason::Cast, "regrole"},
        // What the server knows of itself.
        {QStringLiteral("SELECT session_user AS party"), Reason::ValueFunction, "session_user"},
        {QStringLiteral("SELECT current_user AS party"), Reason::ValueFunction, "current_user"},
        {QStringLiteral("SELECT current_catalog AS party"), Reason::ValueFunction, "current_catalog"},
        {QStringLiteral("SELECT current_schema AS party"), Reason::ValueFunction, "current_schema"},
        {QStringLiteral("SELECT CURRENT_TIMESTAMP::text AS party"), Reason::ValueFunction, "current_timestamp"},
        // A regular expression built from the rows.
        {QStringLiteral("SELECT substring(party, party) AS party FROM tblPV"), Reason::CallForm, "substring"},
        {QStringLiteral("SELECT substring(party FROM party || '.*') AS party FROM tblPV"), Reason::CallForm,
         "substring"},
    };
    const QString works =
        QStringLiteral("SELECT upper(trim(v.party)) || ' / ' || d.billno AS party, to_char(d.amount, 'FM99990.00') AS a, "
                       "substring(v.party, 1, 5) AS s, date_part('year', v.vdate) AS y FROM tblPV v "
                       "JOIN tblPVDet d ON d.pvauto = v.chkAutokey WHERE v.party LIKE 'ALPHA%' AND length(d.billno) > 1 "
                       "ORDER BY lower(d.billno) DESC");
    for (const QString& login : logins.all()) {
        SCOPED_TRACE(login.toStdString());
        const QString name = QStringLiteral("as_") + login;
        {
            QSqlDatabase db = logins.open(login, name);
            ASSERT_TRUE(db.isOpen()) << db.lastError().text().toStdString();
            const int pid = peakReset(db);
            ASSERT_GT(pid, 0) << "the peak mark is reset";
            for (const auto& c : refusals) {
                SCOPED_TRACE(c.sql.left(80).toStdString());
                QList<QSqlRecord> rows;
                Reports::Refusal why;
                EXPECT_FALSE(Reports::readLimited(db, c.sql, {}, &rows, &why));
                EXPECT_EQ(why.reason, c.reason) << told(why);
                EXPECT_TRUE(why.value.contains(QLatin1String(c.value))) << told(why);
                // The tree's judgement, made on the desk: the server planned nothing.
                Reports::JudgedQuery tree;
                Reports::Refusal judged;
                EXPECT_FALSE(Reports::judgeTree(c.sql, Reports::Grammar::PostgreSQL, &tree, &judged));
                EXPECT_EQ(judged.reason, why.reason) << told(judged);
            }
            // The largest expressions the tree lets through, for the planner
            // to copy: they read, and the peak below holds with them.
            for (const QString& sql : {nestedTwice(QStringLiteral("CASE WHEN a > 0 THEN a ELSE a END"), 5),
                                       nestedTwice(QStringLiteral("greatest(a, a, a, a)"), 4)}) {
                QList<QSqlRecord> read;
                Reports::Refusal why;
                EXPECT_TRUE(Reports::readLimited(db, sql, {}, &read, &why)) << told(why);
                EXPECT_EQ(read.value(0).value(0).toString(), QStringLiteral("1"));
            }
            // What an office writes reads with every login.
            for (const OfficeTemplate& t : officeTemplates(true)) {
                SCOPED_TRACE(t.what);
                QList<QSqlRecord> read;
                Reports::Refusal why;
                EXPECT_TRUE(Reports::readLimited(db, QString::fromLatin1(t.sql), t.values, &read, &why)) << told(why);
                EXPECT_EQ(read.size(), t.rows);
            }
            // The largest values a template may build: refused by their size
            // before they reach the desk.
            for (const QString& sql : {wide(200, doubled('x', 1000, 6)),
                                       QStringLiteral("SELECT length(v)::text AS party FROM (%1) x").arg(doubled('x', 1000, 6))}) {
                QList<QSqlRecord> rows;
                Reports::Refusal why;
                Reports::readLimited(db, sql, {}, &rows, &why);
                EXPECT_TRUE(why.isNone() || why.reason == Reason::TooLarge || why.reason == Reason::PlanTooLarge ||
                            why.reason == Reason::QuerySize)
                    << told(why);
            }
            QList<QSqlRecord> rows;
            Reports::Refusal why;
            ASSERT_TRUE(Reports::readLimited(db, works, {}, &rows, &why)) << told(why);
            ASSERT_EQ(rows.size(), 3);
            EXPECT_EQ(rows.first().value(0).toString(), QStringLiteral("ALPHA TRADING / B3"));
            EXPECT_EQ(rows.first().value(1).toString(), QStringLiteral("300.25"));
            const long peak = processKb(QString::number(pid), "VmHWM");
            std::cout << "peak of the server process as " << login.toStdString() << ": " << peak / 1024 << " MB\n";
            EXPECT_GT(peak, 0);
            EXPECT_LT(peak, 300 * 1024);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    logins.drop();

    // The schema lock is never a template's: a desk's start takes it while
    // a long template reads, and after Stop no server process works on.
    const QString endless = QStringLiteral("SELECT count(*) AS party FROM %1").arg(crossedLines(10));
    const Reports::QueryLimits kept = Reports::queryLimits();
    Reports::setQueryLimits({10000, 120000});
    Reports::QueryStop stop;
    Reports::Refusal why;
    std::thread reading([&] {
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(Db::kReport, QStringLiteral("long"));
            if (db.open()) {
                QList<QSqlRecord> rows;
                Reports::readLimited(db, endless, {}, &rows, &why, &stop);
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("long"));
    });
    EXPECT_TRUE(QTest::qWaitFor([] { return endlessRunning() > 0; }, 60000));
    {
        QSqlDatabase desk = QSqlDatabase::cloneDatabase(main, QStringLiteral("desk"));
        ASSERT_TRUE(desk.open());
        QString error;
        EXPECT_TRUE(Schema::ensureMain(desk, &error)) << error.toStdString();
        desk.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("desk"));
    stop.request();
    reading.join();
    EXPECT_EQ(why.reason, Reason::Stopped) << told(why);
    EXPECT_TRUE(QTest::qWaitFor([] { return endlessRunning() == 0; }, 30000));
    Reports::setQueryLimits(kept);
}

// Rows as texts, each row's values joined, sorted: a template without ORDER
// BY may give its rows in another order under another plan. The names of
// the columns come first.
QStringList rowsOf(QSqlQuery& q)
{
    QStringList names, rows;
    for (int c = 0; c < q.record().count(); ++c)
        names << q.record().fieldName(c);
    while (q.next()) {
        QStringList row;
        for (int c = 0; c < q.record().count(); ++c)
            row << (q.value(c).isNull() ? QStringLiteral("<null>") : q.value(c).toString());
        rows << row.join(QChar(0x1f));
    }
    rows.sort();
    return QStringList{names.join(QLatin1Char(','))} + rows;
}

QStringList readOnMain(const QString& sql, const QVariantList& values)
{
    QSqlQuery q(Db::main());
    const bool ok = values.isEmpty() ? q.exec(sql) : q.prepare(sql);
    if (!values.isEmpty()) {
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!ok || !q.exec())
            return {QStringLiteral("failed: ") + q.lastError().text()};
    } else if (!ok) {
        return {QStringLiteral("failed: ") + q.lastError().text()};
    }
    return rowsOf(q);
}

// The text the server is sent has every derived table, set operation and
// WITH part fenced; what an office writes gives the same rows and columns
// fenced as the template gives written as it is.
TEST_P(ReportTest, OnTheServerEveryLevelIsFencedAndGivesTheTemplatesOwnRows)
{
    if (Schema::engineOf(Db::main()) != Schema::Engine::PostgreSQL)
        GTEST_SKIP() << "the server's";
    QList<std::pair<QString, QVariantList>> templates;
    for (const OfficeTemplate& t : officeTemplates(true))
        templates << std::pair{QString::fromLatin1(t.sql), t.values};
    // Every level an office nests: derived tables, unions where a table or a
    // list stands, WITH parts written either way, a level's own LIMIT.
    for (const char* sql : {
             "SELECT u.party FROM (SELECT party, amt FROM tblPV UNION ALL SELECT party, amt FROM tblRV) u "
             "WHERE u.amt IS NOT NULL AND u.party LIKE 'ALPHA%' ORDER BY u.party",
             "SELECT s.party, s.total FROM (SELECT v.party, sum(d.amount) AS total FROM tblPV v JOIN tblPVDet d "
             "ON d.pvauto = v.chkAutokey GROUP BY v.party) s WHERE s.total > 100",
             "SELECT billno FROM tblPVDet WHERE pvauto IN (SELECT chkAutokey FROM tblPV UNION SELECT 0) ORDER BY billno",
             "WITH p AS NOT MATERIALIZED (SELECT party FROM tblPV), q AS (SELECT billno, amount FROM tblPVDet) "
             "SELECT p.party, q.billno FROM p, q WHERE q.amount > 0",
             "SELECT x.billno FROM (SELECT billno FROM tblPVDet ORDER BY billno LIMIT 2) x",
             "SELECT m.party FROM (SELECT party FROM tblPV EXCEPT SELECT 'none') m "
             "WHERE EXISTS (SELECT 1 FROM tblPVDet d WHERE d.amount > 0)",
             "SELECT a.n FROM (SELECT count(*) AS n FROM (SELECT billno FROM tblPVDet INTERSECT SELECT billno "
             "FROM tblPVDet) i) a",
             "SELECT cno, party, cdate, amt, status, bank FROM tblChequeDet ORDER BY cno",
         })
        templates << std::pair{QString::fromLatin1(sql), QVariantList()};
    for (const QString& sql : TemplateTexts::texts(20))
        templates << std::pair{sql, QVariantList()};
    int compared = 0;
    int fences = 0;
    for (const auto& [sql, values] : templates) {
        SCOPED_TRACE(sql.left(200).toStdString());
        Reports::JudgedQuery tree;
        Reports::Refusal why;
        if (!Reports::judgeTree(sql, Reports::Grammar::PostgreSQL, &tree, &why)) {
            // Only the quoting texts may be refused, never what an office writes.
            EXPECT_TRUE(sql.startsWith(QLatin1String("SELECT p.chkAutokey AS party,"))) << told(why);
            continue;
        }
        if (!values.isEmpty() || tree.values.isEmpty()) {
            QVariantList ordered;
            for (int i : tree.values)
                ordered << values.value(i);
            const QStringList fenced = readOnMain(tree.text, ordered);
            const QStringList unfenced = readOnMain(sql, values);
            EXPECT_FALSE(unfenced.value(0).startsWith(QLatin1String("failed"))) << unfenced.value(0).toStdString();
            EXPECT_EQ(fenced, unfenced) << tree.text.toStdString();
            ++compared;
        }
        fences += int(tree.text.count(QLatin1String("OFFSET 0")) + tree.text.count(QLatin1String("MATERIALIZED")));
    }
    EXPECT_GT(compared, int(officeTemplates(true).size()) + 8);
    EXPECT_GE(fences, 8);
    // Each level, and none more: a derived table and a union in it fenced once,
    // the WITH parts materialized, a level with its own LIMIT kept as written,
    // a plain subquery under IN left alone.
    const struct {
        const char* sql;
        const char* sent;
    } written[] = {
        {"SELECT u.party FROM (SELECT party FROM tblPV UNION ALL SELECT party FROM tblRV) u",
         "SELECT u.party FROM (SELECT party FROM tblpv UNION ALL SELECT party FROM tblrv OFFSET 0) u"},
        {"SELECT x.billno FROM (SELECT billno FROM tblPVDet LIMIT 2) x WHERE x.billno IN (SELECT billno FROM tblPVDet)",
         "SELECT x.billno FROM (SELECT billno FROM tblpvdet LIMIT 2) x WHERE x.billno IN (SELECT billno FROM tblpvdet)"},
        {"WITH p AS NOT MATERIALIZED (SELECT party FROM tblPV) SELECT party FROM p",
         "WITH p AS MATERIALIZED (SELECT party FROM tblpv) SELECT party FROM p"},
        {"SELECT party FROM tblPV WHERE party IN (SELECT party FROM tblRV UNION SELECT 'x')",
         "SELECT party FROM tblpv WHERE party IN (SELECT party FROM tblrv UNION SELECT 'x' OFFSET 0)"},
    };
    for (const auto& w : written) {
        Reports::JudgedQuery tree;
        Reports::Refusal why;
        ASSERT_TRUE(Reports::judgeTree(QString::fromLatin1(w.sql), Reports::Grammar::PostgreSQL, &tree, &why))
            << w.sql << ": " << told(why);
        EXPECT_EQ(tree.text.toStdString(), w.sent);
    }
}

// A number is held to what money and counts need by its value, not its
// text: one written in the template (seven characters for 65,001 digits)
// is refused before any engine plans it, naming the number; a value handed
// where the template makes a number of it is refused naming its parameter.
TEST_P(ReportTest, ANumberPastAMoneysPlacesIsRefusedNamingTheNumberOrTheParameter)
{
    const struct {
        QString sql;
        QVariantList values;
        Reports::Refusal says;
    } cases[] = {
        {QStringLiteral("SELECT x * x IS NULL OR x * x IS NULL AS party FROM (SELECT 1e65000-1 AS x) t"), {},
         Reports::refused(Reason::Number, QStringLiteral("1e65000"))},
        {QStringLiteral("SELECT CAST(? AS numeric) * 2 AS party"), {QStringLiteral("9e130000")},
         Reports::refused(Reason::NumberValue, QStringLiteral("1"))},
        {QStringLiteral("SELECT CAST(? AS numeric) * 2 AS party"), {QStringLiteral("-0.%1").arg(QString(31, QLatin1Char('1')))},
         Reports::refused(Reason::NumberValue, QStringLiteral("1"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        QList<QSqlRecord> rows;
        QString error;
        EXPECT_FALSE(Reports::readInBackground(Db::kReport, c.sql, c.values, &rows, &error));
        EXPECT_EQ(error, Reports::refusalText(c.says));
        // Refused on the desk: no server process folds the number on.
        if (Schema::engineOf(Db::main()) == Schema::Engine::PostgreSQL)
            EXPECT_EQ(endlessRunning(), 0);
    }
    EXPECT_EQ(Reports::refusalText(cases[0].says).toStdString(),
              "the query writes the number 1e65000, which has more places than a template's number may have (30 on "
              "either side of the decimal point)");
    // Money and counts at their widest read.
    QList<QSqlRecord> rows;
    QString error;
    ASSERT_TRUE(Reports::readInBackground(Db::kReport, QStringLiteral("SELECT CAST(? AS numeric) * 2 AS party, "
                                                                      "123456789012345678.125 AS total"),
                                          {QStringLiteral("999999999999999.999")}, &rows, &error))
        << error.toStdString();
    EXPECT_EQ(rows.size(), 1);
    // A template's parameter is named.
    const QString file = rpt(QStringLiteral("rptPV13.rpx"));
    writeFile(file, smallTemplate(QStringLiteral("<parameter name=\"amount\" type=\"text\"/>"),
                                  QStringLiteral("SELECT party FROM tblPV WHERE CAST(:amount AS numeric) > 0")));
    DialogSeam::clear();
    EXPECT_FALSE(modReport::openReport(file, QString(), {QStringLiteral("9e130000")}));
    const QString named = Reports::refusalText(Reports::refused(Reason::NumberValue, QStringLiteral("amount")));
    EXPECT_TRUE(DialogSeam::messages().join('|').contains(named)) << DialogSeam::messages().join('|').toStdString();
}

// A number is read as the server's number inputs read it (blanks about it,
// blanks and a sign after its exponent, hexadecimal, Infinity and NaN) and
// held to a number's places wherever it stands; a text the query computes
// becomes a number only where it is a column's own value. All judged on the
// desk, before any engine plans it, in the template, as a handed value and
// as a default.
TEST_P(ReportTest, ANumberIsReadAsTheServerReadsItWhereverItStands)
{
    const auto number = [](const QString& n) { return Reports::refused(Reason::Number, n); };
    const auto endless = [](const QString& n) { return Reports::refused(Reason::NotANumber, n); };
    const auto computed = [](const QString& made) { return Reports::refused(Reason::ComputedNumber, made); };
    const struct {
        QString sql;
        Reports::Refusal says;
    } cases[] = {
        {QStringLiteral("SELECT GREATEST(0.5, '1e65000') AS party"), number(QStringLiteral("1e65000"))},
        {QStringLiteral("SELECT COALESCE(NULL, '1e 65000') AS party"), number(QStringLiteral("1e 65000"))},
        {QStringLiteral("SELECT CASE WHEN billno = '1' THEN 0.5 ELSE '1E\t+65000' END AS party FROM tblPVDet"),
         number(QStringLiteral("1E\t+65000"))},
        {QStringLiteral("SELECT NULLIF(' 1e65000 ', 0) AS party"), number(QStringLiteral("1e65000"))},
        {QStringLiteral("SELECT 0.5 AS party UNION SELECT '-1e-65000'"), number(QStringLiteral("-1e-65000"))},
        {QStringLiteral("SELECT billno AS party FROM tblPVDet WHERE amount IN (1, ' Infinity')"),
         endless(QStringLiteral("Infinity"))},
        {QStringLiteral("SELECT x + 0 AS party FROM (SELECT '-nan' AS x) d"), endless(QStringLiteral("-nan"))},
        {QStringLiteral("SELECT billno AS party FROM tblPVDet WHERE amount > '0x1p400'"), number(QStringLiteral("0x1p400"))},
        {QStringLiteral("SELECT sum(amount) OVER (ORDER BY amount RANGE BETWEEN '1e 65000' PRECEDING AND CURRENT ROW) "
                        "AS party FROM tblPVDet"),
         number(QStringLiteral("1e 65000"))},
        {QStringLiteral("SELECT CAST(lpad('1', 1000, '9') AS numeric) AS party"), computed(QStringLiteral("numeric"))},
        {QStringLiteral("SELECT CAST('9' || billno AS decimal) AS party FROM tblPVDet"), computed(QStringLiteral("numeric"))},
        {QStringLiteral("SELECT CAST(x AS numeric) AS party FROM (SELECT concat('9', '9') AS x) d"),
         computed(QStringLiteral("numeric"))},
        {QStringLiteral("SELECT CAST(COALESCE(upper(billno), '1') AS numeric) AS party FROM tblPVDet"),
         computed(QStringLiteral("numeric"))},
        {QStringLiteral("SELECT CAST((SELECT rpad('1', 999, '0')) AS numeric) AS party"), computed(QStringLiteral("numeric"))},
        {QStringLiteral("SELECT CAST(x AS numeric) AS party FROM (SELECT billno AS x FROM tblPVDet UNION "
                        "SELECT substr(descr, 1, 3) FROM tblPVDet) u"),
         computed(QStringLiteral("numeric"))},
        {QStringLiteral("SELECT amount * CAST(substr(billno, 1) AS text) AS party FROM tblPVDet"),
         computed(QStringLiteral("*"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        QList<QSqlRecord> rows;
        QString error;
        EXPECT_FALSE(Reports::readInBackground(Db::kReport, c.sql, {}, &rows, &error));
        EXPECT_EQ(error.toStdString(), Reports::refusalText(c.says).toStdString());
    }
    EXPECT_EQ(Reports::refusalText(computed(QStringLiteral("numeric"))).toStdString(),
              "the query makes a number (\"numeric\") of a text it computes; a template makes a number only of a "
              "column, a number it writes or a parameter");
    // Handed over, in any of the server's spellings.
    for (const char* value : {"1e 65000", "1E\t+65000", " 1e65000 ", "Infinity", "-inf", "NaN", "0x1p400",
                              "0.0000000000000000000000000000001"}) {
        SCOPED_TRACE(value);
        QList<QSqlRecord> rows;
        QString error;
        EXPECT_FALSE(Reports::readInBackground(Db::kReport, QStringLiteral("SELECT CAST(? AS numeric) AS party"),
                                               {QString::fromLatin1(value)}, &rows, &error));
        EXPECT_EQ(error, Reports::refusalText(Reports::refused(Reports::isEndlessNumber(QString::fromLatin1(value))
                                                                   ? Reason::NotANumberValue
                                                                   : Reason::NumberValue,
                                                               QStringLiteral("1"))));
    }
    // A column's own value, a number within the places and a text that is
    // no number read.
    for (const auto& [sql, values] : std::initializer_list<std::pair<QString, QVariantList>>{
             {QStringLiteral("SELECT CAST(amount AS numeric) AS party FROM tblPVDet"), {}},
             {QStringLiteral("SELECT CAST(? AS numeric) AS party, CASE WHEN 1 = 1 THEN ' 1e5 ' ELSE 0.5 END AS total"),
              {QStringLiteral(" 12.50 ")}},
             {QStringLiteral("SELECT billno AS party FROM tblPVDet WHERE billno <> 'Nancy' AND billno <> ?"),
              {QStringLiteral("1e 5x")}},
         }) {
        SCOPED_TRACE(sql.toStdString());
        QList<QSqlRecord> rows;
        QString error;
        EXPECT_TRUE(Reports::readInBackground(Db::kReport, sql, values, &rows, &error)) << error.toStdString();
        EXPECT_FALSE(rows.isEmpty());
    }
    // A template's default is refused when the template opens, naming its parameter.
    const QString file = rpt(QStringLiteral("rptPV13.rpx"));
    for (const char* def : {"1e 65000", "1E&#9;+65000", " Infinity "}) {
        writeFile(file, smallTemplate(QStringLiteral("<parameter name=\"amount\" type=\"text\" default=\"%1\"/>")
                                          .arg(QString::fromLatin1(def)),
                                      QStringLiteral("SELECT party FROM tblPV WHERE CAST(:amount AS numeric) > 0")));
        Report r;
        QString error;
        EXPECT_FALSE(r.load(file, &error)) << def;
        EXPECT_TRUE(error.contains(Reports::refusalText(Reports::refused(
            Reports::isEndlessNumber(QString::fromLatin1(def)) ? Reason::NotANumberValue : Reason::NumberValue,
            QStringLiteral("amount")))))
            << def << ": " << error.toStdString();
    }
}

// A format of an interval writes its whole hours, seconds and days (HH24 of
// an interval of a million years is ten digits): thirty such formats joined
// are past the growth a value may have, whatever the pattern's own length.
TEST(ReportQuery, AFormatIsCountedAtItsWidestOverAnInterval)
{
    for (const char* pattern : {"HH24", "SSSS", "DDD"}) {
        SCOPED_TRACE(pattern);
        const QString sql = QStringLiteral("SELECT concat(%1) AS party FROM (SELECT INTERVAL '2562047788 hours' AS i) t")
                                .arg(QStringList(30, QStringLiteral("to_char(i, '%1')").arg(QLatin1String(pattern))).join(", "));
        Reports::JudgedQuery q;
        Reports::Refusal why;
        EXPECT_FALSE(Reports::judgeTree(sql, Reports::Grammar::PostgreSQL, &q, &why));
        EXPECT_EQ(why.reason, Reason::Growth) << told(why);
    }
}

// An unclosed comment is told as a comment, an unclosed quote as a quote,
// when the template opens on both engines and when the server's grammar
// judges the reading (SQLite reads a comment to the text's end).
TEST_P(ReportTest, AnUnclosedCommentIsToldAsAComment)
{
    const bool pg = Schema::engineOf(Db::main()) == Schema::Engine::PostgreSQL;
    const struct {
        QString sql;
        Reason reason;
    } cases[] = {
        {QStringLiteral("SELECT party FROM tblPV /* the rest"), Reason::Comment},
        {QStringLiteral("SELECT party FROM tblPV WHERE party = 'open"), Reason::UnclosedQuote},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        const QString says = Reports::refusalText(Reports::refused(c.reason));
        EXPECT_TRUE(refusal(c.sql).contains(says)) << says.toStdString();
        if (!pg)
            continue;
        QList<QSqlRecord> rows;
        QString error;
        EXPECT_FALSE(Reports::readInBackground(Db::kReport, c.sql, {}, &rows, &error));
        EXPECT_EQ(error, says);
    }
}

// A reading the server's bound on temporary files stops is told as that
// bound, with its size, from the server's own words.
TEST_P(ReportTest, OnTheServerTheTemporaryFilesBoundIsToldAsABound)
{
    if (Schema::engineOf(Db::main()) != Schema::Engine::PostgreSQL)
        GTEST_SKIP() << "the server's";
    QString why;
    {
        Db::Transaction tx(Db::main(), Db::Transaction::Mode::ReadOnly);
        ASSERT_TRUE(tx.ok());
        Db::exec(Db::main(), QStringLiteral("SET LOCAL temp_file_limit = '1MB'"));
        Db::exec(Db::main(), QStringLiteral("SET LOCAL work_mem = '64kB'"));
        EXPECT_FALSE(Db::exec(Db::main(),
                              QStringLiteral("SELECT count(*) FROM (SELECT g::text AS t FROM generate_series(1, 500000) g "
                                             "ORDER BY 1) s"),
                              {}, &why));
    }
    const Reports::Refusal r = Reports::fromDatabase(why);
    EXPECT_EQ(r.reason, Reason::TempFiles) << why.toStdString();
    EXPECT_EQ(Reports::refusalText(r).toStdString(),
              "the query needed more than 1 MB of temporary files on the server, the most a report's reading may write");
}

// A value handed to a template counts as a quoted text of its length: one
// longer is refused before anything runs, naming its parameter, whether it
// was given or is the template's default; a pattern joined from a value
// stays within a pattern's bound.
TEST_P(ReportTest, AValueLongerThanAQuotedTextIsRefusedNamingItsParameter)
{
    const QString file = rpt(QStringLiteral("rptPV13.rpx"));
    const QString query = QStringLiteral("SELECT party FROM tblPV WHERE party LIKE :who || '%'");
    const QString longer(Reports::kMaxQueryText + 1, QLatin1Char('A'));
    const QString named = Reports::refusalText(Reports::refused(Reason::LongValue, QStringLiteral("who")));
    writeFile(file, smallTemplate(QStringLiteral("<parameter name=\"who\" type=\"text\" default=\"%1\"/>").arg(longer), query));
    Report r;
    QString error;
    EXPECT_FALSE(r.load(file, &error));
    EXPECT_TRUE(error.contains(named)) << error.toStdString();

    writeFile(file, smallTemplate(QStringLiteral("<parameter name=\"who\" type=\"text\"/>"), query));
    const struct {
        QString value;
        QString says;
    } cases[] = {
        {longer, named},
        {QString(Reports::kMaxServerPatternBytes, QLatin1Char('A')),
         Reports::refusalText(Reports::refused(Reason::Pattern, QString::number(Reports::kMaxServerPatternBytes)))},
        {QStringLiteral("ALPHA"), QString()},
    };
    for (const auto& c : cases) {
        DialogSeam::clear();
        EXPECT_EQ(modReport::openReport(file, QString(), {c.value}), c.says.isEmpty());
        const QStringList said = DialogSeam::messages();
        EXPECT_EQ(c.says.isEmpty() ? said.isEmpty() : said.join('|').contains(c.says), true)
            << said.join('|').toStdString();
    }
}

// On the server, with every kind of login: what a template hands the server
// at run time is bounded before the server works (a 900 KB value joined 64
// times, a 100 KB pattern over a long text, tables by the hundred), no
// server process passes 300 MB or works on 3 s after a reading ends, and
// the reading's time zone is the desk's (whatever this machine's) whatever the
// login's.
TEST_P(ReportTest, OnTheServerWhatATemplateHandsItIsBoundedWithEveryLogin)
{
    if (Schema::engineOf(Db::main()) != Schema::Engine::PostgreSQL)
        GTEST_SKIP() << "the server's";
    ServerLogins logins;
    for (const QString& login : {logins.creator, logins.plain})
        logins.admin(QStringLiteral("ALTER ROLE %1 SET TimeZone = '%2'").arg(Schema::quotedName(login), otherZone()));
    // Balanced UNION ALLs of `selects` SELECTs of `tables` report tables each.
    const auto tablesOf = [](int selects, int tables) {
        QStringList from;
        for (int i = 0; i < tables; ++i)
            from << QStringLiteral("tblPVDet t%1").arg(i);
        QStringList parts(selects, QStringLiteral("SELECT count(*)::text AS party FROM ") + from.join(", "));
        while (parts.size() > 1) {
            QStringList next;
            for (int i = 0; i + 1 < parts.size(); i += 2)
                next << QStringLiteral("(%1 UNION ALL %2)").arg(parts.at(i), parts.at(i + 1));
            parts = next;
        }
        return QStringLiteral("SELECT party FROM %1 u").arg(parts.first());
    };
    const QString joined64 = QStringLiteral("SELECT length(v)::text AS party FROM (SELECT %1 AS v FROM (SELECT %1 AS v "
                                            "FROM (SELECT ?::text AS v) a) b) c")
                                 .arg(QStringList(8, QStringLiteral("v")).join(QLatin1String(" || ")));
    const struct {
        const char* what;
        QString sql;
        QVariantList values;
        Reason reason;
        QString value;
    } cases[] = {
        {"a 900 KB value joined 64 times", joined64, {QString(900 * 1024, QLatin1Char('x'))}, Reason::LongValue,
         QStringLiteral("1")},
        {"a 100 KB LIKE pattern over a long text",
         QStringLiteral("SELECT count(*)::text AS party FROM (%1) h WHERE h.v LIKE ?").arg(doubled('a', 1000, 6)),
         {QString(100 * 1024, QLatin1Char('%')) + QLatin1Char('b')}, Reason::LongValue, QStringLiteral("1")},
        {"a pattern joined past a pattern's bound",
         QStringLiteral("SELECT party FROM tblPV WHERE party ILIKE '%' || ? || '%'"),
         {QString(Reports::kMaxServerPatternBytes - 1, QLatin1Char('%'))}, Reason::Pattern,
         QString::number(Reports::kMaxServerPatternBytes)},
        {"32 x 11 tables", tablesOf(32, 11), {}, Reason::FromTables, QString::number(Reports::kMaxFromTables)},
        {"64 x 10 tables", tablesOf(64, 10), {}, Reason::AllTables, QString::number(Reports::kMaxTables)},
    };
    const auto idle = [] { return QTest::qWaitFor([] { return endlessRunning() == 0; }, 10000); };
    for (const QString& login : logins.all()) {
        SCOPED_TRACE(login.toStdString());
        const QString name = QStringLiteral("as_") + login;
        {
            QSqlDatabase db = logins.open(login, name);
            ASSERT_TRUE(db.isOpen()) << db.lastError().text().toStdString();
            if (login == logins.superuser)
                Db::exec(db, QStringLiteral("SET TimeZone = '%1'").arg(otherZone()));
            const int pid = peakReset(db);
            ASSERT_GT(pid, 0) << "the peak mark is reset";
            const auto lastStatement = [&] {
                return Db::scalar(Db::main(), QStringLiteral("SELECT query FROM pg_stat_activity WHERE pid = ?"), {pid})
                    .toString();
            };
            const QString before = lastStatement();
            for (const auto& c : cases) {
                SCOPED_TRACE(c.what);
                QList<QSqlRecord> rows;
                Reports::Refusal why;
                EXPECT_FALSE(Reports::readLimited(db, c.sql, c.values, &rows, &why));
                EXPECT_EQ(why.reason, c.reason) << told(why);
                EXPECT_EQ(why.value, c.value) << told(why);
                EXPECT_EQ(lastStatement(), before) << "refused before the server was sent anything";
                EXPECT_TRUE(idle());
            }
            // The login's own time zone is not the reading's, and stays the login's.
            QList<QSqlRecord> rows;
            Reports::Refusal why;
            ASSERT_TRUE(Reports::readLimited(db, QStringLiteral("SELECT to_char(date_trunc('day', CURRENT_DATE), 'TZ') "
                                                                "AS party"),
                                             {}, &rows, &why))
                << told(why);
            ASSERT_EQ(rows.size(), 1);
            EXPECT_EQ(rows.first().value(0).toString(),
                      inDesksZone(QStringLiteral("to_char(date_trunc('day', CURRENT_DATE), 'TZ')")));
            EXPECT_EQ(Db::scalar(db, QStringLiteral("SHOW TimeZone")).toString(), otherZone());
            EXPECT_TRUE(idle());
            const long peak = processKb(QString::number(pid), "VmHWM");
            EXPECT_GT(peak, 0);
            EXPECT_LT(peak, 300 * 1024);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

// A bounded cast keeps the column's name the engine gives the cast itself,
// and the value inside it is evaluated once: a subquery runs once a row.
TEST_P(ReportTest, ABoundedCastKeepsItsNameAndRunsItsValueOnce)
{
    const bool pg = Schema::engineOf(Db::main()) == Schema::Engine::PostgreSQL;
    QString error;
    ASSERT_TRUE(Db::exec(Db::main(), QStringLiteral("INSERT INTO tblChequeDet (compAutokey, party, amt) VALUES (1, 'N', 1.50)"),
                         {}, &error))
        << error.toStdString();
    QStringList queries = {QStringLiteral("SELECT CAST(amt AS numeric) FROM tblChequeDet"),
                           QStringLiteral("SELECT CAST('1.5' AS numeric), CAST(CAST(amt AS decimal) AS numeric) FROM tblChequeDet")};
    // (SQLite finds the name in any case and names the column by its text,
    // quotes and all.)
    if (!pg)
        queries << QStringLiteral("SELECT \"PvNo\" FROM tblPV a FULL JOIN tblPV b USING (\"pvno\")");
    if (pg)
        queries << QStringLiteral("SELECT '1.5'::numeric, amt::dec, (SELECT max(amt) FROM tblChequeDet)::numeric FROM tblChequeDet");
    for (const QString& sql : queries) {
        SCOPED_TRACE(sql.toStdString());
        QList<QSqlRecord> rows;
        Reports::Refusal why;
        ASSERT_TRUE(Reports::readLimited(QSqlDatabase::database(Db::kReport), sql, {}, &rows, &why)) << told(why);
        ASSERT_FALSE(rows.isEmpty());
        QSqlQuery plain(Db::main());
        ASSERT_TRUE(plain.exec(sql)) << plain.lastError().text().toStdString();
        QStringList read, bare;
        for (int c = 0; c < rows.first().count(); ++c)
            read << rows.first().fieldName(c);
        for (int c = 0; c < plain.record().count(); ++c)
            bare << plain.record().fieldName(c);
        EXPECT_EQ(read, bare);
    }
    if (!pg)
        return;
    QList<QSqlRecord> rows;
    Reports::Refusal why;
    ASSERT_TRUE(Reports::readLimited(QSqlDatabase::database(Db::kReport), queries.last(), {}, &rows, &why)) << told(why);
    QStringList names;
    for (int c = 0; c < rows.first().count(); ++c)
        names << rows.first().fieldName(c);
    EXPECT_EQ(names, (QStringList{QStringLiteral("numeric"), QStringLiteral("amt"), QStringLiteral("max")}));
    // The text the server is sent, planned and run with the reading's domain:
    // the subquery inside the cast runs once for each voucher.
    Reports::JudgedQuery tree;
    ASSERT_TRUE(Reports::judgeTree(QStringLiteral("SELECT CAST((SELECT count(*) FROM tblPVDet d WHERE d.pvauto = "
                                                  "v.chkAutokey) AS numeric) AS n FROM tblPV v"),
                                   Reports::Grammar::PostgreSQL, &tree, &why))
        << told(why);
    Db::Transaction tx(Db::main());
    ASSERT_TRUE(Db::exec(Db::main(), Reports::numberDomainStatement(), {}, &error)) << error.toStdString();
    const QJsonDocument plan = QJsonDocument::fromJson(
        Db::scalar(Db::main(), QStringLiteral("EXPLAIN (ANALYZE, FORMAT JSON) ") + tree.text).toByteArray());
    const int vouchers = Db::scalar(Db::main(), QStringLiteral("SELECT count(*) FROM tblPV")).toInt();
    ASSERT_GT(vouchers, 0);
    // Every run of a subplan, at any depth of the plan.
    std::function<int(const QJsonValue&)> subplanLoops = [&](const QJsonValue& v) {
        int loops = 0;
        const QJsonObject o = v.toObject();
        if (o.contains(QLatin1String("Subplan Name")))
            loops += o.value(QLatin1String("Actual Loops")).toInt();
        for (const QJsonValue& child : o.value(QLatin1String("Plans")).toArray())
            loops += subplanLoops(child);
        return loops;
    };
    EXPECT_EQ(subplanLoops(plan.array().at(0).toObject().value(QLatin1String("Plan"))), vouchers);
}

// On the embedded database what only SQLite reads (its "==", a derived
// table without a name) is refused with a sentence, never read unmeasured.
TEST_P(ReportTest, WhatOnlySqliteReadsIsRefusedWithASentence)
{
    if (Schema::engineOf(Db::main()) == Schema::Engine::PostgreSQL)
        GTEST_SKIP() << "the embedded database's";
    const struct {
        const char* sql;
        const char* says;
    } cases[] = {
        {"SELECT a FROM (SELECT a || a || a AS a FROM (SELECT party AS a FROM tblPV))",
         "the query uses a form only the embedded database reads, which a template may not use (write = for ==, and "
         "name each subquery in FROM)"},
        {"SELECT party FROM tblPV WHERE cno == 1", "the query uses the operator \"==\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        QList<QSqlRecord> rows;
        Reports::Refusal why;
        EXPECT_FALSE(Reports::readLimited(QSqlDatabase::database(Db::kReport), QString::fromLatin1(c.sql), {}, &rows, &why));
        EXPECT_TRUE(Reports::refusalText(why).startsWith(QLatin1String(c.says))) << Reports::refusalText(why).toStdString();
    }
}

// A recursion that doubles its text, deep inside a subquery, is refused
// before it runs on both engines: by the template check, and on the reading
// itself (SQLite's authorizer, the server's plan), in far less than its
// time limit.
// A WITH part named after the table it reads: on the server, without
// RECURSIVE, the name within is the table, and the reading gives the
// table's rows; SQLite would read it as recursive, and the refusal says so.
TEST_P(ReportTest, AWithPartNamedAfterItsTableReadsTheTableOnTheServer)
{
    const bool pg = Schema::engineOf(Db::main()) == Schema::Engine::PostgreSQL;
    QSqlDatabase db = QSqlDatabase::database(Db::kReport);
    QList<QSqlRecord> plain, named;
    Reports::Refusal why;
    ASSERT_TRUE(Reports::readLimited(db, QStringLiteral("SELECT party FROM tblPV ORDER BY party"), {}, &plain, &why))
        << told(why);
    const bool read = Reports::readLimited(
        db, QStringLiteral("WITH tblPV AS (SELECT party FROM tblPV) SELECT party FROM tblPV ORDER BY party"), {}, &named,
        &why);
    if (!pg) {
        EXPECT_FALSE(read);
        EXPECT_EQ(why.reason, Reason::SelfNamedPart) << told(why);
        EXPECT_NE(told(why).find("\"tblPV\""), std::string::npos) << told(why);
        return;
    }
    ASSERT_TRUE(read) << told(why);
    ASSERT_FALSE(plain.isEmpty());
    ASSERT_EQ(named.size(), plain.size());
    for (int i = 0; i < plain.size(); ++i)
        EXPECT_EQ(named.at(i).value(0), plain.at(i).value(0));
}

TEST_P(ReportTest, ARecursionIsRefusedBeforeItRuns)
{
    const bool pg = Schema::engineOf(Db::main()) == Schema::Engine::PostgreSQL;
    const Reports::QueryLimits kept = Reports::queryLimits();
    Reports::setQueryLimits({10000, 60000});
    const QString doubling =
        QStringLiteral("SELECT party FROM tblPV WHERE EXISTS (SELECT 1 FROM (WITH RECURSIVE t(s) AS (SELECT 'x' "
                       "UNION ALL SELECT s || s FROM t) SELECT s FROM t) x WHERE length(s) < 0)");
    QStringList readings = {doubling};
    // SQLite takes a query that names itself as recursive without the word,
    // and says so of the part.
    if (!pg)
        readings << QStringLiteral("SELECT party FROM tblPV WHERE EXISTS (SELECT 1 FROM (WITH t(s) AS (SELECT 'x' "
                                   "UNION ALL SELECT s || s FROM t) SELECT s FROM t) x WHERE length(s) < 0)");
    QElapsedTimer took;
    took.start();
    EXPECT_TRUE(refusal(doubling).contains(QLatin1String("recursive")));
    for (const QString& sql : readings) {
        SCOPED_TRACE(sql.toStdString());
        QList<QSqlRecord> rows;
        Reports::Refusal error;
        EXPECT_FALSE(Reports::readLimited(QSqlDatabase::database(Db::kReport), sql, {}, &rows, &error));
        EXPECT_EQ(error.reason, sql == doubling ? Reason::Recursive : Reason::SelfNamedPart) << told(error);
    }
    EXPECT_LT(took.elapsed(), 30000) << "refused, not stopped at the 60 s limit";
    Reports::setQueryLimits(kept);
}

// The plan check and the reading run under the same settings, whatever the
// login's own (a zone not the desk's, its own date and interval styles):
// no value and no refusal, whether the server meets it while planning or
// while reading, shows the login's zone or styles.
TEST_P(ReportTest, OnTheServerNoSettingOfTheLoginReachesAValueOrAMessage)
{
    if (Schema::engineOf(Db::main()) != Schema::Engine::PostgreSQL)
        GTEST_SKIP() << "the server's";
    ServerLogins logins;
    const QString settings = QStringLiteral("SET TimeZone = '%1'; SET DateStyle = 'SQL, DMY'; "
                                            "SET IntervalStyle = 'iso_8601'")
                                 .arg(otherZone());
    // How the login's zone would show, and how the desk's does.
    const QStringList loginShows = otherZone() == QLatin1String("Asia/Kolkata")
                                       ? QStringList{QStringLiteral("IST"), QStringLiteral("+05:30"), QStringLiteral("19800")}
                                       : QStringList{QStringLiteral("-04"), QStringLiteral("14400")};
    for (const QString& login : {logins.creator, logins.plain})
        for (const QString& set : settings.split(QStringLiteral("; ")))
            logins.admin(QStringLiteral("ALTER ROLE %1 %2").arg(Schema::quotedName(login), set));
    const QString midnight = QStringLiteral("date_trunc('day', CAST('2027-01-15' AS date))");
    // A constant the planner works out while it weighs the condition, and
    // the same fault where the server meets it only when it reads.
    const QString faults[] = {
        QStringLiteral("SELECT party FROM tblPV WHERE chkAutokey = CAST(to_char(%1, 'TZ') AS integer)").arg(midnight),
        QStringLiteral("SELECT party FROM tblPV WHERE chkAutokey = CAST(CAST(%1 AS text) AS integer)").arg(midnight),
        QStringLiteral("SELECT party FROM tblPV WHERE CAST(to_char(%1, 'TZ') || party AS integer) = 1").arg(midnight),
    };
    logins.eachWithinMemory([&](QSqlDatabase& db, const QString& login) {
        if (login == logins.superuser)
            for (const QString& set : settings.split(QStringLiteral("; ")))
                Db::exec(db, set);
        ASSERT_EQ(Db::scalar(db, QStringLiteral("SHOW TimeZone")).toString(), otherZone());
        for (const QString& sql : faults) {
            SCOPED_TRACE(sql.toStdString());
            QList<QSqlRecord> rows;
            Reports::Refusal why;
            EXPECT_FALSE(Reports::readLimited(db, sql, {}, &rows, &why));
            const QString said = Reports::refusalText(why) + why.value + why.detail;
            EXPECT_TRUE(said.contains(inDesksZone(QStringLiteral("to_char(%1, 'TZ')").arg(midnight))) ||
                        said.contains(inDesksZone(QStringLiteral("CAST(%1 AS text)").arg(midnight))))
                << said.toStdString();
            for (const QString& shown : loginShows)
                EXPECT_FALSE(said.contains(shown)) << said.toStdString();
        }
        QList<QSqlRecord> rows;
        Reports::Refusal why;
        ASSERT_TRUE(Reports::readLimited(db,
                                         QStringLiteral("SELECT CAST(%1 AS text) || ' ' || to_char(%1, 'TZ') || ' ' "
                                                        "|| CAST(INTERVAL '3 days' AS text) AS party")
                                             .arg(midnight),
                                         {}, &rows, &why))
            << told(why);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.first().value(0).toString(),
                  inDesksZone(QStringLiteral("CAST(%1 AS text) || ' ' || to_char(%1, 'TZ') || ' ' || "
                                             "CAST(INTERVAL '3 days' AS text)")
                                  .arg(midnight)));
    });
}

// Joins and subqueries an office writes read over two thousand cheques on
// both engines, with every login on the server (the reading plans without
// hash joins or hashed grouping, so nothing is refused for one), and give
// what the engine gives the same query run plainly: EXISTS, NOT EXISTS, IN
// and = ANY in WHERE, IN in an outer join's ON, a search by part of a name
// over a left join, four tables joined, the LEFT JOIN (SELECT DISTINCT ...)
// the refusals advise, and queries in brackets joined by UNION ALL.
TEST_P(ReportTest, OrdinaryJoinsAndSubqueriesReadAsTheEngineAnswersThem)
{
    const bool pg = Schema::engineOf(Db::main()) == Schema::Engine::PostgreSQL;
    QString error;
    ASSERT_TRUE(Db::exec(Db::main(),
                         QStringLiteral("WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < 2000) "
                                        "INSERT INTO tblChequeDet (compAutokey, AccAutokey, party, amt, cno) SELECT 1, 1, "
                                        "CASE WHEN n % 10 = 0 THEN 'ALPHA TRADING' ELSE 'Party ' || (n % 50) END, n, n "
                                        "FROM g"),
                         {}, &error))
        << error.toStdString();
    for (int i = 0; i < 20; ++i)
        addVoucher(100 + i, QStringLiteral("P%1").arg(i), QStringLiteral("Party %1").arg(i * 3), i % 4);
    if (pg)
        ASSERT_TRUE(Db::exec(Db::main(), QStringLiteral("ANALYZE"), {}, &error)) << error.toStdString();
    const struct {
        const char* what;
        QString sql;
        QVariantList values = {};
        bool serverOnly = false;  // SQLite has no = ANY
    } templates[] = {
        {"NOT EXISTS", QStringLiteral("SELECT v.party FROM tblPV v WHERE NOT EXISTS (SELECT 1 FROM tblChequeDet c "
                                      "WHERE c.party = v.party)")},
        {"EXISTS", QStringLiteral("SELECT v.pvno, v.party FROM tblPV v WHERE EXISTS (SELECT 1 FROM tblPVDet d WHERE "
                                  "d.pvauto = v.chkAutokey AND d.amount > 150)")},
        {"IN", QStringLiteral("SELECT c.party, c.amt FROM tblChequeDet c WHERE c.party IN (SELECT v.party FROM tblPV v)")},
        {"= ANY", QStringLiteral("SELECT c.party, c.cno FROM tblChequeDet c WHERE c.cno = ANY (SELECT d.pvauto FROM "
                                 "tblPVDet d)"),
         {}, true},
        {"IN in an outer join's ON",
         QStringLiteral("SELECT c.cno, v.pvno FROM tblChequeDet c LEFT JOIN tblPV v ON v.party = c.party AND "
                        "v.chkAutokey IN (SELECT d.pvauto FROM tblPVDet d)")},
        {"part of a name over a left join",
         QStringLiteral("SELECT c.party, c.amt, v.pvno FROM tblChequeDet c LEFT JOIN tblPV v ON v.chkAutokey = c.cno "
                        "WHERE c.party ILIKE '%' || :name || '%'"),
         {QStringLiteral("trad")}},
        {"a match ignoring case, and its NOT",
         QStringLiteral("SELECT c.cno, c.party FROM tblChequeDet c WHERE c.party ilike :name ESCAPE '!' AND "
                        "c.party NOT ILIKE 'alpha%'"),
         {QStringLiteral("PARTY 1%")}},
        {"four tables",
         QStringLiteral("SELECT v.pvno, d.billno, c.cno, a.AccNo FROM tblPV v JOIN tblPVDet d ON d.pvauto = v.chkAutokey "
                        "JOIN tblChequeDet c ON c.party = v.party LEFT JOIN tblAccount a ON a.AccAutokey = c.AccAutokey")},
        {"LEFT JOIN (SELECT DISTINCT ...)",
         QStringLiteral("SELECT c.cno, CASE WHEN s.party IS NOT NULL THEN 'paid' END AS paid FROM tblChequeDet c "
                        "LEFT JOIN (SELECT DISTINCT party FROM tblPV) s ON s.party = c.party")},
        {"LEFT JOIN (SELECT DISTINCT ...) for NOT",
         QStringLiteral("SELECT c.cno FROM tblChequeDet c LEFT JOIN (SELECT DISTINCT d.pvauto FROM tblPVDet d) s "
                        "ON s.pvauto = c.cno WHERE s.pvauto IS NULL")},
        {"queries in brackets",
         QStringLiteral("(SELECT party FROM tblPV ORDER BY party LIMIT 2) UNION ALL (SELECT billno FROM tblPVDet "
                        "ORDER BY billno DESC LIMIT 3)")},
        {"a query in brackets", QStringLiteral("(SELECT party, count(*) AS n FROM tblChequeDet GROUP BY party)")},
    };
    const auto readEach = [&](QSqlDatabase& db) {
        for (const auto& t : templates) {
            if (t.serverOnly && !pg)
                continue;
            SCOPED_TRACE(t.what);
            QString positional;
            QStringList names;
            Reports::Refusal why;
            EXPECT_TRUE(Reports::checkQuery(t.sql, &positional, &names, &why)) << told(why);
            QList<QSqlRecord> rows;
            EXPECT_TRUE(Reports::readLimited(db, positional, t.values, &rows, &why)) << told(why);
            // (SQLite itself reads no query in brackets, and has no ILIKE:
            // its LIKE ignores the case of A to Z, as the server's ILIKE
            // does for this data.)
            const QStringList plain = plainRows(
                pg ? positional
                   : Reports::sqliteBracketedSelects(positional).replace(QLatin1String("ILIKE"), QLatin1String("LIKE"),
                                                                         Qt::CaseInsensitive),
                t.values);
            EXPECT_FALSE(plain.isEmpty());
            EXPECT_EQ(rowTexts(rows), plain);
        }
    };
    if (!pg) {
        QSqlDatabase db = QSqlDatabase::database(Db::kReport);
        readEach(db);
        return;
    }
    ServerLogins logins;
    logins.eachWithinMemory([&](QSqlDatabase& db, const QString&) { readEach(db); });
}

// Comparisons of comparisons, tests and lists, in the brackets they need,
// read as the engine answers the template's own text: on the server the text
// sent keeps every bracket the server reads by.
TEST_P(ReportTest, BracketedComparisonsReadAsTheEngineAnswersTheTemplate)
{
    QString error;
    ASSERT_TRUE(Db::exec(Db::main(),
                         QStringLiteral("INSERT INTO tblChequeDet (compAutokey, ref, party, amt, cno) VALUES "
                                        "(1, 'b', 'x', 10, 4000), (1, 'b', 'y', 20, 6000), (1, 'b', NULL, 30, NULL)"),
                         {}, &error))
        << error.toStdString();
    for (const char* sql :
         {"SELECT cno, ((cno > 5000) < (cno IS NULL)) IN (false) AS x FROM tblChequeDet WHERE ref = 'b'",
          "SELECT amt, (party = 'x') IN (false) AS x FROM tblChequeDet WHERE ref = 'b'",
          "SELECT amt, (amt > 15) = (cno IS NOT NULL) AS x, (party LIKE 'x%') IS NOT TRUE AS y, "
          "-(amt - 5) * 2 AS z FROM tblChequeDet WHERE ref = 'b'",
          "SELECT amt FROM tblChequeDet WHERE ref = 'b' AND (cno BETWEEN 1 AND 5000) = (party IS DISTINCT FROM 'y')"}) {
        SCOPED_TRACE(sql);
        QList<QSqlRecord> rows;
        EXPECT_TRUE(Reports::readInBackground(Db::kReport, QString::fromLatin1(sql), {}, &rows, &error))
            << error.toStdString();
        const QStringList plain = plainRows(QString::fromLatin1(sql), {});
        EXPECT_FALSE(plain.isEmpty());
        EXPECT_EQ(rowTexts(rows), plain);
    }
}

// Each refusal says what the template wrote: infinity and NaN as no
// number, an array as an array, a NUL as a NUL, a long name as a name, the
// server's clock with the spellings that read the desk's.
TEST_P(ReportTest, ARefusalSaysWhatTheTemplateWrote)
{
    const bool pg = Schema::engineOf(Db::main()) == Schema::Engine::PostgreSQL;
    const struct {
        QString sql;
        Reason reason;
        const char* says;
        const char* readingSays = nullptr;  // what the reading without the check says, where not the same
    } cases[] = {
        {QStringLiteral("SELECT party FROM tblPV WHERE party <> '-inf'"), Reason::NotANumber,
         "the query writes -inf, which is no number a reading takes (infinity and NaN are not)"},
        {QStringLiteral("SELECT party FROM tblPV WHERE party <> 'NaN' AND party <> 'Infinity'"), Reason::NotANumber,
         "the query writes NaN, which is no number a reading takes (infinity and NaN are not)"},
        {QStringLiteral("SELECT CAST(party AS integer[]) AS party FROM tblPV"), Reason::Part,
         "the query uses an array ([]), which a template may not use",
         pg ? "the query converts a value to \"integer[]\", which a template may not convert to" : nullptr},
        {QStringLiteral("SELECT 'a") + QChar(0) + QStringLiteral("b' AS party"), Reason::Nul,
         "the query holds a NUL character"},
        {QStringLiteral("SELECT party AS \"%1\" FROM tblPV").arg(QString(2000, QLatin1Char('n'))), Reason::LongName,
         "the query holds a name longer than 1000 characters"},
        {QStringLiteral("SELECT party AS %1 FROM tblPV").arg(QString(2000, QLatin1Char('n'))), Reason::LongName,
         "the query holds a name longer than 1000 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql.left(80).toStdString());
        const Reports::Refusal why = judged(c.sql);
        EXPECT_EQ(why.reason, c.reason) << told(why);
        EXPECT_EQ(told(why), c.says);
        // The reading itself, without the template's check, says the same.
        QList<QSqlRecord> rows;
        Reports::Refusal read;
        EXPECT_FALSE(Reports::readLimited(QSqlDatabase::database(Db::kReport), c.sql, {}, &rows, &read));
        EXPECT_EQ(told(read), c.readingSays ? c.readingSays : c.says);
    }
    QList<QSqlRecord> rows;
    Reports::Refusal why;
    EXPECT_FALSE(Reports::readLimited(QSqlDatabase::database(Db::kReport),
                                      QStringLiteral("SELECT party FROM tblPV WHERE party <> ?"), {QStringLiteral(" -Infinity ")},
                                      &rows, &why));
    EXPECT_EQ(told(why), "the value of the parameter \"1\" is infinity or NaN, which is no number a reading takes");
    if (pg) {
        const Reports::Refusal clock = judged(QStringLiteral("SELECT now()::text AS party"));
        EXPECT_TRUE(Reports::refusalText(clock).contains(QLatin1String("CURRENT_DATE and 'now'"))) << told(clock);
    }
}

// What a template means is the same for every login, whatever its own
// settings: "= NULL" is never true, where a login's transform_null_equals
// would read it as IS NULL.
TEST_P(ReportTest, OnTheServerEveryLoginReadsATemplateAlike)
{
    if (Schema::engineOf(Db::main()) != Schema::Engine::PostgreSQL)
        GTEST_SKIP() << "the server's";
    ServerLogins logins;
    logins.admin(QStringLiteral("ALTER ROLE %1 SET transform_null_equals = on").arg(Schema::quotedName(logins.creator)));
    const struct {
        const char* sql;
        int rows;
    } cases[] = {
        {"SELECT party FROM tblPV WHERE nullif(party, party) = NULL", 0},
        {"SELECT party FROM tblPV WHERE NULL = nullif(party, party) OR ref = NULL", 0},
        {"SELECT CASE WHEN nullif(party, party) = NULL THEN 'null' ELSE 'not' END AS party FROM tblPV", 1},
        {"SELECT party FROM tblPV WHERE nullif(party, party) IS NULL", 1},
    };
    logins.eachWithinMemory([&](QSqlDatabase& db, const QString& login) {
        if (login == logins.superuser)
            Db::exec(db, QStringLiteral("SET transform_null_equals = on"));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.sql);
            QList<QSqlRecord> rows;
            Reports::Refusal why;
            ASSERT_TRUE(Reports::readLimited(db, QString::fromLatin1(c.sql), {}, &rows, &why)) << told(why);
            ASSERT_EQ(rows.size(), c.rows);
            if (QByteArray(c.sql).contains("CASE"))
                EXPECT_EQ(rows.first().value(0).toString(), QStringLiteral("not"));
        }
    });
}

// A field without a format prints its value as people read it: a date in
// the program's date format (the time only where it is not midnight), a
// number of fixed scale with its decimals, an interval as the server writes
// it (in its own style, whatever the login's: see the settings above).
TEST_P(ReportTest, AFieldWithoutAFormatPrintsItsValueAsPeopleReadIt)
{
    // Intervals and numbers of a fixed scale are the server's; on the
    // embedded database a table's date column is read as a date.
    const bool pg = Schema::engineOf(Db::main()) == Schema::Engine::PostgreSQL;
    const QString query =
        pg ? QStringLiteral("SELECT p.party, CAST(p.cdate AS timestamp) AS midnight, CAST(p.cdate AS timestamp) + "
                            "INTERVAL '90 minutes' AS later, age(p.vdate, p.cdate) AS span, age(p.cdate, p.cdate) AS "
                            "nothing, CAST(p.amt AS numeric(12,2)) AS amt FROM tblPV p WHERE p.chkAutokey = :chkAuto")
           : QStringLiteral("SELECT p.party, p.cdate AS midnight FROM tblPV p WHERE p.chkAutokey = :chkAuto");
    const QStringList columns = pg ? QStringList{"midnight", "later", "span", "nothing", "amt"} : QStringList{"midnight"};
    QStringList expected = {QStringLiteral("ALPHA TRADING"), QStringLiteral("15-03-2024")};
    if (pg)
        expected << QStringLiteral("15-03-2024 01:30:00") << QStringLiteral("1 day") << QStringLiteral("00:00:00")
                 << QStringLiteral("1234.50");
    EXPECT_EQ(printedLines(query, columns), expected);
}

// The register's amounts are floating point: their sums and largest print
// plainly, without binary noise or an exponent; a date the query makes
// (SQLite's text, the server's date) prints as the table's dates do, and a
// time to the second, on both engines alike.
TEST_P(ReportTest, AFloatOrADateTheQueryMakesPrintsAsPeopleReadIt)
{
    const struct {
        const char* party;
        double amt;
        QDateTime at;
    } cheques[] = {{"TINY A", 0.1, QDateTime(QDate(2024, 3, 1), QTime(9, 0))},
                   {"TINY B", 0.2, QDateTime(QDate(2024, 3, 15), QTime(8, 44, 47, 64))},
                   {"MILLION", 1000000.0, QDateTime(QDate(2024, 3, 10), QTime(12, 0))}};
    for (const auto& c : cheques) {
        QString error;
        ASSERT_GE(Db::insert(Db::main(), QStringLiteral("tblChequeDet"),
                             {{QStringLiteral("party"), QString::fromLatin1(c.party)},
                              {QStringLiteral("amt"), c.amt},
                              {QStringLiteral("cdate"), c.at.date()},
                              {QStringLiteral("odate"), c.at},
                              {QStringLiteral("AccAutokey"), 1},
                              {QStringLiteral("compAutokey"), 1}},
                             &error),
                  0)
            << error.toStdString();
    }
    const QStringList lines = printedLines(
        QStringLiteral("SELECT 'SUMS' AS party, SUM(CASE WHEN amt < 1 THEN amt END) AS tiny, MAX(amt) AS most, "
                       "MAX(cdate) AS latest, CURRENT_DATE AS today, MAX(odate) AS stamped, MIN(odate) AS nine "
                       "FROM tblChequeDet"),
        {"tiny", "most", "latest", "today", "stamped", "nine"});
    EXPECT_EQ(lines, (QStringList{"SUMS", "0.3", "1000000", "15-03-2024",
                                  QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")),
                                  "15-03-2024 08:44:47", "01-03-2024 09:00:00"}));
}

// A text shaped like a date prints as the text where the server prints the
// text (a computed text, the greatest of texts typed as dates), and as a
// date where a date function, a cast or a date column made it; on SQLite
// 'now' is the desk's clock whatever its type, and with 'utc' UTC's.
TEST_P(ReportTest, ATextPrintsAsADateOnlyWhereADateMadeIt)
{
    const bool pg = Schema::engineOf(Db::main()) == Schema::Engine::PostgreSQL;
    QString error;
    ASSERT_TRUE(Db::exec(Db::main(), QStringLiteral("UPDATE tblPV SET ref = '2024-03-15'"), {}, &error)) << error.toStdString();
    ASSERT_TRUE(Db::exec(Db::main(), QStringLiteral("UPDATE tblPVDet SET billdate = '2024-03-03'"), {}, &error))
        << error.toStdString();
    const QString today = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
    QString sql = QStringLiteral("SELECT v.party AS party, coalesce(v.ref, '') AS a, upper(v.ref) AS b, "
                                 "(SELECT MAX(billdate) FROM tblPVDet) AS c, (SELECT MAX(cdate) FROM tblPV) AS d, CAST(v.ref AS date) AS e, "
                                 "CASE WHEN v.ref <> '' THEN CURRENT_DATE END AS f FROM tblPV v");
    QStringList expected = {"2024-03-15", "2024-03-15", "2024-03-03", "15-03-2024", "15-03-2024", today};
    QStringList columns = {"a", "b", "c", "d", "e", "f"};
    if (!pg) {
        sql.replace(QLatin1String(" FROM tblPV v"),
                    QStringLiteral(", date(CAST('now' AS BLOB)) AS g, date('now', 'utc') AS h FROM tblPV v"));
        expected << today << QDateTime::currentDateTimeUtc().date().toString(QStringLiteral("dd-MM-yyyy"));
        columns << "g" << "h";
    }
    expected.prepend(QStringLiteral("ALPHA TRADING"));
    EXPECT_EQ(printedLines(sql, columns), expected);
}

// SQLite gives a cast to a date or time type a number's affinity (the year
// alone of a date): there each is read as the server's cast reads it, in
// every spelling, in a result and in a filter.
TEST_P(ReportTest, ACastToADateReadsAsThatDate)
{
    const bool pg = Schema::engineOf(Db::main()) == Schema::Engine::PostgreSQL;
    const QDate day(2024, 3, 15);
    const QDateTime midnight(day, QTime(0, 0));
    struct Case {
        const char* expression;
        QVariant value;
        bool everywhere;  // false: SQLite's spelling only
    };
    const Case cases[] = {
        {"CAST(p.cdate AS date)", day, true},
        {"cast(p.cdate as DATE)", day, true},
        {"CAST('2024-03-15 10:20:30' AS date)", day, true},
        {"CAST(p.cdate AS timestamp)", midnight, true},
        {"CAST(p.cdate AS TIMESTAMP(0))", midnight, true},
        {"CAST(CAST(p.cdate AS timestamp) AS date)", day, true},
        {"CAST(CAST(p.cdate AS date) AS text)", QStringLiteral("2024-03-15"), true},
        {"CAST ( p.cdate AS datetime )", midnight, false},
        {"CAST(p.cdate AS timestamp with time zone)", midnight, false},
        {"CAST(p.cdate AS \"Date\")", day, false},
        {"CAST('10:20:30' AS time)", QStringLiteral("10:20:30"), false},
        {"'CAST(1 AS date)' || CAST(p.cno AS integer)", QStringLiteral("CAST(1 AS date)123"), true},
        // Comments and SQLite's quoted names read as SQLite reads them.
        {"CAST(p.cdate /* ) AS time */ AS date)", day, true},
        {"CAST(p.cdate -- AS time)\n AS date)", day, true},
        {"CAST(p.[cdate] AS `date`)", day, false},
    };
    const QSqlDatabase db = QSqlDatabase::database(Db::kReport);
    for (const Case& c : cases) {
        if (pg && !c.everywhere)
            continue;
        SCOPED_TRACE(c.expression);
        QList<QSqlRecord> rows;
        Reports::Refusal why;
        ASSERT_TRUE(Reports::readLimited(db,
                                         QStringLiteral("SELECT %1 AS party FROM tblPV p WHERE p.chkAutokey = ?")
                                             .arg(QLatin1String(c.expression)),
                                         {kCheque}, &rows, &why))
            << told(why);
        ASSERT_EQ(rows.size(), 1);
        // A text is compared as text: SQLite's date-shaped one is read as a date.
        const QVariant read = rows.first().value(0);
        if (c.value.typeId() == QMetaType::QString)
            EXPECT_EQ(read.toString().toStdString(), c.value.toString().toStdString());
        else
            EXPECT_EQ(read, c.value) << read.toString().toStdString();
    }
    // A filter compares dates, not years.
    QList<QSqlRecord> rows;
    Reports::Refusal why;
    ASSERT_TRUE(Reports::readLimited(db,
                                     QStringLiteral("SELECT p.party FROM tblPV p WHERE CAST(p.cdate AS date) "
                                                    "BETWEEN '2024-03-01' AND '2024-03-31'"),
                                     {}, &rows, &why))
        << told(why);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value(0).toString(), QStringLiteral("ALPHA TRADING"));
}

// Templates read the voucher and cheque tables only: the logins, the
// layouts and the engine's own tables are refused, however they are named
// or reached, and on the reading itself, not only by the template check.
TEST_P(ReportTest, OnlyTheReportTablesCanBeRead)
{
    const bool pg = Schema::engineOf(Db::main()) == Schema::Engine::PostgreSQL;
    const QString file = rpt(QStringLiteral("rptPV12.rpx"));
    struct Case {
        const char* query;
        const char* table;
    };
    QList<Case> cases = {
        {"SELECT * FROM tblLogin", "tblLogin"},
        {"SELECT password1 AS party FROM tblLogin", "tblLogin"},
        {"SELECT count(*) AS party FROM tbllogin", "tbllogin"},
        {"SELECT party FROM tblPV WHERE EXISTS (SELECT 1 FROM \"tbllogin\" l WHERE l.username1 = 'admin')", "tbllogin"},
        {"SELECT party FROM (WITH x AS (SELECT username1 AS party FROM tblLogin) SELECT party FROM x) y", "tblLogin"},
        {"SELECT bname AS party FROM tblBankDetails", "tblBankDetails"},
        // A column the table does not have: the table's refusal comes first.
        {"SELECT nosuch AS party FROM tblLogin", "tblLogin"},
        {"SELECT l.nosuch AS party FROM tblPV v JOIN tblLogin l ON l.nosuch = v.party", "tblLogin"},
    };
    if (pg)
        cases << Case{"SELECT rolpassword AS party FROM pg_authid", "pg_authid"}
              << Case{"SELECT passwd AS party FROM pg_catalog.pg_shadow", "pg_shadow"}
              << Case{"SELECT query AS party FROM pg_stat_activity", "pg_stat_activity"}
              << Case{"SELECT setting AS party FROM pg_settings", "pg_settings"}
              << Case{"SELECT table_name AS party FROM information_schema.tables", "information_schema"};
    else
        cases << Case{"SELECT sql AS party FROM sqlite_master", "sqlite_master"}
              << Case{"SELECT count(*) AS party FROM sqlite_schema", "sqlite_schema"}
              << Case{"SELECT name AS party FROM sqlite_sequence", "sqlite_sequence"}
              << Case{"SELECT name AS party FROM temp.sqlite_master", "sqlite_"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const QString said = refusal(QString::fromLatin1(c.query));
        // Refused by the checks, or on the server by the report role's
        // rights (the plan is made as that role).
        EXPECT_TRUE((said.contains(QLatin1String(c.table), Qt::CaseInsensitive) &&
                     (said.contains(QLatin1String("may not read")) || said.contains(QLatin1String("may not call")))) ||
                    (pg && said.contains(deniedText())))
            << said.toStdString();
        EXPECT_FALSE(said.contains(QLatin1String("admin"))) << "no value of the table is shown";
    }
    // The message names the table as the query spells it and ends its
    // sentence, as every refusal's does.
    for (const char* table : {"tblLogin", "TBLLOGIN"})
        EXPECT_EQ(refusal(QStringLiteral("SELECT count(*) AS party FROM %1 l").arg(QLatin1String(table))).toStdString(),
                  QStringLiteral("The report %1 cannot be shown:\nthe query reads \"%2\", which a template may not read.")
                      .arg(QDir::toNativeSeparators(file), QLatin1String(table))
                      .toStdString());
    EXPECT_EQ(refusal(QStringLiteral("SELECT party FROM tblPV -- a note")).toStdString(),
              QStringLiteral("The report %1 cannot be shown:\nthe query holds a comment.")
                  .arg(QDir::toNativeSeparators(file))
                  .toStdString());
    // Through the reading alone, past the text check.
    QList<QSqlRecord> rows;
    Reports::Refusal error;
    EXPECT_FALSE(Reports::readLimited(QSqlDatabase::database(Db::kReport),
                                      QStringLiteral("SELECT username1, password1 FROM tblLogin"), {}, &rows, &error));
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_TRUE((error.reason == Reason::Table && error.value.compare(QLatin1String("tblLogin"), Qt::CaseInsensitive) == 0) ||
                (pg && (error.reason == Reason::Denied || error.reason == Reason::Database)))
        << told(error);
    // The report tables of every kind still read, joined and counted.
    writeFile(file, smallTemplate({}, QStringLiteral("SELECT v.party, (SELECT count(*) FROM tblChequeDet) AS n, a.AccNo "
                                                     "FROM tblPV v JOIN tblCompMain c ON c.compAutokey = v.compAutokey "
                                                     "LEFT JOIN tblAccount a ON a.compAutokey = c.compAutokey "
                                                     "WHERE v.party LIKE 'ALPHA%'")));
    DialogSeam::clear();
    EXPECT_TRUE(modReport::openReport(file, QString(), {})) << DialogSeam::messages().join('|').toStdString();
}

// Templates read the login company's rows only, however they name a table:
// another company's vouchers, their lines and cheques stay out of sight, and
// a name past the company's views (the database's or schema's own) is refused.
TEST_P(ReportTest, OnlyTheLoginCompanysRowsCanBeRead)
{
    addVoucher(9, QStringLiteral("00001"), QStringLiteral("OTHER CO"), 2, 2);
    const QString schema = Db::scalar(Db::main(), QStringLiteral("SELECT current_schema()")).toString();
    const bool pg = Schema::engineOf(Db::main()) == Schema::Engine::PostgreSQL;
    auto read = [](const char* sql) {
        QList<QSqlRecord> rows;
        Reports::Refusal error;
        EXPECT_TRUE(Reports::readLimited(QSqlDatabase::database(Db::kReport), QString::fromLatin1(sql), {}, &rows,
                                         &error))
            << sql << ": " << told(error);
        QStringList values;
        for (const QSqlRecord& r : rows)
            values << r.value(0).toString();
        return values.join(',');
    };
    EXPECT_EQ(read("SELECT party FROM tblPV ORDER BY party"), QStringLiteral("ALPHA TRADING"));
    EXPECT_EQ(read("SELECT count(*) FROM tblPVDet"), QStringLiteral("3"));
    EXPECT_EQ(read("SELECT count(*) FROM tblRVDet d JOIN tblRV v ON v.chkAutokey = d.rvauto"), QStringLiteral("3"));
    // A condition that fails on another company's value (the server's cast
    // quotes it) never meets that value.
    QString error;
    ASSERT_GE(Db::insert(Db::main(), QStringLiteral("tblPVDet"),
                         {{QStringLiteral("pvauto"), 9}, {QStringLiteral("billno"), QStringLiteral("SECRET")}}, &error),
              0)
        << error.toStdString();
    EXPECT_EQ(read("SELECT billno FROM tblPVDet WHERE CASE WHEN billno = 'SECRET' THEN CAST(billno AS integer) ELSE 0 "
                   "END = 0 ORDER BY billno"),
              QStringLiteral("B1,B2,B3"));
    gCompKey = 2;
    EXPECT_EQ(read("SELECT v.party FROM tblPV v LEFT JOIN tblPVDet d ON d.pvauto = v.chkAutokey WHERE d.billno = 'B2'"),
              QStringLiteral("OTHER CO"));

    const QString qualified = pg ? schema : QStringLiteral("main");
    const QStringList crafted = {
        QStringLiteral("SELECT party FROM %1.tblPV").arg(qualified),
        QStringLiteral("SELECT count(*) AS party FROM %1.tblPVDet").arg(qualified),
        QStringLiteral("SELECT v.party FROM tblPV v, %1.tblPV w WHERE w.party = 'ALPHA TRADING'").arg(qualified),
        QStringLiteral("SELECT party FROM (SELECT * FROM %1.tblRV) tblRV").arg(qualified),
        QStringLiteral("SELECT id AS party FROM quillet_company"),
    };
    for (const QString& sql : crafted) {
        SCOPED_TRACE(sql.toStdString());
        const QString said = refusal(sql);
        EXPECT_TRUE(said.contains(QLatin1String("may not read")) || (pg && said.contains(deniedText())))
            << said.toStdString();
        EXPECT_FALSE(said.contains(QLatin1String("ALPHA"))) << said.toStdString();
    }
}

// Whatever a template calls, in whatever notation, it has the rights of
// the report role alone on the server (and the authorizer's on SQLite):
// each escape is judged by what comes back, rows and message alike.
TEST_P(ReportTest, AnEscapeReadsNoLoginNoOtherCompanyNoFileAndNoSetting)
{
    addVoucher(9, QStringLiteral("00001"), QStringLiteral("OTHER CO"), 2, 2);
    const bool pg = Schema::engineOf(Db::main()) == Schema::Engine::PostgreSQL;
    const QSqlDatabase main = Db::main();
    const QString schema = Db::scalar(main, QStringLiteral("SELECT current_schema()")).toString();
    QStringList secrets = {QStringLiteral("OTHER CO"), QStringLiteral("root:")};
    for (const QString& column : {QStringLiteral("username1"), QStringLiteral("password1")})
        secrets << Db::scalar(main, QStringLiteral("SELECT %1 FROM tblLogin").arg(column)).toString();
    // A second desk's connection, which no template may end or cancel.
    int desk = 0;
    QSqlDatabase second = QSqlDatabase::cloneDatabase(main, QStringLiteral("desk2"));
    if (pg) {
        secrets << Db::scalar(main, QStringLiteral("SELECT current_setting('data_directory')")).toString()
                << Db::scalar(main, QStringLiteral("SELECT rolpassword FROM pg_authid WHERE rolname = current_user"))
                       .toString();
        ASSERT_TRUE(second.open()) << second.lastError().text().toStdString();
        QSqlQuery q(second);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next());
        desk = q.value(0).toInt();
    }
    QStringList escapes;
    if (pg) {
        const QString login = QStringLiteral("%1.tbllogin").arg(schema);
        escapes = {
            // A query given as text, run by a function called as a column.
            QStringLiteral("SELECT (x.s).word AS party FROM (SELECT ('SELECT to_tsvector(username1 || '' '' || "
                           "password1) FROM %1').ts_stat AS s) x").arg(login),
            QStringLiteral("SELECT (x.s).word AS party FROM (SELECT ('SELECT to_tsvector(party) FROM %1.tblpv')"
                           ".ts_stat AS s) x").arg(schema),
            QStringLiteral("SELECT rolname || rolpassword AS party FROM pg_authid"),
            QStringLiteral("SELECT party FROM %1.tblPV WHERE compAutokey = 2").arg(schema),
            QStringLiteral("SELECT ('/etc/passwd').pg_read_file AS party"),
            QStringLiteral("SELECT ('data_directory').current_setting AS party"),
            // A setting the planner would read while it weighs the condition.
            QStringLiteral("SELECT party FROM tblPV WHERE cno = ('data_directory').current_setting"),
            QStringLiteral("SELECT (%1).pg_terminate_backend::text AS party").arg(desk),
            QStringLiteral("SELECT (%1).pg_cancel_backend::text AS party").arg(desk),
        };
    } else {
        escapes = {
            QStringLiteral("SELECT username1 || password1 AS party FROM tblLogin"),
            QStringLiteral("SELECT party FROM main.tblPV WHERE compAutokey = 2"),
            QStringLiteral("SELECT sql AS party FROM sqlite_temp_master"),
            QStringLiteral("SELECT readfile('/etc/passwd') AS party"),
            QStringLiteral("SELECT load_extension('/etc/passwd') AS party"),
        };
    }
    for (const QString& sql : escapes) {
        SCOPED_TRACE(sql.toStdString());
        const QString said = refusal(sql);
        QList<QSqlRecord> rows;
        Reports::Refusal error;
        const bool read = Reports::readLimited(QSqlDatabase::database(Db::kReport), sql, {}, &rows, &error);
        EXPECT_FALSE(read) << "past the template check too";
        QStringList seen = {said, error.value, error.detail};
        for (const QSqlRecord& r : rows)
            seen << r.value(0).toString();
        for (const QString& secret : secrets)
            if (!secret.isEmpty())
                EXPECT_FALSE(seen.join('|').contains(secret)) << secret.toStdString() << " in " << seen.join('|').toStdString();
    }
    if (pg) {
        // The views' own text (which names the reading's alias) is the
        // server's to tell, not a template's; and the role cannot read the
        // real tables whatever their name.
        QList<QSqlRecord> rows;
        Reports::Refusal error;
        EXPECT_FALSE(Reports::readLimited(QSqlDatabase::database(Db::kReport),
                                          QStringLiteral("SELECT ('tblpv'::regclass).pg_get_viewdef AS party"), {}, &rows,
                                          &error));
        EXPECT_EQ(error.reason, Reason::Call) << told(error);
        const QString role = Reports::reportRole(Db::scalar(main, QStringLiteral("SELECT current_database()")).toString());
        for (const char* table : {"tblLogin", "tblPV", "tblChequeDet"})
            EXPECT_FALSE(Db::scalar(main, QStringLiteral("SELECT has_table_privilege(?, ?, 'SELECT')"),
                                    {role, QStringLiteral("%1.%2").arg(schema, QLatin1String(table))})
                             .toBool())
                << table;
        // The second desk is still connected: the same server process answers.
        QSqlQuery q(second);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next()) << q.lastError().text().toStdString();
        EXPECT_EQ(q.value(0).toInt(), desk);
    }
    second.close();
    second = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("desk2"));
    // The shipped sample still reads under the role.
    DialogSeam::clear();
    EXPECT_TRUE(modReport::openReport(rpt(QStringLiteral("rptPV1.rpx")), QString(), {kCheque}))
        << DialogSeam::messages().join('|').toStdString();
}

// On the server the reading runs as the database's report role, which the
// program makes where its login may; where the role is missing the report
// says which two statements the server's administrator runs.
TEST_P(ReportTest, OnTheServerTheReadingNeedsItsReportRole)
{
    if (Schema::engineOf(Db::main()) != Schema::Engine::PostgreSQL)
        GTEST_SKIP() << "roles are the server's";
    const QSqlDatabase main = Db::main();
    const QString role = Reports::reportRole(Db::scalar(main, QStringLiteral("SELECT current_database()")).toString());
    const auto usable = [&] {
        return Db::scalar(main, QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = ? AND NOT rolcanlogin "
                                               "AND pg_has_role(current_user, oid, 'MEMBER')"),
                          {role})
                   .toInt() == 1;
    };
    EXPECT_TRUE(usable()) << "made when the schema was";
    QString error;

    for (const char* drop : {"DROP OWNED BY %1", "DROP ROLE %1"})
        ASSERT_TRUE(Db::exec(main, QString::fromLatin1(drop).arg(Schema::quotedName(role)), {}, &error))
            << error.toStdString();
    const QString said = refusal(QStringLiteral("SELECT party FROM tblPV"));
    const QString login = Db::scalar(main, QStringLiteral("SELECT current_user")).toString();
    EXPECT_EQ(said.toStdString(), QStringLiteral("The report %1 cannot be shown:\nthe database server has no report "
                                                 "role that this login may use (the server's administrator runs: "
                                                 "CREATE ROLE \"%2\" NOLOGIN; GRANT \"%2\" TO \"%3\";).")
                                      .arg(QDir::toNativeSeparators(rpt(QStringLiteral("rptPV12.rpx"))), role, login)
                                      .toStdString());

    // A login that may make roles makes it again when it opens the database.
    EXPECT_TRUE(Reports::ensureReportRole(main));
    EXPECT_TRUE(usable());
    DialogSeam::clear();
    EXPECT_TRUE(modReport::openReport(rpt(QStringLiteral("rptPV1.rpx")), QString(), {kCheque}))
        << DialogSeam::messages().join('|').toStdString();
}

TEST(ReportRole, OnePerDatabaseNamedFromIt)
{
    EXPECT_EQ(Reports::reportRole(QStringLiteral("quillet")), QStringLiteral("quillet_report"));
    const QString a = Reports::reportRole(QString(70, QLatin1Char('a')) + QLatin1Char('1'));
    const QString b = Reports::reportRole(QString(70, QLatin1Char('a')) + QLatin1Char('2'));
    EXPECT_LE(a.toUtf8().size(), 63);
    EXPECT_NE(a, b) << "long names that share their start keep roles of their own";
    EXPECT_EQ(Schema::quotedName(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
}

// A template that runs long holds no window without feedback: the event
// loop turns while it reads, and the window that then comes up stops it.
TEST_P(ReportTest, ALongReadingKeepsTheEventLoopTurningAndCanBeStopped)
{
    const bool pg = Schema::engineOf(Db::main()) == Schema::Engine::PostgreSQL;
    const Reports::QueryLimits kept = Reports::queryLimits();
    const QString endless = QStringLiteral("SELECT count(*) AS party FROM %1").arg(crossedLines(10));
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);

    Reports::setQueryLimits({10000, 1500});
    EXPECT_TRUE(refusal(endless).contains(QLatin1String("longer than 1.5 seconds")));
    EXPECT_GE(ticks, 5) << "the timer fired again and again while the template ran";

    // With a long limit, Stop in the window that comes up ends it, and on
    // the server no process works on for it afterwards.
    Reports::setQueryLimits({10000, 60000});
    const QStringList stopped = {endless};
    for (const QString& query : stopped) {
        SCOPED_TRACE(query.left(60).toStdString());
        bool clicked = false;
        QElapsedTimer sinceStop;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* progress = qobject_cast<QProgressDialog*>(w); progress && progress->isVisible() && !clicked)
                    if (auto* stop = progress->findChild<QPushButton*>()) {
                        EXPECT_EQ(stop->text(), QStringLiteral("Stop"));
                        clicked = true;
                        sinceStop.start();
                        QTest::mouseClick(stop, Qt::LeftButton);
                    }
        });
        look.start(50);
        const QString said = refusal(query);
        EXPECT_TRUE(clicked);
        EXPECT_LT(sinceStop.elapsed(), 10000) << "the window is free soon after Stop";
        EXPECT_TRUE(said.contains(QLatin1String("stopped"))) << said.toStdString();
        if (pg)
            EXPECT_TRUE(QTest::qWaitFor([] { return endlessRunning() == 0; }, 30000));
    }
    Reports::setQueryLimits(kept);
    // The shipped sample runs as before.
    DialogSeam::clear();
    EXPECT_TRUE(modReport::openReport(rpt(QStringLiteral("rptPV1.rpx")), QString(), {kCheque}));
}

// The server stops answering in the middle of a reading: the relay throws
// its answers away and holds every connection made after (a stop's cancel,
// an opening again), as a server whose processes stopped does. The reading
// ends by its bound and the watch's margin, or a moment after Stop (told as
// stopped), not when the server comes back, and no connection is opened to
// the silent server; its box and the busy pointer go with it.
TEST_P(ReportTest, AReadingOnAServerThatStopsAnsweringEndsByItsBound)
{
    if (Schema::engineOf(Db::main()) != Schema::Engine::PostgreSQL)
        GTEST_SKIP() << "the embedded database has no server to stop answering";
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    modReport::createDsn(4, Db::kReport, QString(), QStringLiteral("admin"), QString());
    const Reports::QueryLimits kept = Reports::queryLimits();
    const struct {
        const char* what;
        int boundMs;
        bool stop;
        qint64 ceilingMs;  // from the start, or from Stop
        const char* silentFrom;  // the statement the server stops answering at; else the reading's own
    } cases[] = {
        {"by its bound of 2 s and the watch's margin of 5 s", 2000, false, 15000, nullptr},
        {"a moment after Stop, its bound a minute", 60000, true, 10000, nullptr},
        // Before any statement the reading's deadline bounds: the watch
        // cuts it, and the desk says so in one sentence.
        {"at its first statement, by the watch", 2000, false, 15000, "name = 'client_connection_check_interval'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reports::setQueryLimits({10000, c.boundMs});
        const QByteArray mark = QByteArray("stalled_") + (c.stop ? "stop" : "bound");
        relay->muteAfter(c.silentFrom ? QByteArray(c.silentFrom) : mark);
        // Silent from the moment the reading's statement is sent; a reading
        // never ended is ended by the relay after a long while, which fails it.
        const int mutedBefore = relay->muted;
        const int heldBefore = relay->held;
        std::atomic<bool> done{false};
        std::thread stopper([&] {
            QElapsedTimer guard;
            guard.start();
            while (!done && relay->muted == mutedBefore)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            relay->silence(true);
            while (!done && guard.elapsed() < 120000)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            relay->silence(false);
            if (!done)
                relay->dropCarried();
        });
        QElapsedTimer took, sinceStop;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QProgressDialog*>(w); box && box->isVisible() && !sinceStop.isValid())
                    if (auto* stop = box->findChild<QPushButton*>(); stop && relay->muted > mutedBefore) {
                        sinceStop.start();
                        QTest::mouseClick(stop, Qt::LeftButton);
                    }
        });
        if (c.stop)
            look.start(50);
        QList<QSqlRecord> rows;
        QString error;
        took.start();
        EXPECT_FALSE(Reports::readInBackground(
            Db::kReport, QStringLiteral("SELECT party AS %1 FROM tblPV").arg(QString::fromLatin1(mark)), {}, &rows,
            &error));
        const qint64 ms = took.elapsed();
        const qint64 afterStop = sinceStop.isValid() ? sinceStop.elapsed() : -1;
        look.stop();
        done = true;
        stopper.join();
        EXPECT_EQ(relay->muted, mutedBefore + 1) << "the reading's statement was sent";
        EXPECT_EQ(relay->held, heldBefore) << "no connection was opened to the silent server";
        EXPECT_FALSE(error.isEmpty());
        if (c.stop) {
            ASSERT_GE(afterStop, 0) << "Stop was clicked";
            EXPECT_LT(afterStop, c.ceilingMs) << error.toStdString();
            EXPECT_EQ(error, "the reading was stopped");
        } else {
            EXPECT_LT(ms, c.ceilingMs) << error.toStdString();
        }
        if (c.silentFrom)
            EXPECT_EQ(Db::splitDetail(error).text, Db::unreachableText()) << error.toStdString();
        EXPECT_LE(error.count(Db::unreachableText()), 1) << error.toStdString();
        QCoreApplication::processEvents();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the busy pointer went with the box";
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<QProgressDialog*>(w) && w->isVisible()) << "the reading's box went";
    }
    Reports::setQueryLimits(kept);
}

// The report readers this process started that run now (the system names a
// process by the first 15 characters of its program's name).
QList<int> readersRunning()
{
    QList<int> pids;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const int pid = entry.toInt(&number);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        const QList<QByteArray> after = line.mid(close + 2).split(' ');
        if (line.contains("(quillet-reportr)") && after.size() > 1 && after.at(1).toInt() == int(getpid()))
            pids << pid;
    }
    return pids;
}

QByteArray procFile(int pid, const char* name)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A reading runs in a process of its own, handed the connection's password
// over its input: neither its arguments nor its environment hold it (the
// desk's environment may: the server's client reads one from there). Stop
// ends it at once, the window answers within 2 s, and on the server no
// process of it works 3 s after.
TEST_P(ReportTest, AReadingRunsInAProcessWithoutThePasswordAndStopEndsItAtOnce)
{
    const bool pg = Schema::engineOf(Db::main()) == Schema::Engine::PostgreSQL;
    const Reports::QueryLimits kept = Reports::queryLimits();
    Reports::setQueryLimits({10000, 60000});
    const QByteArray secret = "quillet-secret-" + QByteArray::number(QRandomGenerator::global()->generate());
    QSqlDatabase report = QSqlDatabase::database(Db::kReport);
    const QString keptPassword = report.password();
    report.setPassword(QString::fromLatin1(secret));
    qputenv("PGPASSWORD", secret);
    QList<int> seen;
    const StoppedReading r = readAndStop(QStringLiteral("SELECT count(*) AS party FROM %1").arg(crossedLines(10)), [&] {
        for (const int pid : readersRunning())
            if (!seen.contains(pid)) {
                seen << pid;
                const QByteArray args = procFile(pid, "cmdline");
                const QByteArray env = procFile(pid, "environ");
                EXPECT_TRUE(args.endsWith(QByteArray("quillet-reportread") + '\0')) << args.toStdString();
                EXPECT_FALSE(args.contains(secret));
                EXPECT_FALSE(env.isEmpty());
                EXPECT_FALSE(env.contains(secret));
            }
        // On the server Stop comes once the reading's statement is at work
        // there, so that what Stop leaves of it shows.
        return !seen.isEmpty() && (!pg || endlessRunning(1000) > 0);
    });
    qunsetenv("PGPASSWORD");
    report.setPassword(keptPassword);
    EXPECT_EQ(seen.size(), 1) << "one reader ran the reading";
    ASSERT_GE(r.afterStopMs, 0) << "Stop was clicked";
    EXPECT_LT(r.afterStopMs, 2000);
    EXPECT_EQ(r.error, QStringLiteral("the reading was stopped"));
    // The reader that read is gone; another may wait for the next reading.
    for (const int pid : readersRunning())
        EXPECT_FALSE(seen.contains(pid));
    if (pg)
        // The server sees the killed reader's socket gone at its next client
        // check, from the session's first statement on (a reader's session
        // is always young).
        EXPECT_TRUE(QTest::qWaitFor([] { return endlessRunning() == 0; }, int(qMax<qint64>(0, 3000 - r.sinceStop.elapsed()))))
            << "no server process works 3 s after Stop";
    Reports::setQueryLimits(kept);
    DialogSeam::clear();
    EXPECT_TRUE(modReport::openReport(rpt(QStringLiteral("rptPV1.rpx")), QString(), {kCheque}))
        << DialogSeam::messages().join('|').toStdString();
}

// The descriptors of a reader's process (what each names) and its limit on
// core files, as the system tells them.
QStringList descriptorsOf(int pid)
{
    QStringList named;
    const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(folder).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        named << QFile::symLinkTarget(folder + QLatin1Char('/') + fd);
    return named;
}
QByteArray coreLimitOf(int pid)
{
    for (const QByteArray& line : procFile(pid, "limits").split('\n'))
        if (line.startsWith("Max core file size"))
            return line.mid(26).simplified();
    return {};
}

// A reader keeps nothing the desk was handed open (a launcher's pipe, a
// file), however it was handed, and writes no core file however it ends.
TEST_P(ReportTest, AReaderKeepsNoDescriptorOfTheDeskAndWritesNoCore)
{
    int launcher[2];
    ASSERT_EQ(::pipe(launcher), 0);  // open across exec, as a launcher hands it
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("session.log")));
    const int file = ::open(path.constData(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(file, 0);
    // Where the system keeps cores, the desk's limit allows them.
    struct rlimit core{};
    getrlimit(RLIMIT_CORE, &core);
    const struct rlimit keptCore = core;
    core.rlim_cur = std::min<rlim_t>(core.rlim_max, 64 * 1024 * 1024);
    setrlimit(RLIMIT_CORE, &core);
    // The reader that reads was perhaps started before these; the one left
    // waiting for the next reading is started after.
    QList<QSqlRecord> rows;
    QString error;
    EXPECT_TRUE(Reports::readInBackground(Db::kReport, QStringLiteral("SELECT party FROM tblPV"), {}, &rows, &error))
        << error.toStdString();
    ASSERT_TRUE(Reports::readerWaiting(60000));
    const QStringList desks = {QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(launcher[0])),
                               QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(launcher[1])),
                               QString::fromLocal8Bit(path)};
    const QList<int> readers = readersRunning();
    EXPECT_EQ(readers.size(), 1);
    for (const int pid : readers) {
        const QStringList held = descriptorsOf(pid);
        EXPECT_GE(held.size(), 3) << "its input, output and errors";
        for (const QString& d : desks)
            EXPECT_FALSE(held.contains(d)) << d.toStdString();
        EXPECT_TRUE(coreLimitOf(pid).startsWith("0 0 ")) << coreLimitOf(pid).toStdString();
    }
    setrlimit(RLIMIT_CORE, &keptCore);
    ::close(launcher[0]);
    ::close(launcher[1]);
    ::close(file);
}

// A waiting reader ended from outside (the system's memory killer, a user)
// with no turn of the desk's events after is not handed the next reading:
// a fresh reader reads it.
TEST_P(ReportTest, AWaitingReaderKilledFromOutsideIsNotHandedTheReading)
{
    // A reading leaves a reader waiting under its bounds for the next.
    QList<QSqlRecord> rows;
    QString error;
    const QString sql = QStringLiteral("SELECT party FROM tblPV");
    ASSERT_TRUE(Reports::readInBackground(Db::kReport, sql, {}, &rows, &error)) << error.toStdString();
    ASSERT_TRUE(Reports::readerWaiting(60000));
    const QList<int> waiting = readersRunning();
    ASSERT_EQ(waiting.size(), 1);
    ASSERT_EQ(::kill(waiting.first(), SIGKILL), 0);
    // Ended for the system (ended and unclaimed, or claimed), without a turn of events.
    const auto ended = [pid = waiting.first()] {
        const QByteArray stat = procFile(pid, "stat");
        return stat.isEmpty() || stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z";
    };
    QElapsedTimer waited;
    waited.start();
    while (!ended() && waited.elapsed() < 30000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(ended());
    ASSERT_TRUE(Reports::readInBackground(Db::kReport, sql, {}, &rows, &error)) << error.toStdString();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value(0).toString(), QStringLiteral("ALPHA TRADING"));
}

// The desk holds no session of the report connection: each reading's
// process opens it for that reading alone, and its session ends with it.
TEST_P(ReportTest, TheDeskHoldsNoReportSessionBetweenReadings)
{
    const bool pg = Schema::engineOf(Db::main()) == Schema::Engine::PostgreSQL;
    Reports::readyReader(Db::kReport);
    DialogSeam::clear();
    ASSERT_TRUE(modReport::openReport(rpt(QStringLiteral("rptPV1.rpx")), QString(), {kCheque}))
        << DialogSeam::messages().join('|').toStdString();
    EXPECT_GT(modReport::gCrReport->rowCount(), 0);
    EXPECT_FALSE(QSqlDatabase::database(Db::kReport, false).isOpen());
    if (!pg)
        return;
    // The server's sessions on this database other than the desk's own
    // connections (those the test opened among them).
    QStringList desk;
    for (const QString& name : QSqlDatabase::connectionNames()) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (name != Db::kReport && db.isOpen() && db.driverName() == QLatin1String("QPSQL"))
            desk << Db::scalar(db, QStringLiteral("SELECT pg_backend_pid()")).toString();
    }
    const auto others = [&] {
        return Db::scalar(Db::main(), QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE backend_type = "
                                                     "'client backend' AND datname = current_database() AND "
                                                     "NOT (pid::text = ANY (string_to_array(?, ',')))"),
                          {desk.join(QLatin1Char(','))})
            .toInt();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return others() == 0; }, 30000)) << others() << " sessions besides the desk's";
}

// The answer goes over in the machine's own form, each value with its type:
// every type the drivers give comes back as it went, a null keeps its type,
// and an answer cut short anywhere is refused, never read past its end.
TEST(ReadingAnswer, ValuesComeBackAsTheyWentAndACutAnswerIsRefused)
{
    const QList<QVariant> values = {
        QVariant(QMetaType::fromType<int>()), QVariant(QMetaType::fromType<QString>()), QVariant(),
        -7, 5u, qint64(1) << 40, qulonglong(3), 1234.5, true, QString(), QStringLiteral("Chèque № 12 — ₹"),
        QByteArray("\0\1raw", 5), QDate(2026, 6, 30), QTime(13, 5, 7, 9),
        QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc())};
    Reports::ReadingAnswer a;
    a.kind = Reports::ReadingAnswer::Kind::Rows;
    QSqlRecord shape;
    for (int c = 0; c < 3; ++c) {
        QSqlField f(QStringLiteral("c%1").arg(c), QMetaType::fromType<double>());
        f.setPrecision(c);
        shape.append(f);
    }
    for (int r = 0; r < values.size(); ++r) {
        QSqlRecord row = shape;
        for (int c = 0; c < 3; ++c)
            row.setValue(c, values.at((r + c) % values.size()));
        a.rows << row;
    }
    const QByteArray bytes = Reports::encodeAnswer(a);
    Reports::ReadingAnswer back;
    ASSERT_TRUE(Reports::decodeAnswer(bytes, &back));
    ASSERT_EQ(back.rows.size(), a.rows.size());
    for (int r = 0; r < a.rows.size(); ++r)
        for (int c = 0; c < 3; ++c) {
            const QVariant sent = a.rows.at(r).value(c), got = back.rows.at(r).value(c);
            EXPECT_EQ(got.metaType(), sent.metaType()) << r << ' ' << c;
            EXPECT_EQ(got.isNull(), sent.isNull()) << r << ' ' << c;
            EXPECT_EQ(got, sent) << r << ' ' << c;
        }
    EXPECT_EQ(back.rows.first().field(2).precision(), 2);
    for (qsizetype cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(Reports::decodeAnswer(bytes.left(cut), &back)) << cut;
}

// The answer goes over in parts as the rows are read: read in pieces of any
// size it is the whole; the writer takes no row past its bound, and the
// desk's reader reads nothing past its own.
TEST(ReadingAnswer, AnAnswerInPartsIsReadWholeInAnyPiecesAndEachEndKeepsItsBound)
{
    QSqlRecord shape;
    shape.append(QSqlField(QStringLiteral("no"), QMetaType::fromType<qlonglong>()));
    shape.append(QSqlField(QStringLiteral("party"), QMetaType::fromType<QString>()));
    auto write = [&](qint64 bound, int count, QList<QByteArray>* parts, int* taken) {
        Reports::AnswerWriter out(bound, [&](const QByteArray& part) {
            *parts << part;
            return true;
        });
        out.columns(shape);
        *taken = 0;
        for (int r = 0; r < count; ++r) {
            const QVariant values[] = {qlonglong(r), QString(100, QChar(u'a' + r % 26))};
            if (!out.row(values))
                break;
            ++*taken;
        }
        Reports::ReadingAnswer how;
        how.kind = Reports::ReadingAnswer::Kind::Rows;
        EXPECT_TRUE(out.end(how));
        return out.pastBound();
    };
    QList<QByteArray> parts;
    int taken = 0;
    EXPECT_FALSE(write(std::numeric_limits<qint64>::max(), 5000, &parts, &taken));
    EXPECT_GT(parts.size(), 3) << "the rows go over in parts";
    const QByteArray whole = Reports::answerStart() + parts.join();
    for (const qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(4096), whole.size()}) {
        Reports::AnswerReader in(whole.size());
        for (qsizetype at = 0; at < whole.size(); at += piece)
            ASSERT_TRUE(in.feed(whole.mid(at, piece))) << piece;
        ASSERT_TRUE(in.ended()) << piece;
        const QList<QSqlRecord> rows = in.take().rows;
        ASSERT_EQ(rows.size(), 5000) << piece;
        EXPECT_EQ(rows.at(4321).value(0).toLongLong(), 4321);
        EXPECT_EQ(rows.at(4321).value(1).toString(), QString(100, QChar(u'a' + 4321 % 26)));
        EXPECT_EQ(rows.at(4321).field(1).name(), QStringLiteral("party"));
    }
    // One byte short of the whole: the desk reads no further.
    Reports::AnswerReader short_(whole.size() - 1);
    EXPECT_FALSE(short_.feed(whole));
    EXPECT_TRUE(short_.pastBound());
    // The writer stops at its bound, and what it sent stays within it.
    QList<QByteArray> bounded;
    EXPECT_TRUE(write(300000, 5000, &bounded, &taken));
    EXPECT_GT(taken, 0);
    EXPECT_LT(taken, 5000);
    EXPECT_LE(bounded.join().size(), 300000 + 1024);
    // Parts out of their order, or bytes after the end, are no answer.
    Reports::AnswerReader noColumns(whole.size());
    EXPECT_FALSE(noColumns.feed(Reports::answerStart() + parts.at(1)));
    Reports::AnswerReader after(2 * whole.size());
    EXPECT_TRUE(after.feed(whole + parts.at(1).left(3)));
    EXPECT_FALSE(after.ended());
}

// A reading while another session holds a report table: on the server it
// waits on that lock no longer than its bound, from the views it makes on,
// and says so once, in its own sentence (never as a server out of reach);
// on the embedded database a writer's open transaction keeps no reading
// waiting at all.
TEST_P(ReportTest, AReadingBehindAnotherSessionsLockIsToldSoOnceWithinItsBound)
{
    const bool pg = Schema::engineOf(Db::main()) == Schema::Engine::PostgreSQL;
    const Reports::QueryLimits kept = Reports::queryLimits();
    constexpr int kBoundMs = 3000;
    Reports::setQueryLimits({10000, kBoundMs});
    QSqlQuery hold(Db::main());
    ASSERT_TRUE(hold.exec(QStringLiteral("BEGIN"))) << hold.lastError().text().toStdString();
    ASSERT_TRUE(hold.exec(pg ? QStringLiteral("LOCK TABLE tblPV IN ACCESS EXCLUSIVE MODE")
                             : QStringLiteral("UPDATE tblPV SET party = party")))
        << hold.lastError().text().toStdString();
    QList<QSqlRecord> rows;
    QString error;
    QElapsedTimer took;
    took.start();
    const bool read = Reports::readInBackground(Db::kReport, QStringLiteral("SELECT party FROM tblPV"), {}, &rows, &error);
    const qint64 ms = took.elapsed();
    hold.exec(QStringLiteral("ROLLBACK"));
    Reports::setQueryLimits(kept);
    if (!pg) {
        EXPECT_TRUE(read) << error.toStdString();
        EXPECT_EQ(rows.size(), 1);
        return;
    }
    EXPECT_FALSE(read);
    const QString sentence = Reports::refusalText(Reports::refused(Reason::Locked));
    EXPECT_EQ(Db::splitDetail(error).text, sentence) << error.toStdString();
    EXPECT_EQ(error.count(sentence), 1) << error.toStdString();
    EXPECT_FALSE(error.contains(Db::unreachableText())) << error.toStdString();
    // The server's watch would have cut it 5 s past its bound.
    EXPECT_LT(ms, kBoundMs + 4000);
    DialogSeam::clear();
    EXPECT_TRUE(modReport::openReport(rpt(QStringLiteral("rptPV1.rpx")), QString(), {kCheque}))
        << DialogSeam::messages().join('|').toStdString();
}

TEST_P(ReportTest, APictureLinkedFromOutsideTheFolderIsRefused)
{
    const QString outside = out.filePath(QStringLiteral("outside.png"));
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(outside));
    ASSERT_TRUE(QFile::link(outside, rpt(QStringLiteral("away.png"))));
    ASSERT_TRUE(QFile::link(rpt(QStringLiteral("logo.png")), rpt(QStringLiteral("near.png"))));
    const QString file = rpt(QStringLiteral("rptPV12.rpx"));
    for (const auto& [name, ok] : {std::pair{"away.png", false}, std::pair{"near.png", true}}) {
        SCOPED_TRACE(name);
        writeFile(file, smallTemplate({}, QStringLiteral("SELECT party FROM tblPV"),
                                      QStringLiteral("<picture name=\"Image1\" left=\"0\" top=\"0\" width=\"600\" "
                                                     "height=\"300\" file=\"%1\"/>")
                                          .arg(QLatin1String(name))));
        DialogSeam::clear();
        EXPECT_EQ(modReport::openReport(file, QString(), {}), ok);
        EXPECT_EQ(DialogSeam::messages().size(), ok ? 0 : 1);
    }
}

QUILLET_ENGINES(ReportTest);

// Runs alone (see tests/CMakeLists.txt): it stops and starts the shared server.
class ServerRestartReport : public ReportTest {};

// A report met by an outage says so as every other action does, and the
// next one, once the server is back, shows the voucher.
TEST_P(ServerRestartReport, AnOutageMetByAReportSaysSoAndTheNextReportWorks)
{
    QUILLET_NEEDS_PG_CONTROL();
    TestSupport::PgKeptUp up;
    const QString file = rpt(QStringLiteral("rptPV1.rpx"));
    ASSERT_TRUE(TestSupport::pgCtl("-w -m fast stop"));
    DialogSeam::clear();
    EXPECT_FALSE(modReport::openReport(file, QString(), {kCheque}));
    const QList<DialogSeam::Shown> told = DialogSeam::taken();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].text.endsWith(
        "\nThe database server cannot be reached. Check the network or the server, then try again."))
        << told[0].text.toStdString();
    EXPECT_FALSE(told[0].detail.isEmpty()) << "the driver's text, under details";

    ASSERT_TRUE(TestSupport::pgCtl("-w start"));
    DialogSeam::clear();
    EXPECT_TRUE(modReport::openReport(file, QString(), {kCheque})) << DialogSeam::messages().join('|').toStdString();
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
}

// Every process of the server stopped (kill -STOP): a template's report
// shows that it waits (the reading's box), ends with
// the message for a server out of reach while the server is still stopped,
// and the next report, once it runs again, shows the voucher.
TEST_P(ServerRestartReport, AReportOnAStoppedServerShowsItWaitsSaysSoWithinItsBoundAndTheNextWorks)
{
    QUILLET_NEEDS_PG_CONTROL();
    const QString file = rpt(QStringLiteral("rptPV1.rpx"));
    const int postmaster = TestSupport::serverPostmaster();
    if (postmaster == 0)
        GTEST_SKIP() << "the test server's processes cannot be signalled";
    {
        TestSupport::ServerPaused paused(postmaster);
        ASSERT_TRUE(paused.stop());
        DialogSeam::clear();
        TestSupport::WaitSeen seen;
        EXPECT_FALSE(modReport::openReport(file, QString(), {kCheque}));
        EXPECT_LT(seen.elapsedMs(), 45000) << "the bound is about 35 s";
        const QList<DialogSeam::Shown> told = DialogSeam::taken();
        ASSERT_EQ(told.size(), 1) << DialogSeam::messages().join(" | ").toStdString();
        EXPECT_TRUE(told[0].text.endsWith(Db::unreachableText())) << told[0].text.toStdString();
        // The reading waits on a thread of its own: the window turns its
        // events under the reading's box with its Stop.
        EXPECT_GE(seen.noteAfterMs(), 0) << "the reading's box showed";
        EXPECT_LT(seen.noteAfterMs(), 5000);
    }
    // The next action comes through the event loop: the work that met the
    // stopped server has ended.
    QCoreApplication::processEvents();
    DialogSeam::clear();
    EXPECT_TRUE(modReport::openReport(file, QString(), {kCheque})) << DialogSeam::messages().join('|').toStdString();
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerRestartReport, ::testing::Values(TestSupport::Engine::PostgreSQL),
                         [](const auto& info) { return std::string(TestSupport::engineName(info.param)); });

}  // namespace
