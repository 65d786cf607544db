/*
 * Tests the cheque design file: the account window's export, import and paste buttons, and
 * ChqFile's importLine, readLastLine and lastLine called directly. The fixture makes two accounts.
 * SRC holds a design and DST holds none. Its helpers queue the answers to file dialogs and
 * questions before a button is clicked, so each click runs without waiting on a person. Most tests
 * first export SRC's design to get a valid one-line, 42-field file, then change that line or
 * import it, so the rest of a test means something only if that export succeeds. Results are
 * checked through the messages DialogSeam records and through the tblBankDetails and
 * tblBankSettings rows.
 */
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include "MastersFixture.h"
#include "masters/ChqFile.h"
#include "masters/frmAccount.h"

class ChqFileTest : public MastersDb {
protected:
    void SetUp() override
    {
        MastersDb::SetUp();
        // A skipped or failed base setup leaves no database to add rows to, so the accounts are
        // made only when it succeeded.
        if (IsSkipped() || HasFatalFailure())
            return;
        src = addAccount(QStringLiteral("SRC"), QStringLiteral("1"));
        dst = addAccount(QStringLiteral("DST"), QStringLiteral("2"));
        // Only SRC gets a design. DST starts with no tblBankDetails and no tblBankSettings row,
        // which the import tests rely on when they count rows.
        addDesign(src);
    }

    // Shows the account window and loads the account whose key is put in lblRef. A key of 0 leaves
    // the label empty, and the window then answers as for an account not yet saved ("First save a
    // Bank Account", "No design found").
    frmAccount* editor(int key)
    {
        auto* w = Forms::get<frmAccount>();
        w->show();
        w->lblRef->setText(key ? QString::number(key) : QString());
        w->getDetails();
        return w;
    }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    static QByteArray read(const QString& p)
    {
        QFile f(p);
        // A file that cannot be opened reads as an empty array, so a missing file compares equal
        // to empty content.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void write(const QString& p, const QByteArray& bytes)
    {
        QFile f(p);
        // A fatal assertion here returns from this helper only; the calling test carries on with
        // the failure recorded.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Tests expect at most one row per account, with column 0 the design's own key and column 1
    // the account.
    Db::Snapshot design(int acc)
    {
        return Db::Snapshot::open(db(), QStringLiteral("SELECT * FROM tblBankDetails WHERE AccAutokey = ?"), {acc});
    }
    int settingsRows(int acc)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM tblBankSettings WHERE AccAutokey = ?"), {acc});
    }
    // Exports the source design through the window into file p.
    void exportTo(const QString& p)
    {
        // The path is queued before the click, which asks for it. Messages are not cleared here,
        // so a caller that checks them clears them first.
        DialogSeam::queueText(p);
        QTest::mouseClick(editor(src)->Command3, Qt::LeftButton);
    }
    // Imports file p through the window, answering the question with answer.
    void importFrom(int acc, const QString& p, QMessageBox::StandardButton answer = QMessageBox::Yes)
    {
        // Clearing first means messages() afterwards holds only this import's question and
        // outcome.
        DialogSeam::clear();
        DialogSeam::queueText(p);
        // This is the answer to "Do you want to import this design?". No stores nothing.
        DialogSeam::queueButton(answer);
        QTest::mouseClick(editor(acc)->Command4, Qt::LeftButton);
    }

    QTemporaryDir dir;
    int src = 0, dst = 0;
};

TEST_P(ChqFileTest, ExportWritesOneLineOf42FieldsAndAppends)
{
    // The decimal point is "." whatever the locale.
    const QLocale before;
    // German writes a decimal comma, so "11520.5" below shows the export does not format numbers
    // with the default locale. The default is put back straight after the export, so later tests
    // keep the old locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    exportTo(path("a.chq"));
    QLocale::setDefault(before);
    EXPECT_TRUE(DialogSeam::messages().isEmpty()) << DialogSeam::messages().join('|').toStdString();

    const QByteArray once = read(path("a.chq"));
    ASSERT_TRUE(once.endsWith("\r\n"));
    // Each export writes exactly one line ending in CRLF.
    ASSERT_EQ(once.count('\n'), 1);
    const QString line = QString::fromUtf8(once.chopped(2));
    // 41 separators make 42 fields, indexed 0 to 41 below.
    EXPECT_EQ(line.count(';'), 41);
    // The first two fields are written as 0. The import does not read them, as the "77;99" line
    // later shows.
    EXPECT_TRUE(line.startsWith("0;0;"));
    const QStringList f = line.split(';');
    EXPECT_EQ(f.at(2), "11520.5");
    EXPECT_EQ(f.at(7), "12.3");
    EXPECT_EQ(f.at(24), "Yes");
    EXPECT_EQ(f.at(34), "123");
    EXPECT_EQ(f.at(40), "") << "an empty column is an empty field";
    EXPECT_EQ(f.at(41), "First Bank, Main St");

    exportTo(path("a.chq"));
    // A second export to the same path appends a copy of the line instead of replacing the file.
    EXPECT_EQ(read(path("a.chq")), once + once);
}

TEST_P(ChqFileTest, ImportGivesTheSameDesignAndAFirstDesignItsSettingsRow)
{
    exportTo(path("a.chq"));
    importFrom(dst, path("a.chq"));
    EXPECT_EQ(DialogSeam::messages(), (QStringList{"Do you want to import this design?", "Design Added"}));
    EXPECT_EQ(Forms::existing<frmAccount>()->lblpath->text(), path("a.chq"));

    const Db::Snapshot a = design(src), b = design(dst);
    ASSERT_EQ(b.count(), 1);
    // Columns 0 and 1 are the design key and the account, and they differ between the two rows.
    // Every column from 2 to 41 must come back as exported, with a NULL staying NULL rather than
    // turning into text.
    for (int c = 2; c < 42; ++c) {
        EXPECT_EQ(a.value(c).isNull(), b.value(c).isNull()) << a.columnName(c).toStdString();
        if (!a.value(c).isNull())
            EXPECT_EQ(a.text(c), b.text(c)) << a.columnName(c).toStdString();
    }
    EXPECT_EQ(b.value(1).toInt(), dst);

    // The settings row comes from the template row.
    ASSERT_EQ(settingsRows(dst), 1);
    // BSAutokey 1 is the template row the new settings row copies. The fields checked one by one
    // after the loop are expected to hold fixed values.
    const Db::Snapshot tpl = Db::Snapshot::open(db(), QStringLiteral("SELECT * FROM tblBankSettings WHERE BSAutokey = 1"));
    Db::Snapshot s = Db::Snapshot::open(db(), QStringLiteral("SELECT * FROM tblBankSettings WHERE AccAutokey = ?"), {dst});
    for (const char* same : {"font", "style", "printer", "spare", "decname", "logo", "align"})
        EXPECT_EQ(s.text(same), tpl.text(same)) << same;
    EXPECT_EQ(s.text("orient"), "dd-MM-yyyy");
    EXPECT_EQ(s.text("lng"), "E");
    EXPECT_EQ(s.text("ar"), "100");
    EXPECT_EQ(s.text("block"), "0");
    EXPECT_EQ(s.text("symbol"), "#");
    EXPECT_EQ(s.text("curname"), "");

    // A second import rewrites the design in place and leaves the settings.
    const int designKey = b.value(0).toInt();
    // Changing both rows first shows what a second import touches: the width must come back from
    // the file, while symbol stays "$".
    ASSERT_TRUE(Db::exec(db(), QStringLiteral("UPDATE tblBankSettings SET symbol = '$' WHERE AccAutokey = ?"), {dst}));
    ASSERT_TRUE(Db::exec(db(), QStringLiteral("UPDATE tblBankDetails SET chqWidth = 1 WHERE AccAutokey = ?"), {dst}));
    // Fields 0 and 1 are not read.
    QString line = QString::fromUtf8(read(path("a.chq"))).trimmed();
    // The exported line starts "0;0;", so mid(3) keeps ";" onward and the new line starts "77;99;"
    // with the same field count. The extra empty line after it checks that a trailing blank line
    // is passed over.
    write(path("b.chq"), ("77;99" + line.mid(3) + "\r\n\r\n").toUtf8());
    importFrom(dst, path("b.chq"));
    EXPECT_EQ(DialogSeam::messages().last(), "Design Updated");
    const Db::Snapshot again = design(dst);
    ASSERT_EQ(again.count(), 1);
    // The key is unchanged, so the existing row was updated in place rather than replaced.
    EXPECT_EQ(again.value(0).toInt(), designKey);
    EXPECT_EQ(again.value(1).toInt(), dst);
    EXPECT_EQ(again.text(2), a.text(2));
    ASSERT_EQ(settingsRows(dst), 1);
    s = Db::Snapshot::open(db(), QStringLiteral("SELECT symbol FROM tblBankSettings WHERE AccAutokey = ?"), {dst});
    EXPECT_EQ(s.text(0), "$");
}

TEST_P(ChqFileTest, BadLinesAreRefusedAndChangeNothing)
{
    exportTo(path("a.chq"));
    const QString good = QString::fromUtf8(read(path("a.chq"))).trimmed();
    QStringList f = good.split(';');
    // Copies the good fields and replaces one of them, so each case differs from a valid line in a
    // single field.
    auto with = [&](int field, const QString& value) {
        QStringList g = f;
        g[field] = value;
        return g.join(';');
    };
    // For example, f.mid(0, 41) keeps fields 0 to 40, which makes 41 fields with 40 separators,
    // and good + ";" makes 43 fields. Every case must be refused as a whole.
    const struct {
        const char* what;
        QString line;
    } cases[] = {
        {"40 separators", f.mid(0, 41).join(';')},
        {"42 separators", good + ";"},
        {"a letter in a width", with(2, "12a0")},
        {"a letter in a font size", with(29, "x")},
        {"a fraction in the cheque number", with(34, "12.5")},
        {"a decimal comma", with(3, "12,5")},
        {"a picture flag longer than its column", with(24, QString(51, 'Y'))},
        {"an empty file", QString()},
        // The limits design mode keeps.
        {"a width of 3e38", with(4, "3e38")},
        {"a negative size", with(5, "-300")},
        {"a font size of 1e6", with(29, "1e6")},
        {"a font size below the list", with(30, "5")},
        {"a font size between the list's", with(31, "12.5")},
        {"a NUL in the design's name", with(41, QString("a") + QChar(0) + "b")},
        {"a cheque narrower than 3000", with(2, "2999.9")},
        {"a cheque lower than 1800", with(3, "1799")},
        {"a field narrower than 150", with(8, "149")},
        {"a logo lower than 150", with(40, "100")},
        {"a place beyond any page", with(6, "31681")},
        {"a place far off the page", with(36, "-40000")},
        {"a size beyond any page", with(2, "40000")},
        {"not a number", with(12, "nan")},
        {"infinity", with(13, "inf")},
        {"a start number of seven digits", with(34, "1000000")},
        {"a negative start number", with(34, "-1")},
    };
    // Each case writes a fresh file, and importFrom clears the messages, so one case's leftovers
    // cannot hide another's.
    for (const auto& c : cases) {
        write(path("bad.chq"), (c.line + "\r\n").toUtf8());
        importFrom(dst, path("bad.chq"));
        EXPECT_EQ(DialogSeam::messages(),
                  (QStringList{"Do you want to import this design?", "Please select a valid chq file"}))
            << c.what;
        // A refused line stores neither the design nor a settings row.
        EXPECT_EQ(design(dst).count(), 0) << c.what;
        EXPECT_EQ(settingsRows(dst), 0) << c.what;
    }

    // No to the question stores nothing.
    importFrom(dst, path("a.chq"), QMessageBox::No);
    // Answering No ends the import at the question, with no further message.
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Do you want to import this design?"});
    EXPECT_EQ(design(dst).count(), 0);

    // A failing store rolls the whole import back: here the settings row is
    // refused, so the design row goes too.
    QSqlQuery q(db());
    // A PostgreSQL trigger has to call a function, so one that raises an exception is made first.
    // SQLite raises inside the trigger body. Either way, every insert into tblBankSettings fails.
    if (Schema::engineOf(db()) == Schema::Engine::PostgreSQL) {
        ASSERT_TRUE(q.exec("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; "
                           "END $$ LANGUAGE plpgsql"));
        ASSERT_TRUE(q.exec("CREATE TRIGGER refuse BEFORE INSERT ON tblBankSettings FOR EACH ROW "
                           "EXECUTE FUNCTION refuse()"));
    } else {
        ASSERT_TRUE(q.exec("CREATE TRIGGER refuse BEFORE INSERT ON tblBankSettings "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    // DST still has no design, so this import tries a design row and then a settings row.
    importFrom(dst, path("a.chq"));
    ASSERT_EQ(DialogSeam::messages().size(), 2);
    // The second message carries the database's error text, which includes the trigger's
    // "refused".
    EXPECT_TRUE(DialogSeam::messages().last().contains("refused"));
    EXPECT_EQ(design(dst).count(), 0);
}

TEST_P(ChqFileTest, MarkupInAFileNameOrAnAccountShowsLiterally)
{
    ASSERT_TRUE(Db::update(db(), QStringLiteral("tblAccount"), dst,
                           {{QStringLiteral("bankCode"), QStringLiteral("<b>B</b>")},
                            {QStringLiteral("AccNo"), QStringLiteral("<i>1</i>")}}));
    // The content is not a design, yet the path is still shown in lblpath, and it must read as
    // plain text.
    write(path("<b>x.chq"), "not a design\r\n");
    importFrom(dst, path("<b>x.chq"));
    EXPECT_EQ(Forms::existing<frmAccount>()->lblpath->text(), path("<b>x.chq"));
    for (const char* marker : {"<b>", "<i>"})
        EXPECT_EQ(TestSupport::labelsReadingMarkup(QString::fromLatin1(marker)), QStringList()) << marker;
}

TEST_P(ChqFileTest, CancelledDialogsAndUnsavedAccountsDoNothing)
{
    // A cancelled save dialog writes no file and shows nothing.
    DialogSeam::queueCancel();
    QTest::mouseClick(editor(src)->Command3, Qt::LeftButton);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_TRUE(DialogSeam::messages().isEmpty());

    // A cancelled open dialog for import likewise shows nothing and stores nothing.
    DialogSeam::queueCancel();
    QTest::mouseClick(editor(dst)->Command4, Qt::LeftButton);
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
    EXPECT_EQ(design(dst).count(), 0);

    // Key 0 is an unsaved account and DST has no design. Export gives a different message for
    // each, and import asks for a saved account.
    const struct {
        int key;
        // A pointer to the button member lets one loop click either Command3 or Command4 on the
        // freshly loaded window.
        QPushButton* frmAccount::*button;
        const char* message;
    } cases[] = {
        {0, &frmAccount::Command3, "No design found"},
        {dst, &frmAccount::Command3, "Design not found"},
        {0, &frmAccount::Command4, "First save a Bank Account and Try again"},
    };
    for (const auto& c : cases) {
        DialogSeam::clear();
        frmAccount* w = editor(c.key);
        QTest::mouseClick(w->*c.button, Qt::LeftButton);
        EXPECT_EQ(DialogSeam::messages(), QStringList{c.message});
        // No case writes anything, so the temporary folder stays empty.
        EXPECT_TRUE(QDir(dir.path()).isEmpty());
    }
}

TEST_P(ChqFileTest, PasteReadsTheFileNamedInTheClipboard)
{
    exportTo(path("a.chq"));
    // Three copies of the same line: B.CHQ has an upper-case extension, c.txt a different one, and
    // dchq no dot at all.
    QFile::copy(path("a.chq"), path("B.CHQ"));
    QFile::copy(path("a.chq"), path("c.txt"));
    QFile::copy(path("a.chq"), path("dchq"));
    auto paste = [&](int acc, const QStringList& files) {
        // QClipboard::setMimeData takes ownership of this object, so it is not deleted here.
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& f : files)
            urls << QUrl::fromLocalFile(path(f));
        // With no files, the clipboard holds only plain text, which must count as nothing
        // selected.
        if (!files.isEmpty())
            data->setUrls(urls);
        else
            data->setText(QStringLiteral("not a file"));
        QGuiApplication::clipboard()->setMimeData(data);
        DialogSeam::clear();
        DialogSeam::queueButton(QMessageBox::Yes);
        QTest::mouseClick(editor(acc)->Command5, Qt::LeftButton);
    };

    paste(dst, {});
    EXPECT_EQ(DialogSeam::messages(), QStringList{"No Files selected to Import"});
    paste(dst, {"c.txt"});
    // A .txt file on its own is passed over silently: no question, no message and no design.
    EXPECT_TRUE(DialogSeam::messages().isEmpty()) << "not a design file: nothing at all";
    EXPECT_EQ(design(dst).count(), 0);
    // An unsaved account is refused even when the clipboard names a valid file.
    paste(0, {"a.chq"});
    EXPECT_EQ(DialogSeam::messages(), QStringList{"First save a Bank Account and Try again"});

    paste(dst, {"B.CHQ"});
    EXPECT_EQ(DialogSeam::messages(), (QStringList{"Do you want to import this design?", "Design Added"}));
    EXPECT_EQ(Forms::existing<frmAccount>()->lblpath->text(), path("B.CHQ"));
    EXPECT_EQ(design(dst).count(), 1);
    // c.txt imports nothing on its own, yet this pair updates the design. The message is "Updated"
    // because B.CHQ already added one.
    paste(dst, {"c.txt", "dchq"});
    EXPECT_EQ(DialogSeam::messages().last(), "Design Updated");
}

TEST_P(ChqFileTest, FirstDesignKeepsAnExistingSettingsRowAndDoesWithoutATemplate)
{
    exportTo(path("a.chq"));
    const QString line = QString::fromUtf8(read(path("a.chq"))).trimmed();

    // An account that kept its settings row gets no second one.
    ASSERT_GT(Db::insert(db(), QStringLiteral("tblBankSettings"),
                         {{QStringLiteral("AccAutokey"), dst}, {QStringLiteral("symbol"), QStringLiteral("$")}}),
              0);
    // Called directly, without dialog or question. It returns Added because DST has no design yet,
    // even though it already has a settings row.
    EXPECT_EQ(ChqFile::importLine(db(), dst, gCompKey, line), ChqFile::ImportResult::Added);
    EXPECT_EQ(settingsRows(dst), 1);

    // Without a template row the design is added all the same.
    const int third = addAccount(QStringLiteral("THR"), QStringLiteral("3"));
    ASSERT_TRUE(Db::exec(db(), QStringLiteral("DELETE FROM tblBankSettings WHERE BSAutokey = 1")));
    EXPECT_EQ(ChqFile::importLine(db(), third, gCompKey, line), ChqFile::ImportResult::Added);
    EXPECT_EQ(design(third).count(), 1);
    EXPECT_EQ(settingsRows(third), 0);

    // An account of another company is not written.
    const int foreign = addAccount(QStringLiteral("OTH"), QStringLiteral("9"), QStringLiteral("1"),
                                   addCompany(QStringLiteral("Other")));
    // gCompKey is the company being worked in. An account of another company reads as NoAccount
    // although its key exists.
    EXPECT_EQ(ChqFile::importLine(db(), foreign, gCompKey, line), ChqFile::ImportResult::NoAccount);
    EXPECT_EQ(design(foreign).count(), 0);
}

TEST_P(ChqFileTest, ADesignTextHoldingASeparatorIsNotWritten)
{
    // A ';' inside a text column would make an extra field when the line is read back, so the
    // export refuses this design.
    ASSERT_TRUE(Db::exec(db(), QStringLiteral("UPDATE tblBankDetails SET bname = 'A;B' WHERE AccAutokey = ?"), {src}));
    exportTo(path("a.chq"));
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    // The single message names the offending column.
    EXPECT_TRUE(DialogSeam::messages().first().contains("bname"));
    EXPECT_FALSE(QFile::exists(path("a.chq")));
}

TEST_P(ChqFileTest, DesignsAtTheLimitsOfDesignModeAreTaken)
{
    exportTo(path("a.chq"));
    QStringList f = QString::fromUtf8(read(path("a.chq"))).trimmed().split(';');
    f[2] = "3000";   // the smallest cheque
    f[3] = "1800";
    f[4] = "150";    // the smallest field
    f[9] = "31680";  // a field as wide as the page
    f[6] = "-150";   // a place a little off the face, as arrow keys leave it
    f[29] = "6";     // both ends of the font sizes
    f[30] = "24";
    f[34] = "999999";
    f[40] = "";      // an empty size keeps the face's own
    EXPECT_EQ(ChqFile::importLine(db(), dst, gCompKey, f.join(';')), ChqFile::ImportResult::Added);
    const Db::Snapshot d = design(dst);
    ASSERT_EQ(d.count(), 1);
    EXPECT_EQ(d.value(2).toDouble(), 3000);
    EXPECT_EQ(d.value(6).toDouble(), -150);
    // The empty field is stored as NULL, not as 0 or an empty string.
    EXPECT_TRUE(d.value(40).isNull());
}

TEST_P(ChqFileTest, OnlyRegularFilesAreRead)
{
    // A device and a FIFO are refused at once, before any question; the
    // first would never end, the second would wait for a writer.
    ASSERT_EQ(mkfifo(QFile::encodeName(path("pipe.chq")).constData(), 0600), 0);
    for (const QString& p : {QStringLiteral("/dev/null"), QStringLiteral("/dev/zero"), path("pipe.chq")}) {
        importFrom(dst, p);
        // The message is the file name followed by the reason, with no question before it.
        ASSERT_EQ(DialogSeam::messages(), QStringList{QFileInfo(p).fileName() + ": This is not a regular file."})
            << p.toStdString();
        QString line, error;
        // readLastLine refuses the same paths when called directly.
        EXPECT_FALSE(ChqFile::readLastLine(p, &line, &error));
    }
    EXPECT_EQ(design(dst).count(), 0);

    // The export does not write through a FIFO either.
    DialogSeam::clear();
    // A FIFO given as the export target is refused too and remains a FIFO, not a regular file.
    exportTo(path("pipe.chq"));
    EXPECT_EQ(DialogSeam::messages(), QStringList{"This is not a regular file."});
    EXPECT_FALSE(QFileInfo(path("pipe.chq")).isFile());

    // A file larger than its tail is read from its tail only.
    exportTo(path("big.chq"));
    const QByteArray last = read(path("big.chq"));
    // 200 KiB of 'x' and a CRLF come before the real line, so the file is larger than the tail
    // that is read. Only the last line may come back.
    write(path("big.chq"), QByteArray(200 * 1024, 'x') + "\r\n" + last);
    QString line;
    ASSERT_TRUE(ChqFile::readLastLine(path("big.chq"), &line));
    // The returned line has no CRLF, so one is added back before comparing it with the exported
    // bytes.
    EXPECT_EQ(line.toUtf8() + "\r\n", last);
}

TEST_P(ChqFileTest, AFailedExportLeavesTheFileAsItWas)
{
    exportTo(path("a.chq"));
    const QByteArray before = read(path("a.chq"));
    // Files may grow only a few bytes: the second line cannot be written whole.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ ignored, growing a file past RLIMIT_FSIZE makes the write fail instead of
    // ending the test process.
    const auto oldSignal = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Worked example: if the first line is N bytes, the limit is N + 10. Appending a second N-byte
    // line would need 2N bytes, so it stops after N + 10.
    small.rlim_cur = rlim_t(before.size() + 10);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    exportTo(path("a.chq"));
    // Both settings are restored before any check, so a failing expectation cannot leave later
    // tests with the small limit.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldSignal);

    EXPECT_EQ(DialogSeam::messages().size(), 1);
    // The file still holds exactly the first line, with no part of a second one.
    EXPECT_EQ(read(path("a.chq")), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.chq"}) << "no file left beside it";

    // The next export writes the file anew: the old lines and the new one.
    DialogSeam::clear();
    exportTo(path("a.chq"));
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
    // With the limit gone, an export appends normally again.
    EXPECT_EQ(read(path("a.chq")), before + before);
}

TEST(ChqLastLine, LastLineWithTextIsTaken)
{
    // Trailing empty or blank lines are skipped, and content without a newline yields its only
    // line. Bytes that are not valid UTF-8 come back read as Latin-1, while valid UTF-8 is decoded
    // as UTF-8.
    const struct {
        QByteArray content;
        QString line;
    } cases[] = {
        {"a;b\r\nc;d\r\n", "c;d"},
        {"a;b\r\nc;d\r\n\r\n  \r\n", "c;d"},
        {"only", "only"},
        {"", ""},
        {"\xe9t\xe9\r\n", QString::fromLatin1("\xe9t\xe9")},
        {"\xc3\xa9t\xc3\xa9", QString::fromUtf8("\xc3\xa9t\xc3\xa9")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChqFile::lastLine(c.content), c.line) << c.content.toStdString();
}

QUILLET_ENGINES(ChqFileTest);
