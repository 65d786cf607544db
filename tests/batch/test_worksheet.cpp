/*
 * Tests the Worksheet reader end to end, covering sheet listing, used ranges, cell values and
 * their texts, error numbers and size limits. Each test builds a workbook in its own temporary
 * directory, or takes a checked-in .xls file. It then calls sheetNames or read and compares the
 * result through cellText or the Error number. Workbooks come from XlsxFixture helpers or from
 * hand-made parts zipped by HandBook. TearDown restores the default limits so that a test that
 * tightens them cannot make later tests fail with TooLarge.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "HandBook.h"
#include "XlsxFixture.h"
#include "workbook/Worksheet.h"

namespace {

class WorksheetReader : public ::testing::Test {
protected:
    // This runs even when a test stops early on a failed ASSERT, so limits tightened mid-test are
    // always put back.
    void TearDown() override { Worksheet::setLimits({}); }

    QString file(const QString& name) const { return dir.filePath(name); }
    // A failed open is recorded as a test failure, but the path is still returned, so the read
    // that follows reports its own error. The QFile closes when it leaves scope, so the bytes are
    // on disk before the caller uses the path.
    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile f(file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    static QByteArray bytesOf(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // The list holds one entry per table row, and empty cells give "", so gaps in a column show as
    // empty strings.
    static QStringList column(const Worksheet::Table& t, int c)
    {
        QStringList out;
        for (int r = 0; r < t.rows; ++r)
            out << Worksheet::cellText(t.at(r, c));
        return out;
    }
    // The error a read gives, 0 when it read.
    static int readError(const QString& path, const QString& sheet = QStringLiteral("Names"))
    {
        Worksheet::Error e;
        return Worksheet::read(path, sheet, &e) ? 0 : e.number;
    }

    QTemporaryDir dir;
};

// Both kinds of workbook give the same names and texts.
TEST_F(WorksheetReader, ReadsSheetsInOrderAndTheUsedRangeOfBothKinds)
{
    const QString xlsx = file("names.xlsx");
    ASSERT_TRUE(XlsxFixture::writeNames(xlsx));
    // The generated .xlsx and the checked-in .xls must yield identical names, sizes and texts.
    for (const QString& path : {xlsx, QStringLiteral(QUILLET_TEST_FILES "/names.xls")}) {
        SCOPED_TRACE(path.toStdString());
        Worksheet::Error e;
        const auto names = Worksheet::sheetNames(path, &e);
        ASSERT_TRUE(names.has_value()) << e.text().toStdString();
        EXPECT_EQ(*names, (QStringList{"Names", "Other Sheet"}));
        const auto t = Worksheet::read(path, "Names", &e);
        ASSERT_TRUE(t.has_value()) << e.text().toStdString();
        // The used range is 6 rows by 2 columns because column A fills all six rows. Column B has
        // values only in the first two rows, so its other four cells come out as "".
        EXPECT_EQ(t->rows, 6);
        EXPECT_EQ(t->columns, 2);
        EXPECT_EQ(column(*t, 0),
                  (QStringList{"Alpha Ltd", "", "1500", "05-03-2024", "O'Brien & Sons", "1234.5"}));
        EXPECT_EQ(t->at(3, 0).toDate(), QDate(2024, 3, 5));
        EXPECT_EQ(column(*t, 1), (QStringList{"later column", "only B", "", "", "", ""}));
        const auto other = Worksheet::read(path, "Other Sheet", &e);
        ASSERT_TRUE(other.has_value());
        EXPECT_EQ(column(*other, 0), QStringList{"Elsewhere"});
        // Sheet names match exactly, so a different case or a trailing space finds nothing. The
        // error text is the number, " - ", then the description.
        EXPECT_FALSE(Worksheet::read(path, "names ", &e).has_value());
        EXPECT_EQ(e.number, Worksheet::Error::NoSheet);
        EXPECT_EQ(e.text(), "1006 - The workbook has no worksheet named \"names \".");
    }
}

TEST_F(WorksheetReader, UsedRangeIsTheRectangleOfValues)
{
    const QString path = file("ranges.xlsx");
    // Inline strings, as constant-memory writers store them (rows in order).
    ASSERT_TRUE(XlsxFixture::write(path, {{"FromB2", {{1, 1, "first"}, {2, 1, false}, {3, 2, true}}},
                                          {"Single", {{4, 3, "lonely"}}},
                                          {"Empty", {}}},
                                   true));
    const auto b2 = Worksheet::read(path, "FromB2");
    ASSERT_TRUE(b2.has_value());
    EXPECT_EQ(b2->rows, 3);
    EXPECT_EQ(b2->columns, 2);
    // Booleans read back as "False" and "True", and cells between values as "".
    EXPECT_EQ(column(*b2, 0), (QStringList{"first", "False", ""}));
    EXPECT_EQ(column(*b2, 1), (QStringList{"", "", "True"}));
    // One cell is a table of one cell; an empty sheet a table of no rows.
    const auto single = Worksheet::read(path, "Single");
    ASSERT_TRUE(single.has_value());
    EXPECT_EQ(column(*single, 0), QStringList{"lonely"});
    const auto empty = Worksheet::read(path, "Empty");
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->rows, 0);
}

TEST_F(WorksheetReader, DatesAreToldByTheirNumberFormat)
{
    // A raw serial under a built-in date format, and the same number plain.
    const QString path = file("dates.xlsx");
    ASSERT_TRUE(XlsxFixture::write(path, {{"Dates", {{0, 0, 45356.0}}}}));
    // With no date number format, the serial stays a number and prints as a plain integer. Under a
    // built-in date format the cell becomes a QDate.
    EXPECT_EQ(Worksheet::cellText(Worksheet::read(path, "Dates")->at(0, 0)), "45356");
    const QString withFormat = file("builtin.xlsx");
    ASSERT_TRUE(XlsxFixture::writeBuiltInDate(withFormat, QDate(2024, 3, 5)));
    const auto t = Worksheet::read(withFormat, "Dates");
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->at(0, 0).toDate(), QDate(2024, 3, 5));
    EXPECT_EQ(Worksheet::cellText(t->at(0, 0)), "05-03-2024");
}

TEST_F(WorksheetReader, CellTextsDoNotDependOnTheLocale)
{
    // Numbers print without trailing zeros, and very large or very small magnitudes switch to
    // exponent form. Dates print as dd-MM-yyyy and times as HH:mm:ss. Strings pass through
    // unchanged, spaces included.
    const struct {
        QVariant value;
        const char* text;
    } cases[] = {
        {QVariant(), ""},
        {0.0, "0"},
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {1500000.0, "1500000"},
        {123456789012.25, "123456789012.25"},
        {1e15, "1e+15"},
        {1e-7, "1e-07"},
        {true, "True"},
        {QDate(2024, 12, 31), "31-12-2024"},
        {QDateTime(QDate(2024, 1, 2), QTime(13, 5, 9)), "02-01-2024 13:05:09"},
        {QTime(7, 30), "07:30:00"},
        {QStringLiteral(" as typed "), " as typed "},
    };
    const QLocale before;
    // A German default locale would write decimal commas if cellText used the default locale.
    // EXPECT failures don't stop the loop, so the default is always restored.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const auto& c : cases)
        EXPECT_EQ(Worksheet::cellText(c.value), QString::fromUtf8(c.text)) << c.text;
    QLocale::setDefault(before);
}

TEST_F(WorksheetReader, BadFilesGiveAnErrorAndNothingElse)
{
    const QString good = file("good.xlsx");
    ASSERT_TRUE(XlsxFixture::writeNames(good));
    const QByteArray book = bytesOf(good);
    const QByteArray xls = bytesOf(QUILLET_TEST_FILES "/names.xls");

    // A zip that is no workbook, and one whose sheet part was altered after
    // its checksum was taken.
    QByteArray altered = book;
    // The ASSERT makes sure the part name was found. XOR with 0x55 always changes the byte, so
    // content after the name differs from what the stored checksum covers.
    const int sheetAt = int(altered.indexOf("xl/worksheets/sheet1.xml"));
    ASSERT_GT(sheetAt, 0);
    altered[sheetAt + 60] = char(altered[sheetAt + 60] ^ 0x55);
    // A fixed header, zero padding, then "EncryptedPackage" with a zero byte after each character.
    // This must be recognised as protected rather than as damaged or not a workbook.
    QByteArray encrypted = QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(504, '\0');
    for (const char ch : QByteArrayLiteral("EncryptedPackage"))
        encrypted.append(ch).append('\0');

    const struct {
        const char* name;
        QByteArray bytes;
        int number;
    } cases[] = {
        {"text.xlsx", "Name\nAlpha Ltd\n", Worksheet::Error::NotWorkbook},
        {"empty.xls", "", Worksheet::Error::NotWorkbook},
        {"cut.xlsx", book.left(book.size() / 2), Worksheet::Error::Damaged},
        {"cut-start.xlsx", book.left(30), Worksheet::Error::Damaged},
        {"altered.xlsx", altered, Worksheet::Error::Damaged},
        {"cut.xls", xls.left(xls.size() / 2), Worksheet::Error::Damaged},
        {"locked.xlsx", encrypted, Worksheet::Error::Protected},
    };
    for (const auto& c : cases) {
        const QString path = writeFile(c.name, c.bytes);
        Worksheet::Error e;
        const auto names = Worksheet::sheetNames(path, &e);
        // When listing fails, its error number is the one checked. When listing succeeds, as it
        // may if only the sheet part is damaged, the read's error is checked. Either way the read
        // itself must fail.
        const bool listed = names.has_value();
        // A damaged part may show only when the sheet is read.
        const int readNumber = readError(path);
        EXPECT_NE(readNumber, 0) << c.name;
        EXPECT_EQ(listed ? readNumber : e.number, c.number) << c.name << " " << e.text().toStdString();
    }
    // A path that does not exist gives CannotOpen, which is distinct from NotWorkbook.
    EXPECT_EQ(readError(file("missing.xlsx")), Worksheet::Error::CannotOpen);

    // Beyond the limits: the file, an unpacked part, the used range.
    for (const auto& limits : {Worksheet::Limits{1000, 128 << 20, 4'000'000},
                               Worksheet::Limits{64 << 20, 500, 4'000'000},
                               Worksheet::Limits{64 << 20, 128 << 20, 5}}) {
        Worksheet::setLimits(limits);
        EXPECT_EQ(readError(good), Worksheet::Error::TooLarge);
    }
    Worksheet::setLimits({});
    EXPECT_EQ(readError(good), 0);
}

// Every kind of value as a workbook holds it, under both date systems: the
// same dates come out of serials 1462 days apart.
TEST_F(WorksheetReader, ValuesOfEveryKindInBothDateSystems)
{
    // Two formatted runs plus a phonetic reading. The expected "Alpha Ltd" shows the runs joined,
    // the preserved space kept and the rPh text left out.
    const QByteArray shared = "<si><r><rPr><b/></rPr><t xml:space=\"preserve\">Alpha </t></r><r><t>Ltd</t></r>"
                              "<rPh><t>reading aid</t></rPh></si>";
    for (const bool date1904 : {false, true}) {
        SCOPED_TRACE(date1904);
        // Under the 1904 date system the serial is 1462 lower, so both systems must produce the
        // same dates.
        const QByteArray serial = QByteArray::number(date1904 ? 45356 - 1462 : 45356);
        // The expectations show style 1 read as a date, style 2 as a date and time (.5 becomes
        // 12:00:00), and style 3 left as a number. Formula cells give their cached value, and the
        // error cell gives its error text.
        const QByteArray row = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                               "<c r=\"B1\" s=\"1\"><v>" + serial + "</v></c>"
                               "<c r=\"C1\" s=\"2\"><v>" + serial + ".5</v></c>"
                               "<c r=\"D1\" t=\"inlineStr\"><is><r><t>In</t></r><r><t>line</t></r></is></c>"
                               "<c r=\"E1\"><f>1000+500</f><v>1500</v></c>"
                               "<c r=\"F1\" t=\"str\"><f>\"te\"&amp;\"xt\"</f><v>text</v></c>"
                               "<c r=\"G1\" t=\"b\"><v>1</v></c>"
                               "<c r=\"H1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
                               "<c r=\"I1\" s=\"3\"><v>" + serial + "</v></c></row>";
        const QString path = file(date1904 ? "1904.xlsx" : "1900.xlsx");
        ASSERT_TRUE(HandBook::writeZip(path, HandBook::book(row, date1904, shared)));
        Worksheet::Error e;
        const auto t = Worksheet::read(path, "Sheet1", &e);
        ASSERT_TRUE(t.has_value()) << e.text().toStdString();
        QStringList texts;
        for (int c = 0; c < t->columns; ++c)
            texts << Worksheet::cellText(t->at(0, c));
        EXPECT_EQ(texts, (QStringList{"Alpha Ltd", "05-03-2024", "05-03-2024 12:00:00", "Inline", "1500", "text",
                                      "True", "#DIV/0!", QString::fromLatin1(serial)}));
    }
}

// Refused before they cost memory: document type declarations in any part
// (entities could expand without end), and a small file whose sheet unpacks
// beyond the limit. A workbook named ".xls" is still read by its content.
TEST_F(WorksheetReader, RefusesDeclarationsAndPartsThatUnpackBeyondTheLimit)
{
    const QByteArray cell = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c></row>";
    const QByteArray laughs = "<!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>";
    HandBook::Parts inSheet = HandBook::book(cell, false, {}, laughs);
    HandBook::Parts inShared = HandBook::book(cell, false, "<si><t>y</t></si>");
    // The shared-strings part is the last one, and the workbook part is at index 1. Each variant
    // puts a declaration in a different part, and every one must be refused as Damaged.
    inShared.last().second.replace("<sst>", "<!DOCTYPE sst><sst>");
    HandBook::Parts inWorkbook = HandBook::book(cell);
    inWorkbook[1].second.replace("<workbook ", "<!DOCTYPE workbook SYSTEM \"file:///etc/passwd\"><workbook ");
    for (const auto& [name, parts] : {std::pair{"sheet.xlsx", inSheet}, std::pair{"shared.xlsx", inShared},
                                      std::pair{"workbook.xlsx", inWorkbook}}) {
        const QString path = file(name);
        ASSERT_TRUE(HandBook::writeZip(path, parts));
        Worksheet::Error e;
        EXPECT_FALSE(Worksheet::read(path, "Sheet1", &e).has_value()) << name;
        EXPECT_EQ(e.number, Worksheet::Error::Damaged) << name;
        EXPECT_TRUE(e.description.contains("document type declaration")) << e.text().toStdString();
    }

    const QString bomb = file("bomb.xlsx");
    // 8 MB of elements the reader passes over (no text between tags: a run
    // of text longer than a cell may hold is refused as it streams).
    ASSERT_TRUE(HandBook::writeZip(bomb, HandBook::book(cell + QByteArray("<x/>").repeated(2 << 20) + cell)));
    EXPECT_LT(QFileInfo(bomb).size(), 64 << 10);
    Worksheet::setLimits({64 << 20, 2 << 20, 4'000'000});
    EXPECT_TRUE(Worksheet::sheetNames(bomb).has_value());  // the sheet is not unpacked to list it
    EXPECT_EQ(readError(bomb, "Sheet1"), Worksheet::Error::TooLarge);
    Worksheet::setLimits({});
    // With default limits the same sheet reads, so TooLarge came from the limit and not from the
    // content.
    EXPECT_EQ(readError(bomb, "Sheet1"), 0);

    const QString named = file("really-xlsx.xls");
    // An .xlsx workbook saved under a .xls name must still read without error.
    ASSERT_TRUE(XlsxFixture::writeNames(named));
    EXPECT_EQ(readError(named), 0);
}

}  // namespace
