// The older-database readers: the Access reader on real files, its limits,
// and the SQLite reader's typed values.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "OldDbFixture.h"
#include "upgrade/OldDatabase.h"

namespace {

// Resolves a sample file by name through OldDbFixture, so the tests name only the file and not
// where samples are kept.
QString sample(const char* name) { return OldDbFixture::sampleFile(name); }

// Finds the first row whose value at col equals v, scanning in order. QVariantList::value gives an
// invalid QVariant past a row's end, so a short row is passed over rather than read beyond. The
// pointer points into t.rows and holds only until t is read into again.
const QVariantList* rowWhere(const OldDatabase::Table& t, int col, const QVariant& v)
{
    for (const auto& r : t.rows)
        if (r.value(col) == v)
            return &r;
    // No row matched; every caller asserts on the result before dereferencing it.
    return nullptr;
}

}  // namespace

// Reads the older-format sample: a table name matched without regard to case, column names and
// positions, accented texts and a currency column.
TEST(OldDatabaseMdb, OlderFormatTablesTextsAndCurrency)
{
    QString why;
    auto db = OldDatabase::open(sample("nwind.mdb"), &why);
    ASSERT_TRUE(db) << why.toStdString();

    // A non-ASCII table name found in other letter case.
    OldDatabase::Table t;
    // Asked for as "UMSÄTZE", the lookup must fold case beyond ASCII; t.name then carries the
    // spelling the file stores.
    ASSERT_TRUE(db->read(QStringLiteral("UMSÄTZE"), &t, &why)) << why.toStdString();
    EXPECT_EQ(t.name, QStringLiteral("Umsätze"));

    // The same Table is read into again, and the read replaces its name, columns and rows.
    ASSERT_TRUE(db->read(QStringLiteral("customers"), &t, &why)) << why.toStdString();
    EXPECT_EQ(t.columnCount(), 11);
    EXPECT_EQ(t.columns.value(0), QStringLiteral("CustomerID"));
    EXPECT_EQ(t.columns.value(1), QStringLiteral("CompanyName"));
    // columnIndex also ignores case: "COMPANYNAME" finds CompanyName at position 1.
    EXPECT_EQ(t.columnIndex(QStringLiteral("COMPANYNAME")), 1);
    // Accents and apostrophes as stored.
    const QVariantList* bonap = rowWhere(t, 0, QStringLiteral("BONAP"));
    ASSERT_TRUE(bonap);
    EXPECT_EQ(bonap->value(1), QStringLiteral("Bon app'"));
    const QVariantList* blonp = rowWhere(t, 0, QStringLiteral("BLONP"));
    ASSERT_TRUE(blonp);
    EXPECT_EQ(blonp->value(1), QStringLiteral("Blondel père et fils"));
    EXPECT_EQ(blonp->value(t.columnIndex("address")), QStringLiteral("24, place Kléber"));

    // Currency comes back as a number, not as text in some locale's form.
    ASSERT_TRUE(db->read(QStringLiteral("Products"), &t, &why));
    // A missing column would give a negative index, and value() would then hand back an invalid
    // QVariant, so the index is asserted first.
    const int price = t.columnIndex(QStringLiteral("UnitPrice"));
    ASSERT_GE(price, 0);
    const QVariantList* chai = rowWhere(t, 1, QStringLiteral("Chai"));
    ASSERT_TRUE(chai);
    // The type is checked as well as the value, so a price handed back as text that converts to 18
    // would not pass.
    EXPECT_EQ(chai->value(price).metaType().id(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(chai->value(price).toDouble(), 18.0);

    // The sample has no table by this name, so the read answers false.
    EXPECT_FALSE(db->read(QStringLiteral("details"), &t, &why));
}

// Reads the newer-format sample, whose dates reach the year 9999 and go back before 1900, together
// with its text columns.
TEST(OldDatabaseMdb, NewerFormatDatesBefore1900AndInYear9999)
{
    QString why;
    auto db = OldDatabase::open(sample("DateTestDatabase.mdb"), &why);
    ASSERT_TRUE(db) << why.toStdString();
    OldDatabase::Table t;
    ASSERT_TRUE(db->read(QStringLiteral("datetest"), &t, &why)) << why.toStdString();
    EXPECT_EQ(t.columns, QStringList({"IDCol", "DateTimeCol", "DateCol", "TimeCol", "LongTextCol", "ShortTextCol"}));
    // Rows are picked by their IDCol value, given as qlonglong.
    const QVariantList* y9999 = rowWhere(t, 0, qlonglong(2));
    const QVariantList* pre1900 = rowWhere(t, 0, qlonglong(3));
    ASSERT_TRUE(y9999 && pre1900);
    // Both ends of the range come back as whole QDateTime values at midnight, for DateTimeCol and
    // DateCol alike.
    EXPECT_EQ(y9999->value(1).toDateTime(), QDateTime(QDate(9999, 1, 1), QTime(0, 0)));
    EXPECT_EQ(pre1900->value(1).toDateTime(), QDateTime(QDate(1898, 1, 1), QTime(0, 0)));
    EXPECT_EQ(pre1900->value(2).toDateTime(), QDateTime(QDate(1899, 1, 1), QTime(0, 0)));
    EXPECT_EQ(pre1900->value(4), QStringLiteral("Pre-1900 years"));
}

TEST(OldDatabaseMdb, BadFilesAndRunawayReadersFail)
{
    // Two broken inputs are made in a temporary directory: a text file with a database's suffix
    // and a sample cut short.
    QTemporaryDir dir;
    const QString notDb = dir.filePath("text.mdb");
    {
        QFile f(notDb);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is not a database\n");
    }
    const QString cut = dir.filePath("cut.mdb");
    {
        QFile src(sample("DateTestDatabase.mdb"));
        ASSERT_TRUE(src.open(QIODevice::ReadOnly));
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(src.read(5000));  // the first page and part of the second
    }
    QString why;
    // Each bad input gives a falsy result; why is checked once to show a reason is given.
    EXPECT_FALSE(OldDatabase::open(notDb, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(OldDatabase::open(cut, &why));
    EXPECT_FALSE(OldDatabase::open(dir.filePath("missing.mdb"), &why));
    EXPECT_FALSE(OldDatabase::open(QString(), &why));

    {
        // The braces end this swap before the scripted readers below are swapped in.
        OldDbFixture::ReaderSwap real{QString()};
        // 2 << 20 is 2,097,152 bytes; with the limit that low, opening the larger sample gives no
        // database.
        MdbOldDatabase::limits().bytes = 2 << 20;  // too little for the parser
        EXPECT_FALSE(OldDatabase::open(sample("nwind.mdb"), &why));
    }
    // The reader is swapped for a shell script that kills itself with SIGSEGV; the open reports no
    // database instead of taking the test down.
    OldDbFixture::ReaderSwap crash(OldDbFixture::script(dir, "crash.sh", "kill -SEGV $$"));
    EXPECT_FALSE(OldDatabase::open(sample("nwind.mdb"), &why));
    // This script sleeps 30 seconds; with the swap's second argument set, the open gives up and
    // why says the reader took longer.
    OldDbFixture::ReaderSwap slow(OldDbFixture::script(dir, "slow.sh", "exec sleep 30"), 1);
    EXPECT_FALSE(OldDatabase::open(sample("nwind.mdb"), &why));
    EXPECT_TRUE(why.contains("longer")) << why.toStdString();
}

// An older SQLite file: a quoted text, a date stored as text and a real come back typed, and the
// table is found under another letter case.
TEST(OldDatabaseSqlite, TypedValuesAndCaseFreeNames)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("old.db");
    // The doubled quote is SQL escaping, so the stored party is O'Brien.
    OldDbFixture::build(path, {"CREATE TABLE Det (detAutokey INTEGER, party TEXT, odate DATETIME, amt REAL)",
                               "INSERT INTO Det VALUES (1, 'O''Brien', '1899-03-04T10:00:00', 12.345)"});
    QString why;
    auto db = OldDatabase::open(path, &why);
    ASSERT_TRUE(db) << why.toStdString();
    OldDatabase::Table t;
    ASSERT_TRUE(db->read("DET", &t, &why));
    ASSERT_EQ(t.rows.size(), 1);
    EXPECT_EQ(t.rows[0][1], QStringLiteral("O'Brien"));
    // The DATETIME column's ISO text comes back as a QDateTime, here one before 1900.
    EXPECT_EQ(t.rows[0][2].toDateTime(), QDateTime(QDate(1899, 3, 4), QTime(10, 0)));
    EXPECT_DOUBLE_EQ(t.rows[0][3].toDouble(), 12.345);
    // Read-only: the file is left as it was.
    EXPECT_FALSE(QFileInfo::exists(path + "-journal"));
}

// An older SQLite file in WAL mode is read without any file appearing beside it, while it is open
// or after it is closed.
TEST(OldDatabaseSqlite, AnOlderFileInWalModeGetsNothingBesideIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("old.db");
    OldDbFixture::build(path, {"PRAGMA journal_mode = WAL", "CREATE TABLE details (name TEXT)",
                               "INSERT INTO details VALUES ('Old Bank')"});
    // QDir::Hidden makes dot-files count too; the build must leave only old.db, or the comparisons
    // below would prove nothing.
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(before, QStringList{"old.db"});
    QString why;
    auto db = OldDatabase::open(path, &why);
    ASSERT_TRUE(db) << why.toStdString();
    OldDatabase::Table t;
    ASSERT_TRUE(db->read("details", &t, &why)) << why.toStdString();
    EXPECT_EQ(t.rows.value(0).value(0).toString(), "Old Bank");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before) << "no -wal, -shm or journal";
    // Closing is checked as well, since a -wal, -shm or journal could be created or left at close.
    db.reset();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);
}
