// The account's scanned cheque picture and logo, stored through the settings
// dialog: the picture database, the design row's flag, the settings row's
// logo flag and the copies in the data folder.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include "data/SchemaCatalogue.h"
#include "masters/ChequePicture.h"
#include "masters/frmSettings.h"
#include "test_settings_fixture.h"

using namespace SettingsTesting;

namespace {

class SettingsPictures : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        key = addAccount("HSB-100", fullSettings("$"), "No");
        onFace(key, "HSB-100");
    }

    // A file holding every byte value, NUL and the high half included.
    QString writeFile(const QString& name, int seed)
    {
        QByteArray bytes;
        for (int i = 0; i < 300; ++i)
            bytes.append(char((i * 7 + seed) & 0xFF));
        const QString path = QDir(home->home()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    static QByteArray content(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    frmSettings* open() { return frmSettings::open(nullptr); }

    bool save(frmSettings* w)
    {
        QPointer<frmSettings> p(w);
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        flushDeletes();
        return p.isNull();
    }

    void pickPicture(frmSettings* w, const QString& path)
    {
        DialogSeam::queueText(path);
        QTest::mouseClick(w->FrameCommand4, Qt::LeftButton);
    }

    QString pictureFlag() const
    {
        return Db::scalar(Db::main(), "SELECT picture FROM tblBankDetails WHERE AccAutokey = ?", {key}).toString();
    }

    int pictureRows() const
    {
        return Db::scalar(Db::images(), "SELECT COUNT(*) FROM tblimg WHERE bankautokey = ?", {key}).toInt();
    }

    int key = 0;
};
QUILLET_ENGINES(SettingsPictures);

TEST_P(SettingsPictures, PictureIsStoredByteForByteReplacedAndRemoved)
{
    const QString first = writeFile("leaf.gif", 1);
    const QString second = writeFile("leaf2.bmp", 5);
    frmSettings* w = open();

    pickPicture(w, first);
    EXPECT_EQ(w->txtImg->text(), first);
    ASSERT_TRUE(ChequePicture::read(Db::images(), key).has_value());
    EXPECT_EQ(*ChequePicture::read(Db::images(), key), content(first));
    EXPECT_EQ(content(first).size(), 300);

    // A second pick replaces the picture in the one row.
    pickPicture(w, second);
    EXPECT_EQ(pictureRows(), 1);
    EXPECT_EQ(*ChequePicture::read(Db::images(), key), content(second));

    // A cancelled pick changes nothing.
    DialogSeam::queueCancel();
    QTest::mouseClick(w->FrameCommand4, Qt::LeftButton);
    EXPECT_EQ(w->txtImg->text(), second);

    // Save flags it and copies it, named after the key with ".jpg", into a
    // folder that did not exist.
    ASSERT_FALSE(QDir(QDir(home->data()).filePath("Files")).exists());
    ASSERT_TRUE(save(w));
    EXPECT_EQ(pictureFlag(), "Yes");
    EXPECT_EQ(content(ChequePicture::chequeCopyFile(key)), content(second));
    EXPECT_TRUE(ChequePicture::chequeCopyFile(key).endsWith(QString("Files/Cheque/%1.jpg").arg(key)));

    // Reopened and saved untouched: still "Yes".
    w = open();
    EXPECT_EQ(w->txtImg->text(), "Yes");
    ASSERT_TRUE(save(w));
    EXPECT_EQ(pictureFlag(), "Yes");

    // Del removes the row at once; Close keeps the flag, Save clears it.
    w = open();
    QTest::keyClick(w->txtImg, Qt::Key_Delete);
    EXPECT_EQ(w->txtImg->text(), "None");
    EXPECT_EQ(pictureRows(), 0);
    EXPECT_FALSE(ChequePicture::read(Db::images(), key).has_value());
    w->close();
    flushDeletes();
    EXPECT_EQ(pictureFlag(), "Yes");
    w = open();
    QTest::keyClick(w->txtImg, Qt::Key_Delete);
    ASSERT_TRUE(save(w));
    EXPECT_EQ(pictureFlag(), "No");
    // Copies are never deleted.
    EXPECT_TRUE(QFile::exists(ChequePicture::chequeCopyFile(key)));
}

TEST_P(SettingsPictures, PictureNeedsAnAccountAndAReadableFile)
{
    // Opened at the first start: no account, so no picture.
    frmSettings* w = Forms::get<frmSettings>();
    w->show();
    DialogSeam::queueText(writeFile("leaf.jpg", 1));
    QTest::mouseClick(w->FrameCommand4, Qt::LeftButton);
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Select a cheque first"});
    EXPECT_EQ(pictureRows(), 0);
    w->close();
    flushDeletes();
    DialogSeam::clear();

    // A file that cannot be read: reported; the box and the database keep what they had.
    w = open();
    pickPicture(w, QDir(home->home()).filePath("missing.jpg"));
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_TRUE(DialogSeam::messages().at(0).startsWith(w->lblErr->text()));
    EXPECT_EQ(w->txtImg->text(), "No");
    EXPECT_EQ(pictureRows(), 0);

    // Devices are not picture files: /dev/zero would never end.
    for (const char* device : {"/dev/null", "/dev/zero"}) {
        DialogSeam::clear();
        pickPicture(w, device);
        ASSERT_EQ(DialogSeam::messages().size(), 1) << device;
        EXPECT_TRUE(DialogSeam::messages().at(0).endsWith("This is not a regular file.")) << device;
        ASSERT_EQ(pictureRows(), 0) << device;
    }
    DialogSeam::clear();
    pickPicture(w, QDir(home->home()).filePath("missing.jpg"));

    // A picture database that refuses the row: the same.
    Db::images().close();
    pickPicture(w, writeFile("leaf.jpg", 1));
    EXPECT_EQ(DialogSeam::messages().size(), 2);
    EXPECT_EQ(w->txtImg->text(), "No");
    ASSERT_TRUE(save(w));
    EXPECT_EQ(pictureFlag(), "No");
}

TEST_P(SettingsPictures, LogoIsCopiedIntoItsFolderOnSave)
{
    const QString logo = writeFile("logo.jpg", 3);
    frmSettings* w = open();
    DialogSeam::queueText(logo);
    QTest::mouseClick(w->FrameCommand3, Qt::LeftButton);
    EXPECT_EQ(w->txtLogo->text(), logo);
    // Nothing is stored before Save.
    EXPECT_FALSE(QFile::exists(ChequePicture::logoFile(key)));
    ASSERT_TRUE(save(w));
    EXPECT_EQ(column(key, "logo"), "Yes");
    EXPECT_TRUE(ChequePicture::logoFile(key).endsWith(QString("Files/Logo/%1.jpg").arg(key)));
    EXPECT_EQ(content(ChequePicture::logoFile(key)), content(logo));

    // The stored "Yes" survives an untouched Save; a new logo replaces the file.
    const QString other = writeFile("other logo", 9);  // no "." in the name
    w = open();
    EXPECT_EQ(w->txtLogo->text(), "Yes");
    ASSERT_TRUE(save(w));
    EXPECT_EQ(column(key, "logo"), "Yes");
    w = open();
    DialogSeam::queueText(other);
    QTest::mouseClick(w->FrameCommand3, Qt::LeftButton);
    ASSERT_TRUE(save(w));
    EXPECT_EQ(content(ChequePicture::logoFile(key)), content(other));

    // Del switches the logo off and leaves the file.
    w = open();
    QTest::keyClick(w->txtLogo, Qt::Key_Delete);
    EXPECT_EQ(w->txtLogo->text(), "None");
    ASSERT_TRUE(save(w));
    EXPECT_EQ(column(key, "logo"), "No");
    EXPECT_TRUE(QFile::exists(ChequePicture::logoFile(key)));
}

TEST_P(SettingsPictures, AFailedLogoCopyIsReportedAndNothingIsFlagged)
{
    frmSettings* w = open();
    DialogSeam::queueText(QDir(home->home()).filePath("gone.jpg"));
    QTest::mouseClick(w->FrameCommand3, Qt::LeftButton);
    const QStringList before = settingsRow(key);
    EXPECT_FALSE(save(w));
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_TRUE(DialogSeam::messages().at(0).contains("gone.jpg"));
    EXPECT_EQ(settingsRow(key), before);
    EXPECT_EQ(column(key, "logo"), "No");
    EXPECT_FALSE(QFile::exists(ChequePicture::logoFile(key)));
}

TEST_P(SettingsPictures, AFailedPictureCopyStoresNoFlagAndNoSettings)
{
    // A new logo and a new picture; the picture file goes before Save, so
    // its copy fails after the logo's has succeeded.
    const QString logo = writeFile("logo.jpg", 3);
    const QString leaf = writeFile("leaf.bmp", 5);
    frmSettings* w = open();
    DialogSeam::queueText(logo);
    QTest::mouseClick(w->FrameCommand3, Qt::LeftButton);
    pickPicture(w, leaf);
    ASSERT_EQ(pictureRows(), 1);
    ASSERT_TRUE(QFile::remove(leaf));
    w->txtSymb->setText("AED");
    const QStringList before = settingsRow(key);

    EXPECT_FALSE(save(w));
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_TRUE(DialogSeam::messages().at(0).contains("leaf.bmp"));
    EXPECT_EQ(pictureFlag(), "No");
    EXPECT_EQ(settingsRow(key), before);
    EXPECT_FALSE(QFile::exists(ChequePicture::chequeCopyFile(key)));
}

TEST_P(SettingsPictures, SettingsAndPictureFlagAreStoredTogetherOrNotAtAll)
{
    const QString leaf = writeFile("leaf.bmp", 5);
    frmSettings* w = open();
    pickPicture(w, leaf);
    w->txtSymb->setText("AED");
    const QStringList before = settingsRow(key);
    // The design row refuses the picture flag after the settings row took its values.
    QSqlQuery q(Db::main());
    if (Schema::engineOf(Db::main()) == Schema::Engine::PostgreSQL) {
        ASSERT_TRUE(q.exec("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; "
                           "END $$ LANGUAGE plpgsql"));
        ASSERT_TRUE(q.exec("CREATE TRIGGER refuse BEFORE UPDATE ON tblBankDetails FOR EACH ROW "
                           "EXECUTE FUNCTION refuse()"));
    } else {
        ASSERT_TRUE(q.exec("CREATE TRIGGER refuse BEFORE UPDATE ON tblBankDetails "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    EXPECT_FALSE(save(w));
    ASSERT_EQ(DialogSeam::messages().size(), 1);
    EXPECT_TRUE(DialogSeam::messages().at(0).contains("refused"));
    EXPECT_EQ(settingsRow(key), before);
    EXPECT_EQ(pictureFlag(), "No");

    // Once the design row takes it, one Save stores both.
    ASSERT_TRUE(q.exec("DROP TRIGGER refuse" +
                       QString(Schema::engineOf(Db::main()) == Schema::Engine::PostgreSQL ? " ON tblBankDetails" : "")));
    EXPECT_TRUE(save(w));
    EXPECT_EQ(pictureFlag(), "Yes");
    EXPECT_EQ(column(key, "symbol"), "AED");
}

TEST_P(SettingsPictures, AFontNameFromTheRowShowsLiterally)
{
    ASSERT_TRUE(Db::exec(Db::main(), "UPDATE tblBankSettings SET font = ? WHERE AccAutokey = ?", {"<b>F</b>", key}));
    frmSettings* w = open();
    EXPECT_EQ(w->lblTest->text(), "<b>F</b>");
    EXPECT_EQ(TestSupport::labelsReadingMarkup("<b>"), QStringList());
}

TEST_P(SettingsPictures, ShowImageIsKeptInTheUsersStore)
{
    frmSettings* w = open();
    EXPECT_FALSE(w->Check6->isChecked());
    QTest::mouseClick(w->Check6, Qt::LeftButton);
    EXPECT_EQ(modReg::readReg("Quillet", "Show", "img", "<absent>"), "1");
    EXPECT_TRUE(gShowImg);
    w->close();
    flushDeletes();
    gShowImg = false;
    w = open();
    EXPECT_TRUE(w->Check6->isChecked());
    QTest::mouseClick(w->Check6, Qt::LeftButton);
    EXPECT_EQ(modReg::readReg("Quillet", "Show", "img", "<absent>"), "0");
    EXPECT_FALSE(gShowImg);
}

}  // namespace
