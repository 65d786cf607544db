// Backups and restores killed in a child process (backup_child), at random
// moments and at each mark of their work the child names: the set and the
// live pair are each wholly the earlier pair or wholly the new one, sound,
// with every acknowledged cheque, and the temporaries of a killed run go with
// the next backup and at start-up.

#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include "BackupFixture.h"
#include "runtime/modReg.h"

namespace {

class BackupKills : public BackupFixture {
protected:
    void SetUp() override
    {
        BackupFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Enough register rows and picture bytes that a run takes a while.
        Db::BatchInsert rows(Db::main(), "tblChequeDet", {"AccAutokey", "compAutokey", "party", "amt", "cno"});
        for (int i = 0; i < 2000; ++i)
            ASSERT_TRUE(rows.add({1, 1, QString("Payee %1").arg(i), 10.5, 0}));
        ASSERT_TRUE(rows.commit());
        ASSERT_GT(Db::insert(Db::images(), "tblimg", {{"bankautokey", 1}, {"img", QByteArray("gen 0")}}), 0);
    }

    // Generation n of the live pair: an acknowledged cheque numbered n and
    // the picture that says n.
    static void makeGeneration(int n)
    {
        ASSERT_GT(Db::insert(Db::main(), "tblChequeDet",
                             {{"AccAutokey", 1}, {"compAutokey", 1}, {"party", "Acknowledged"}, {"amt", 1.0}, {"cno", n}}),
                  0);
        QByteArray picture = QByteArray("gen ") + QByteArray::number(n) + ' ';
        picture.append(QByteArray(3 << 20, char('a' + n % 26)));
        ASSERT_TRUE(Db::exec(Db::images(), "UPDATE tblimg SET img = ? WHERE bankautokey = 1", {picture}));
    }

    // The generation a pair's file holds; -1 when it cannot be read.
    static int mainGeneration(const QString& file)
    {
        const QString n = column(file, "SELECT max(cno) FROM tblChequeDet").value(0);
        return n.isEmpty() ? -1 : n.toInt();
    }
    static int pictureGeneration(const QString& file)
    {
        const QString img = column(file, "SELECT substr(img, 1, 12) FROM tblimg WHERE bankautokey = 1").value(0);
        return img.startsWith("gen ") ? img.mid(4).section(' ', 0, 0).toInt() : -1;
    }
    // Every acknowledged cheque up to generation n is there, and no other.
    static QStringList acknowledged(const QString& file)
    {
        return column(file, "SELECT cno FROM tblChequeDet WHERE party = 'Acknowledged' ORDER BY cno");
    }
    static QStringList upTo(int n)
    {
        QStringList out;
        for (int i = 1; i <= n; ++i)
            out << QString::number(i);
        return out;
    }
    // The generation of the pair in folder (main, picture); checks both are
    // sound and the same.
    static int pairGeneration(const QString& main, const QString& picture)
    {
        EXPECT_EQ(integrity(main), "ok");
        EXPECT_EQ(integrity(picture), "ok");
        const int m = mainGeneration(main), p = pictureGeneration(picture);
        EXPECT_EQ(m, p) << "a pair of one generation";
        EXPECT_EQ(acknowledged(main), upTo(m));
        return m;
    }
    static QStringList hidden(const QString& dir)
    {
        QStringList out;
        for (const QString& f : entries(dir))
            if (f.startsWith('.'))
                out << f;
        return out;
    }

    QProcess* child(const QStringList& args)
    {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUILLET_CONFIG_DIR", home->config());
        p->setProcessEnvironment(env);
        p->setProgram(QDir(QCoreApplication::applicationDirPath()).filePath("backup_child"));
        p->setArguments(args);
        p->start();
        EXPECT_TRUE(p->waitForStarted());
        return p;
    }
    // Runs the child to its end; its time in milliseconds.
    qint64 runWhole(const QStringList& args)
    {
        QElapsedTimer t;
        t.start();
        std::unique_ptr<QProcess> p(child(args));
        EXPECT_TRUE(p->waitForFinished(30000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        return t.elapsed();
    }
    // Starts the child and kills it after ms milliseconds (or at its end).
    void killAfter(const QStringList& args, qint64 ms)
    {
        std::unique_ptr<QProcess> p(child(args));
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms && p->state() == QProcess::Running)
            QThread::usleep(200);
        ::kill(pid_t(p->processId()), SIGKILL);
        p->waitForFinished(10000);
    }
    // Starts the child, lets it reach the mark of its work (see
    // backup_child) and kills it there.
    void killAt(const QStringList& args, const QString& mark)
    {
        std::unique_ptr<QProcess> p(child(args + QStringList{"pause", mark}));
        // Disk syncs under a loaded machine can take long: wait generously.
        while (!p->canReadLine() && p->waitForReadyRead(120000)) {
        }
        ASSERT_EQ(p->readLine().trimmed(), mark.toUtf8())
            << "exit " << p->exitCode() << ": " << p->readAllStandardError().toStdString();
        ::kill(pid_t(p->processId()), SIGKILL);
        p->waitForFinished(10000);
    }
};

TEST_F(BackupKills, AKilledBackupLeavesTheEarlierSetOrTheNewOne)
{
    const QString set = setDir("set");
    makeGeneration(1);
    const qint64 whole = runWhole({"backup", set});
    int setGeneration = 1;
    int midway = 0;  // random kills that left temporaries in the folder
    ASSERT_EQ(pairGeneration(set + "/Quillet.db", set + "/imData.db"), 1);
    QRandomGenerator random(20261214);
    // The last runs are killed at the child's marks, after its journal.
    const QStringList marks{"switch", "between"};
    for (int run = 0; run <= 20; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        const int generation = run + 2;
        makeGeneration(generation);
        const QString mark = marks.value(run - (21 - int(marks.size())));
        if (!mark.isEmpty())
            killAt({"backup", set}, mark);
        else
            killAfter({"backup", set}, qint64(random.bounded(double(whole) * 1.2)));
        // What the next backup finds first.
        const bool left = !hidden(set).isEmpty();
        if (mark.isEmpty())
            midway += left;
        else
            EXPECT_TRUE(left) << "killed inside the work at " << mark.toStdString();
        BackupRules::recoverSet(set);
        const int found = pairGeneration(set + "/Quillet.db", set + "/imData.db");
        EXPECT_TRUE(found == setGeneration || found == generation) << found;
        if (!mark.isEmpty())
            EXPECT_EQ(found, generation) << "the journal completes the switch";
        setGeneration = found;
        EXPECT_EQ(hidden(set), QStringList());
        // The live pair lost nothing.
        EXPECT_EQ(acknowledged(liveMain()), upTo(generation));
    }
    RecordProperty("killed midway at random", midway);
    // Start-up completes a backup killed between its switches and removes
    // what killed runs left in the last set folder.
    killAt({"backup", set}, "between");
    writeFile(set + "/.Quillet.db.abcdef", "left by a killed run");
    modReg::setRoot(home->config());  // a new process reads the settings afresh
    ASSERT_FALSE(BackupRules::recoverLive());
    EXPECT_EQ(hidden(set), QStringList());
    EXPECT_EQ(pairGeneration(set + "/Quillet.db", set + "/imData.db"), 22);
    // So does the next backup.
    killAt({"backup", set}, "switch");
    writeFile(set + "/.imData.db.ghijkl", "left by a killed run");
    ASSERT_FALSE(BackupRules::writeSet(set));
    EXPECT_EQ(hidden(set), QStringList());
    EXPECT_EQ(pairGeneration(set + "/Quillet.db", set + "/imData.db"), 22);
}

TEST_F(BackupKills, AKilledRestoreLeavesTheEarlierPairOrTheNewOne)
{
    // Two sets of different generations, restored in turn.
    const QString sets[] = {setDir("one"), setDir("two")};
    makeGeneration(1);
    ASSERT_FALSE(BackupRules::writeSet(sets[0]));
    makeGeneration(2);
    ASSERT_FALSE(BackupRules::writeSet(sets[1]));
    BackupRules::closeConnections();
    int live = 2;
    int midway = 0;  // random kills that left temporaries in the live folder
    const qint64 whole = runWhole({"restore", sets[0] + "/Quillet.db"});
    live = pairGeneration(liveMain(), liveImages());
    ASSERT_EQ(live, 1);
    QRandomGenerator random(1214);
    // The last runs are killed at the child's marks: checking its copies
    // (before its journal), then writing, and before each switch (after it).
    const QStringList marks{"check", "step", "switch", "between"};
    for (int run = 0; run <= 20; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        const int wanted = live == 1 ? 2 : 1;
        const QString chosen = sets[wanted - 1] + "/Quillet.db";
        const QString mark = marks.value(run - (21 - int(marks.size())));
        if (!mark.isEmpty())
            killAt({"restore", chosen}, mark);
        else
            killAfter({"restore", chosen}, qint64(random.bounded(double(whole) * 1.2)));
        // What start-up does before anything opens the databases.
        const bool left = !hidden(dataDir()).isEmpty();
        if (mark.isEmpty())
            midway += left;
        else
            EXPECT_TRUE(left) << "killed inside the work at " << mark.toStdString();
        ASSERT_FALSE(BackupRules::recoverLive());
        const int found = pairGeneration(liveMain(), liveImages());
        EXPECT_TRUE(found == live || found == wanted) << found;
        if (mark == "check")
            EXPECT_EQ(found, live) << "no journal yet: the earlier pair stands";
        else if (!mark.isEmpty())
            EXPECT_EQ(found, wanted) << "the journal completes the restore";
        live = found;
        EXPECT_EQ(hidden(dataDir()), QStringList());
    }
    RecordProperty("killed midway at random", midway);
    // The program opens the restored pair and goes on writing.
    ASSERT_TRUE(MainMod::connectDb());
    MainMod::openImgDb();
    ASSERT_TRUE(Db::images().isOpen());
    makeGeneration(live + 1);
    EXPECT_EQ(acknowledged(liveMain()), upTo(live + 1));
}

}  // namespace
