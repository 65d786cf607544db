// Workbooks made to hurt: millions of sheets, a cell of millions of
// characters, FIFOs with and without a writer, an ".xls" header followed by
// zeros. Each is refused with its error, and the reader's memory stays
// bounded (it never gathers what it is about to refuse). The fixtures are
// generated here, streamed into the zip so the test itself stays small.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include "HandBook.h"
#include "workbook/Worksheet.h"

namespace {

// The process's peak resident size in kilobytes.
long peakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A workbook whose one large part is written in pieces: head, then
// body(write) called until it returns false, then tail.
bool writeBook(const QString& path, const QString& largePart, const QByteArray& head,
               const std::function<bool(QuaZipFile&)>& body, const QByteArray& tail, const QByteArray& shared = "x")
{
    HandBook::Parts parts = HandBook::book("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", false,
                                           "<si><t>" + shared + "</t></si>");
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const auto& [name, data] : parts) {
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, Z_DEFLATED, 1))
            return false;
        if (name == largePart) {
            f.write(head);
            while (body(f)) {
            }
            f.write(tail);
        } else {
            f.write(data);
        }
        f.close();
    }
    zip.close();
    return zip.getZipError() == 0;
}

class HostileWorkbooks : public ::testing::Test {
protected:
    QString file(const QString& name) const { return dir.filePath(name); }

    // The error of listing the sheets, and of reading one, with what the
    // reader took on meanwhile.
    static void expectRefused(const QString& path, int number, const char* what)
    {
        SCOPED_TRACE(what);
        const long before = peakKb();
        QElapsedTimer t;
        t.start();
        Worksheet::Error listed, read;
        EXPECT_FALSE(Worksheet::sheetNames(path, &listed).has_value());
        EXPECT_FALSE(Worksheet::read(path, "Sheet1", &read).has_value());
        const qint64 ms = t.elapsed();
        EXPECT_EQ(listed.number, number) << listed.text().toStdString();
        EXPECT_EQ(read.number, number) << read.text().toStdString();
        EXPECT_FALSE(read.description.isEmpty());
        // Not a timing assertion: the figures go into the test's record.
        ::testing::Test::RecordProperty(std::string(what) + " ms", int(ms));
        ::testing::Test::RecordProperty(std::string(what) + " peak growth kB", int(peakKb() - before));
        EXPECT_LT(peakKb() - before, 64 * 1024) << "the reader's memory stays bounded";
    }

    QTemporaryDir dir;
};

TEST_F(HostileWorkbooks, FourMillionSheetsAreRefused)
{
    const QString path = file("sheets.xlsx");
    const QByteArray sheet = "<sheet name=\"Sheet\" sheetId=\"1\" r:id=\"rId1\"/>";
    const QByteArray chunk = sheet.repeated(20000);
    int written = 0;
    ASSERT_TRUE(writeBook(
        path, "xl/workbook.xml",
        "<?xml version=\"1.0\"?><workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships\"><sheets>",
        [&](QuaZipFile& f) {
            f.write(chunk);
            written += 20000;
            return written < 4'000'000;
        },
        "</sheets></workbook>"));
    EXPECT_LT(QFileInfo(path).size(), 16 << 20);
    expectRefused(path, Worksheet::Error::TooLarge, "4,000,000 sheets");

    // As many sheets as the limit allows are listed.
    const QString fewer = file("fewer.xlsx");
    written = 0;
    ASSERT_TRUE(writeBook(
        fewer, "xl/workbook.xml",
        "<?xml version=\"1.0\"?><workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships\"><sheets>",
        [&](QuaZipFile& f) {
            f.write(sheet);
            return ++written < Worksheet::limits().sheets;
        },
        "</sheets></workbook>"));
    const auto names = Worksheet::sheetNames(fewer);
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(names->size(), Worksheet::limits().sheets);
}

TEST_F(HostileWorkbooks, ACellBeyondTheFormatsLimitIsRefused)
{
    // 120 million characters in one shared string, and in one inline cell.
    const QByteArray chunk(1 << 20, 'a');
    int written = 0;
    const QString shared = file("shared.xlsx");
    ASSERT_TRUE(writeBook(
        shared, "xl/sharedStrings.xml", "<?xml version=\"1.0\"?><sst><si><t>",
        [&](QuaZipFile& f) {
            f.write(chunk);
            return ++written < 120;
        },
        "</t></si></sst>"));
    // Listing the sheets reads no cell; reading the sheet refuses the cell.
    EXPECT_TRUE(Worksheet::sheetNames(shared).has_value());
    const long before = peakKb();
    Worksheet::Error sharedError;
    EXPECT_FALSE(Worksheet::read(shared, "Sheet1", &sharedError).has_value());
    EXPECT_EQ(sharedError.number, Worksheet::Error::TooLarge);
    EXPECT_LT(peakKb() - before, 64 * 1024);

    written = 0;
    const QString inlineCell = file("inline.xlsx");
    ASSERT_TRUE(writeBook(
        inlineCell, "xl/worksheets/sheet1.xml",
        "<?xml version=\"1.0\"?><worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>",
        [&](QuaZipFile& f) {
            f.write(chunk);
            return ++written < 120;
        },
        "</t></is></c></row></sheetData></worksheet>"));
    Worksheet::Error e;
    EXPECT_FALSE(Worksheet::read(inlineCell, "Sheet1", &e).has_value());
    EXPECT_EQ(e.number, Worksheet::Error::TooLarge);

    // Many short runs of one shared string add up past the limit.
    written = 0;
    const QString runs = file("runs.xlsx");
    const QByteArray run = "<r><t>" + QByteArray(1000, 'c') + "</t></r>";
    ASSERT_TRUE(writeBook(
        runs, "xl/sharedStrings.xml", "<?xml version=\"1.0\"?><sst><si>",
        [&](QuaZipFile& f) {
            f.write(run.repeated(1000));
            return ++written < 100;
        },
        "</si></sst>"));
    Worksheet::Error runsError;
    const long runsBefore = peakKb();
    EXPECT_FALSE(Worksheet::read(runs, "Sheet1", &runsError).has_value());
    EXPECT_EQ(runsError.number, Worksheet::Error::TooLarge);
    EXPECT_LT(peakKb() - runsBefore, 64 * 1024);

    // At the limit a cell is read whole; one character more is refused.
    for (int extra : {0, 1}) {
        const QString at = file(QString("at%1.xlsx").arg(extra));
        ASSERT_TRUE(HandBook::writeZip(
            at, HandBook::book("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + QByteArray(32767 + extra, 'b') +
                               "</t></is></c></row>")));
        Worksheet::Error err;
        const auto t = Worksheet::read(at, "Sheet1", &err);
        EXPECT_EQ(t.has_value(), extra == 0);
        if (t)
            EXPECT_EQ(t->at(0, 0).toString().size(), 32767);
        else
            EXPECT_EQ(err.number, Worksheet::Error::TooLarge);
    }
}

TEST_F(HostileWorkbooks, FifosAndZerosAreRefused)
{
    // A FIFO nobody writes to: opening it must not wait for a writer.
    const QString idle = file("idle.xls");
    ASSERT_EQ(::mkfifo(QFile::encodeName(idle).constData(), 0600), 0);
    expectRefused(idle, Worksheet::Error::CannotOpen, "a FIFO without writer");

    // A FIFO streaming an ".xls" header, then zeros without end.
    const QString stream = file("stream.xls");
    ASSERT_EQ(::mkfifo(QFile::encodeName(stream).constData(), 0600), 0);
    const int keep = ::open(QFile::encodeName(stream).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(keep, 0);
    QProcess writer;
    writer.start("/bin/sh", {"-c", "exec > \"$0\"; printf '\\320\\317\\021\\340\\241\\261\\032\\341'; exec cat /dev/zero",
                             stream});
    ASSERT_TRUE(writer.waitForStarted());
    pollfd p{keep, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 10000), 1) << "the writer streams";
    expectRefused(stream, Worksheet::Error::CannotOpen, "a FIFO streaming zeros");
    writer.kill();
    writer.waitForFinished();
    ::close(keep);

    // A regular file: the header, then 8 MB of zeros.
    const QString zeros = file("zeros.xls");
    {
        QFile f(zeros);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromHex("D0CF11E0A1B11AE1"));
        f.write(QByteArray(8 << 20, '\0'));
    }
    Worksheet::Error e;
    EXPECT_FALSE(Worksheet::sheetNames(zeros, &e).has_value());
    EXPECT_TRUE(e.number == Worksheet::Error::NotWorkbook || e.number == Worksheet::Error::Damaged)
        << e.text().toStdString();
    expectRefused(zeros, e.number, "an .xls header followed by zeros");

    // A device never ends: refused like the FIFO.
    expectRefused("/dev/zero", Worksheet::Error::CannotOpen, "/dev/zero");
}

}  // namespace
