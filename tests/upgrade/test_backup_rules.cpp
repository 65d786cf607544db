// Backup sets and restore, below the window: consistent copies of open WAL
// databases, the checks a set file must pass, and an all-or-nothing replace.

#include <sqlite3.h>

#include <QFileInfo>

#include "BackupFixture.h"

namespace {

using BackupRules::Problem;
using Kind = BackupRules::Problem::Kind;

// Each row pairs a chosen path with whether the name test accepts it and the picture file it leads
// to. Only a file ending in "Quillet.db", with that exact letter case, is accepted;
// "OldQuillet.db" shows that a prefix is allowed. The picture path swaps each "Quillet.db" in the
// whole path for "imData.db", folder names included, as the last row shows. A rejected name comes
// back unchanged, so the swap is case-sensitive too.
TEST(BackupNames, NameTestPictureSourceAndConfirmation)
{
    const struct {
        const char* chosen;
        bool accepted;
        const char* picture;
    } names[] = {
        {"", false, ""},
        {"/sets/quillet.db", false, "/sets/quillet.db"},
        {"/sets/QUILLET.DB", false, "/sets/QUILLET.DB"},
        {"/sets/Quillet.db", true, "/sets/imData.db"},
        {"/sets/OldQuillet.db", true, "/sets/OldimData.db"},
        {"/Quillet.db/Quillet.db", true, "/imData.db/imData.db"},
    };
    for (const auto& n : names) {
        EXPECT_EQ(BackupRules::nameAccepted(n.chosen), n.accepted) << n.chosen;
        EXPECT_EQ(BackupRules::pictureSource(n.chosen), n.picture) << n.chosen;
    }
    // confirmed() ignores letter case but nothing else: a leading or trailing blank, a full stop,
    // or a bare "y" all fail.
    for (const char* yes : {"yes", "Yes", "YES", "yEs"})
        EXPECT_TRUE(BackupRules::confirmed(yes)) << yes;
    for (const char* no : {"", "y", " yes", "yes ", "no", "Yes."})
        EXPECT_FALSE(BackupRules::confirmed(no)) << no;
    // mayRestore() wants the role text exactly as "Admin". Other spellings of it, an ordinary user
    // and an empty role are all refused.
    EXPECT_TRUE(BackupRules::mayRestore("Admin"));
    for (const char* other : {"admin", "ADMIN", "User", ""})
        EXPECT_FALSE(BackupRules::mayRestore(other)) << other;
}

using BackupRulesTest = BackupFixture;

// sameFile() compares the files the paths lead to, not their texts. A link to the file, a link to
// its folder, "." segments and a doubled slash all reach the live file. An empty path, or one that
// does not exist, is never the same file.
TEST_F(BackupRulesTest, SameFileComparesFilesNotTexts)
{
    const QString live = liveMain();
    const QString other = setDir("links");
    ASSERT_TRUE(QFile::link(live, other + "/Quillet.db"));
    ASSERT_TRUE(QFile::link(dataDir(), other + "/data"));
    EXPECT_TRUE(BackupRules::sameFile(live, other + "/Quillet.db"));
    EXPECT_TRUE(BackupRules::sameFile(live, other + "/data/./Quillet.db"));
    EXPECT_TRUE(BackupRules::sameFile(live, dataDir() + "//Quillet.db"));
    EXPECT_TRUE(BackupRules::sameFile(dataDir(), other + "/data"));
    EXPECT_FALSE(BackupRules::sameFile(live, liveImages()));
    EXPECT_FALSE(BackupRules::sameFile(live, ""));
    EXPECT_FALSE(BackupRules::sameFile(live, other + "/missing/Quillet.db"));
}

// The set must be a consistent copy taken through SQLite. A plain copy of the main file's bytes
// would lose the rows that are only in the WAL.
TEST_F(BackupRulesTest, SetHoldsRowsStillInTheWal)
{
    addPayee("Before");
    addPicture(7, QByteArray(5000, 'p'));
    // Another connection writes and keeps its rows in the WAL.
    {
        // The second connection turns off automatic checkpoints, so its insert stays in the -wal
        // file and never reaches the main file while it is open.
        QSqlDatabase w = QSqlDatabase::addDatabase("QSQLITE", "writer");
        w.setDatabaseName(liveMain());
        ASSERT_TRUE(w.open());
        QSqlQuery(w).exec("PRAGMA wal_autocheckpoint=0");
        addPayee("In The Wal", w);
        // This guard shows that the row really sits in the WAL. Without it, the test could pass
        // with a copy that ignores the WAL.
        ASSERT_TRUE(QFileInfo(liveMain() + "-wal").size() > 0);
        const QString set = setDir("set");
        ASSERT_FALSE(BackupRules::writeSet(set)) << "the set is written";
        // entries() lists hidden files too. So this also proves that no temporary file, -wal file
        // or -shm file is left beside the set.
        EXPECT_EQ(entries(set), QStringList({"Quillet.db", "imData.db"}));
        EXPECT_EQ(integrity(set + "/Quillet.db"), "ok");
        EXPECT_EQ(integrity(set + "/imData.db"), "ok");
        EXPECT_EQ(payees(set + "/Quillet.db"), QStringList({"Before", "In The Wal"}));
        EXPECT_EQ(column(set + "/imData.db", "SELECT length(img) FROM tblimg WHERE bankautokey = 7"),
                  QStringList{"5000"});
        // checkFile() returns a Problem that tests false when the file passes. Both set files must
        // pass against their own table lists.
        EXPECT_FALSE(BackupRules::checkFile(set + "/Quillet.db", BackupRules::mainTables()));
        EXPECT_FALSE(BackupRules::checkFile(set + "/imData.db", BackupRules::imageTables()));
        w.close();
    }
    QSqlDatabase::removeDatabase("writer");
}

// The earlier set is captured byte for byte. Its connections are closed first, because bytes()
// reads only files that the program's connections have let go of.
TEST_F(BackupRulesTest, AFailedWriteKeepsTheEarlierSetAndLeavesNoTemporaryFile)
{
    const QString set = setDir("set");
    addPayee("Old");
    ASSERT_FALSE(BackupRules::writeSet(set));
    BackupRules::closeConnections();
    const QByteArray oldMain = bytes(set + "/Quillet.db"), oldImages = bytes(set + "/imData.db");
    MainMod::connectDb();
    MainMod::openImgDb();
    addPayee("New");
    // The picture database outgrows what the disk still takes; the main copy fits.
    addPicture(1, QByteArray(2 << 20, 'x'));
    Problem p;
    {
        // The limit is the live main file plus its WAL plus 262,144 bytes. So the main copy is
        // written and the picture copy runs out of room. The failure comes after one file of the
        // pair has already been written, so writeSet() must hold back both files, not just the one
        // that failed.
        FileSizeLimit full(QFileInfo(liveMain()).size() + QFileInfo(liveMain() + "-wal").size() + (256 << 10));
        p = BackupRules::writeSet(set);
    }
    EXPECT_EQ(p.kind, Kind::Failed);
    EXPECT_FALSE(p.detail.isEmpty());
    // Both set files still hold the earlier set's bytes, and no temporary stays beside them.
    EXPECT_EQ(entries(set), QStringList({"Quillet.db", "imData.db"}));
    EXPECT_EQ(bytes(set + "/Quillet.db"), oldMain);
    EXPECT_EQ(bytes(set + "/imData.db"), oldImages);

    // A folder that does not exist.
    p = BackupRules::writeSet(set + "/gone");
    // A set folder that does not exist is not created. writeSet() reports Failed instead.
    EXPECT_EQ(p.kind, Kind::Failed);
    EXPECT_FALSE(QFileInfo::exists(set + "/gone"));
}

TEST_F(BackupRulesTest, CheckRefusesWhatIsNoSoundDatabase)
{
    const QString dir = setDir("bad");
    writeFile(dir + "/text.db", "These are not the droids.\n");
    // A database of another program: sound, but without the tables.
    {
        QSqlDatabase o = QSqlDatabase::addDatabase("QSQLITE", "other");
        o.setDatabaseName(dir + "/other.db");
        ASSERT_TRUE(o.open());
        QSqlQuery(o).exec("CREATE TABLE notes (x)");
        o.close();
    }
    QSqlDatabase::removeDatabase("other");
    // A good set with its pages overwritten past the header.
    const QString good = setDir("good");
    addPayee("Somebody");
    ASSERT_FALSE(BackupRules::writeSet(good));
    QByteArray damaged = bytes(good + "/Quillet.db");
    // The file must be longer than five 4096-byte blocks, so that the whole overwritten range lies
    // inside it.
    ASSERT_GT(damaged.size(), 5 * 4096);
    // Only the bytes after the first 4096 are scrambled. The header stays, so the file still opens
    // as SQLite and is reported as Damaged rather than NotDatabase.
    for (int i = 4096; i < 5 * 4096; ++i)
        damaged[i] = char(i * 7);
    writeFile(dir + "/damaged.db", damaged);
    writeFile(dir + "/empty.db", "");

    // A null detail means that any non-empty text is accepted. A given detail must match exactly;
    // for a missing table, the detail is the table's name.
    const struct {
        const char* file;
        Kind kind;
        const char* detail;
    } cases[] = {
        {"/missing.db", Kind::Missing, ""},
        {"/text.db", Kind::NotDatabase, nullptr},
        {"/damaged.db", Kind::Damaged, nullptr},
        {"/other.db", Kind::NoTable, "tblCompMain"},
        {"/empty.db", Kind::NoTable, "tblCompMain"},
    };
    // An empty file opens as an empty database. So, like the other program's file, it fails on its
    // first missing table, tblCompMain.
    for (const auto& c : cases) {
        const Problem p = BackupRules::checkFile(dir + c.file, BackupRules::mainTables());
        EXPECT_EQ(p.kind, c.kind) << c.file;
        EXPECT_EQ(p.file, dir + c.file);
        if (c.detail)
            EXPECT_EQ(p.detail, c.detail) << c.file;
        else
            EXPECT_FALSE(p.detail.isEmpty()) << c.file;
    }
    // The check is against the list it is given. The main set file, checked against the picture
    // list, names tblimg as missing.
    EXPECT_EQ(BackupRules::checkFile(good + "/Quillet.db", BackupRules::imageTables()).detail, "tblimg");
    EXPECT_FALSE(BackupRules::checkFile(good + "/Quillet.db", BackupRules::mainTables()));
}

// The live file holds "Later", which is newer than the set. This shows both a failed replace that
// keeps it and a successful one that drops it.
TEST_F(BackupRulesTest, ReplaceIsAllOrNothing)
{
    addPayee("Saved");
    const QString set = setDir("set");
    ASSERT_FALSE(BackupRules::writeSet(set));
    addPayee("Later");
    BackupRules::closeConnections();

    // The step copies a page, then the disk fails.
    BackupRules::setStepSeam([](sqlite3_backup* b) {
        // The seam copies one real page into the live file before reporting a disk error. So
        // replace() must undo a partly written copy, not just stop.
        sqlite3_backup_step(b, 1);
        return SQLITE_IOERR;
    });
    const Problem p = BackupRules::replace(set + "/Quillet.db", liveMain());
    EXPECT_EQ(p.kind, Kind::Failed);
    EXPECT_EQ(p.file, liveMain());
    EXPECT_EQ(integrity(liveMain()), "ok");
    EXPECT_EQ(payees(liveMain()), QStringList({"Later", "Saved"}));

    // With the seam cleared, the same replace() succeeds. The live file holds only the set's
    // payee, and it reopens in WAL journal mode.
    BackupRules::setStepSeam({});
    EXPECT_FALSE(BackupRules::replace(set + "/Quillet.db", liveMain()));
    EXPECT_EQ(payees(liveMain()), QStringList({"Saved"}));
    ASSERT_TRUE(MainMod::connectDb());
    EXPECT_EQ(Db::scalar(Db::main(), "PRAGMA journal_mode").toString(), "wal");
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT count(*) FROM tblPartyName WHERE partyname = 'Saved'").toInt(), 1);
}

}  // namespace
