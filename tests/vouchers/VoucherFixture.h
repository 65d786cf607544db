#pragma once
// A voucher in the main database (cheque key 5 of company 1, the login's, voucher 00012,
// payee "ALPHA TRADING", a chosen number of bill lines "B1".."Bn"), the
// report data source registered on it, and a program folder whose Rpt/ and
// Reports/ are real folders holding copies of the shipped samples.

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include "../print/PdfWords.h"
#include "TestSupport.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "vouchers/Report.h"
#include "vouchers/modReport.h"

class VoucherFixture : public TestSupport::EngineTest {
protected:
    static constexpr int kCheque = 5;

    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Real folders in place of the links to the build's resources, so a
        // test may add or spoil templates.
        for (const char* folder : {"Rpt", "Reports"}) {
            const QString link = QDir(home->home()).filePath(QString::fromLatin1(folder));
            const QString shipped = QFileInfo(link).symLinkTarget();
            QFile::remove(link);
            QDir().mkpath(link);
            for (const QString& f : QDir(shipped).entryList(QDir::Files))
                QFile::copy(QDir(shipped).filePath(f), QDir(link).filePath(f));
        }
        addVoucher(kCheque, QStringLiteral("00012"), QStringLiteral("ALPHA TRADING"), 3);
        gCompKey = 1;  // the login's company: templates read its rows
        modReport::createDsn(4, Db::kReport, QString(), QStringLiteral("admin"), QString());
    }

    void TearDown() override
    {
        gCompKey = 0;
        EngineTest::TearDown();
    }

    QString rpt(const QString& name) const { return QDir(home->home()).filePath(QStringLiteral("Rpt/") + name); }
    QString reports(const QString& name) const
    {
        return QDir(home->home()).filePath(QStringLiteral("Reports/") + name);
    }

    void addVoucher(int cheque, const QString& no, const QString& payee, int lines, int company = 1)
    {
        for (const char* t : {"PV", "RV"}) {
            const QString v = QString::fromLatin1(t).toLower();
            QString error;
            ASSERT_GE(Db::insert(Db::main(), QStringLiteral("tbl%1").arg(QString::fromLatin1(t)),
                                 {{v + QStringLiteral("no"), no},
                                  {QStringLiteral("bank"), QStringLiteral("HSB-001")},
                                  {QStringLiteral("descr"), QStringLiteral("desc")},
                                  {QStringLiteral("cno"), QStringLiteral("000123")},
                                  {QStringLiteral("amt"), QStringLiteral("1234.5")},
                                  {QStringLiteral("party"), payee},
                                  {QStringLiteral("ref"), QStringLiteral("RENT")},
                                  {QStringLiteral("cdate"), QDate(2024, 3, 15)},
                                  {QStringLiteral("vdate"), QDate(2024, 3, 16)},
                                  {QStringLiteral("chkAutokey"), cheque},
                                  {QStringLiteral("compAutokey"), company}},
                                 &error),
                      0)
                << error.toStdString();
            for (int i = 1; i <= lines; ++i)
                ASSERT_GE(Db::insert(Db::main(), QStringLiteral("tbl%1Det").arg(QString::fromLatin1(t)),
                                     {{v + QStringLiteral("auto"), cheque},
                                      {QStringLiteral("billno"), QStringLiteral("B%1").arg(i)},
                                      {QStringLiteral("billdate"), QStringLiteral("01-03-2024")},
                                      {QStringLiteral("descr"), QStringLiteral("ITEM%1").arg(i)},
                                      {QStringLiteral("amount"), 100.0 * i + 0.25}},
                                     &error),
                          0)
                    << error.toStdString();
        }
    }

    // Prints the report to a PDF in the test's folder and reads it back.
    QList<PdfWords::Page> printed(const Reports::Report& r)
    {
        const QString file = out.filePath(QStringLiteral("report-%1.pdf").arg(++m_files));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        QString error;
        EXPECT_TRUE(r.print(printer, &error)) << error.toStdString();
        lastPdf = file;
        return PdfWords::read(file);
    }

    QTemporaryDir out;
    QString lastPdf;

private:
    int m_files = 0;
};
