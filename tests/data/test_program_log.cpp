/*
 * Checks that the program log rotates once it passes its size bound: the write that finds the file
 * too large moves its contents to previousPath() (path() plus ".1") and starts a new file, and a
 * later rotation overwrites that previous file. contents() reads a log back, and
 * fillPastTheBound() pads it.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "TestSupport.h"
#include "data/ProgramLog.h"

namespace {

QString contents(const QString& file)
{
    QFile f(file);
    // A file that is missing or cannot be opened reads as empty, so a contains() check on it fails
    // instead of erroring.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Fills the log to just past its bound with lines of no interest.
void fillPastTheBound()
{
    QFile f(ProgramLog::path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
    // Appends 1024-byte lines until the file is larger than 1 << 20 bytes.
    const QByteArray line = QByteArray(1023, 'x') + '\n';
    while (f.size() <= (1 << 20))
        f.write(line);
}

}  // namespace

TEST(ProgramLog, PastItsBoundTheLogKeepsItsEarlierNotesInThePreviousGeneration)
{
    TestSupport::TempHome home;
    ASSERT_TRUE(TestSupport::openMain(TestSupport::Engine::SQLite));
    ASSERT_FALSE(ProgramLog::path().isEmpty());
    EXPECT_EQ(ProgramLog::previousPath(), ProgramLog::path() + ".1");

    ProgramLog::write("Cheque window", "leaf 000046 left unrecorded");
    fillPastTheBound();
    // This write, not the fill, triggers rotation, leaving the new file holding only this note.
    ProgramLog::write("Cheque window", "leaf 000047 left unrecorded");
    EXPECT_TRUE(contents(ProgramLog::previousPath()).contains("leaf 000046"));
    EXPECT_TRUE(contents(ProgramLog::path()).contains("leaf 000047"));
    EXPECT_FALSE(contents(ProgramLog::path()).contains("leaf 000046"));
    EXPECT_LT(QFile(ProgramLog::path()).size(), 1024);

    // Below the bound the log grows in place; past it again the previous
    // generation is replaced, one earlier file only.
    ProgramLog::write("Upgrade", "a note below the bound");
    EXPECT_TRUE(contents(ProgramLog::path()).contains("leaf 000047"));
    fillPastTheBound();
    // A second rotation overwrites the earlier ".1" file, so leaf 000046 is gone.
    ProgramLog::write("Upgrade", "the third file");
    EXPECT_TRUE(contents(ProgramLog::previousPath()).contains("leaf 000047"));
    EXPECT_TRUE(contents(ProgramLog::previousPath()).contains("a note below the bound"));
    EXPECT_FALSE(contents(ProgramLog::previousPath()).contains("leaf 000046"));
    EXPECT_TRUE(contents(ProgramLog::path()).contains("the third file"));
}
