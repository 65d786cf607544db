#pragma once
// What the reading's tests share (test_report*.cpp): the fixture that opens
// small templates of our format and prints them, the server's logins an
// office runs the program under, and a reading stopped through its box.

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "VoucherFixture.h"
#include "data/ReportRole.h"
#include "reportguard/ReportRefusal.h"
#include "ui/Dialogs.h"

namespace ReportFixture {

// A refusal as the user reads it, for a failing assertion's message.
std::string told(const Reports::Refusal& r);

// A template of our format around a query, parameters and footer controls.
QByteArray smallTemplate(const QString& params, const QString& query, const QString& controls = QString());

// The voucher's three lines crossed with themselves `perSide` times in each
// of two derived tables (one FROM reads at most ten tables): 3^(2 perSide)
// rows, each with its "billno".
QString crossedLines(int perSide);

void writeFile(const QString& path, const QByteArray& bytes);

class ReportTest : public VoucherFixture {
protected:
    // Every shipped sample with the values its caller hands over.
    struct Sample {
        QString file;
        QVariantList values;
    };
    QList<Sample> samples() const
    {
        return {
            {rpt(QStringLiteral("rptPV1.rpx")), {kCheque}},
            {rpt(QStringLiteral("rptRV1.rpx")), {kCheque}},
            {reports(QStringLiteral("rptChPv1.rpt")), {kCheque, QStringLiteral("E"), 1234, 0}},
            {reports(QStringLiteral("pv1.rpt")), {kCheque, QStringLiteral("0")}},
        };
    }

    // Prints a template around `query` (its parameter "chkAuto" handed the
    // cheque) with a field without a format for each of `columns` in the
    // footer: the page's lines, top to bottom, each of its words left to right.
    QStringList printedLines(const QString& query, const QStringList& columns)
    {
        QString controls;
        for (int i = 0; i < columns.size(); ++i)
            controls += QStringLiteral("<field name=\"%1\" left=\"0\" top=\"%2\" width=\"6000\" height=\"255\" "
                                       "column=\"%1\"/>")
                            .arg(columns.at(i))
                            .arg(i * 400);
        const QString file = rpt(QStringLiteral("rptPV12.rpx"));
        writeFile(file, QString::fromUtf8(smallTemplate(QStringLiteral("<parameter name=\"chkAuto\" type=\"integer\"/>"),
                                                        query, controls))
                            .replace(QStringLiteral("height=\"600\""), QStringLiteral("height=\"3200\""))
                            .toUtf8());
        DialogSeam::clear();
        if (!modReport::openReport(file, QString(), {kCheque})) {
            ADD_FAILURE() << DialogSeam::messages().join('|').toStdString();
            return {};
        }
        const QList<PdfWords::Page> pages = printed(*modReport::gCrReport);
        EXPECT_EQ(pages.size(), 1);
        if (pages.isEmpty())
            return {};
        QList<PdfWords::Word> words = pages.first().words;
        std::sort(words.begin(), words.end(), [](const auto& a, const auto& b) {
            return std::abs(a.yMin - b.yMin) > 2 ? a.yMin < b.yMin : a.xMin < b.xMin;
        });
        QStringList lines;
        double top = -100;
        for (const PdfWords::Word& w : words) {
            if (std::abs(w.yMin - top) > 2)
                lines << QString();
            else
                lines.last() += QLatin1Char(' ');
            lines.last() += w.text;
            top = w.yMin;
        }
        return lines;
    }

    // Opens a template around `query` that must be refused: the one message
    // it shows (empty when it ran, or showed none or more).
    QString refusal(const QString& query)
    {
        const QString file = rpt(QStringLiteral("rptPV12.rpx"));
        writeFile(file, smallTemplate({}, query));
        DialogSeam::clear();
        EXPECT_FALSE(modReport::openReport(file, QString(), {}));
        const QStringList said = DialogSeam::messages();
        EXPECT_EQ(said.size(), 1);
        return said.size() == 1 ? said.first() : QString();
    }
};

// Server processes of this database, other than the main connection's, at
// work on a statement: only a template's reading runs one in these tests.
// (The reading's own text does not show: the driver runs it as an EXECUTE
// of a prepared statement, so its session is what is looked for.) With
// `forMs`, only a statement at work that long: the reading's own, not one
// of the settings it makes first, which take milliseconds.
int endlessRunning(int forMs = 0);

// What the checks and the reading make of a query, as a template's query
// goes: the text check first, then the guarded reading.
Reports::Refusal judged(const QString& query);

// Far past the readings' 3 s limit: only a reading that hangs meets it.
constexpr qint64 kHangCeilingMs = 90000;

// Each row a reading gives, its values joined, in an order of its own (a
// query without ORDER BY fixes none).
QStringList rowTexts(const QList<QSqlRecord>& rows);

// The same query run plainly on the main connection (the fixture's rows are
// all of the login's company), as rowTexts gives them.
QStringList plainRows(const QString& sql, const QVariantList& values);

// The kinds of login an office runs the program under, on the test server
// for one test: its superuser, a login that may create roles and owns the
// database, a plain login with rights on the tables whose report role the
// administrator granted, with settings of its own (a zone east of UTC, a
// day-first date style, "= NULL" read as IS NULL). Dropped again at the end.
struct ServerLogins {
    const QSqlDatabase main = Db::main();
    const QString database = Db::scalar(main, QStringLiteral("SELECT current_database()")).toString();
    const QString superuser = Db::scalar(main, QStringLiteral("SELECT current_user")).toString();
    const QString role = Reports::reportRole(database);
    const QString creator = QStringLiteral("%1_creator").arg(database);
    const QString plain = QStringLiteral("%1_plain").arg(database);

    ServerLogins();
    ~ServerLogins() { drop(); }

    void admin(const QString& sql) const { Db::exec(main, sql); }
    void drop() const;
    QStringList all() const { return {superuser, creator, plain}; }

    // Runs `body` on a report connection as each login in turn, and checks
    // that the login's server process stayed below 300 MB meanwhile.
    void eachWithinMemory(const std::function<void(QSqlDatabase&, const QString&)>& body) const;

    // The report connection as `login`, named `name`; the login that may
    // create roles has first opened the database as the program's start does.
    QSqlDatabase open(const QString& login, const QString& name) const;
};

// Reads `sql` through the window's path and presses the Stop of its box once
// `ready` says so (each look); how long the window took to answer after.
struct StoppedReading {
    QString error;
    qint64 afterStopMs = -1;
    QElapsedTimer sinceStop;
};
StoppedReading readAndStop(const QString& sql, const std::function<bool()>& ready = [] { return true; });

}  // namespace ReportFixture
