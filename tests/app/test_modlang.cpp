// Interface language files: the profile reading rules, the language list,
// captioning a window, and files in single-byte code pages.

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "AppTestSupport.h"
#include "kit/Forms.h"
#include "app/frmLogin.h"
#include "kit/modLang.h"
#include "data/Globals.h"
#include "ui/Dialogs.h"
#include "runtime/modReg.h"

using AppTest::StartupTest;

namespace {

// Fixture on the startup test base; path gives a file's place inside modLang::langDir().
class LangFiles : public StartupTest {
protected:
    QString path(const QString& name) const { return modLang::langDir() + QStringLiteral("/") + name; }
};

// A window with the kinds of controls a section can name.
struct Sample {
    QWidget window;
    QLabel* label0;
    QLabel* label1;
    QPushButton* button;
    QGroupBox* frame;
    // Object names use the Name(index) form that parseIndex splits. The button sits inside the
    // frame, so a section key has to reach nested controls.
    Sample()
    {
        window.setObjectName("frmSample");
        window.setWindowTitle("designed");
        label0 = new QLabel("zero", &window);
        label0->setObjectName("Label1(0)");
        label1 = new QLabel("one", &window);
        label1->setObjectName("Label1(1)");
        frame = new QGroupBox("frame", &window);
        frame->setObjectName("Frame1");
        button = new QPushButton("button", frame);
        button->setObjectName("Command1");
    }
};

}  // namespace

TEST_F(LangFiles, ValuesFollowTheProfileRules)
{
    // 600 characters go in, and readIni gives back only the first 449.
    QByteArray longValue(600, 'v');
    // Lines before the first section are ignored and names match without regard to case. Unquoted
    // values lose their outer blanks, a matched pair of quotes is stripped but a lone quote stays,
    // the first of two same-named keys wins, and a second section of the same name is never read.
    useLangFiles({{"rules_lng.ini",
                   "junk=before any section\n"
                   "[IDENTIFICATION]\r\n"
                   "language = English \r\n"
                   "[Rules]\n"
                   "plain =   spaced out   \n"
                   "quoted=\"  keeps blanks  \"\n"
                   "single='  also  '\n"
                   "half=\"open only\n"
                   "twice=first\n"
                   "TWICE=second\n"
                   "empty=\n"
                   "long=" + longValue + "\n"
                   "[rules]\n"
                   "later=ignored\n"}});
    const QString f = path("rules_lng.ini");
    const struct {
        const char* key;
        QString value;
    } cases[] = {
        {"plain", "spaced out"},
        {"quoted", "  keeps blanks  "},
        {"single", "  also  "},
        {"half", "\"open only"},
        {"twice", "first"},
        {"Twice", "first"},
        {"empty", ""},
        {"long", QString(449, QLatin1Char('v'))},
        {"later", "(none)"},
        {"missing", "(none)"},
    };
    // The section is asked for as RULES against the file's [Rules]; every miss, keys found only in
    // the repeated section included, gives the default.
    for (const auto& c : cases)
        EXPECT_EQ(modLang::readIni(f, "RULES", c.key, "(none)"), c.value) << c.key;
    // Both the trailing blank and the \r of the CRLF line are trimmed from English.
    EXPECT_EQ(modLang::readIni(f, "identification", "LANGUAGE"), "English");
    EXPECT_EQ(modLang::readIni(f, "nosuch", "plain", "def"), "def");
    EXPECT_EQ(modLang::readIni(path("absent_lng.ini"), "Rules", "plain", "def"), "def");
    // Key names come back in file order with their written case, so both twice and TWICE appear,
    // and nothing comes from the repeated [rules].
    EXPECT_EQ(modLang::readKeys(f, "Rules"),
              (QStringList{"plain", "quoted", "single", "half", "twice", "TWICE", "empty", "long"}));
}

TEST_F(LangFiles, KeyNamesBeyondTheListLimitAreNotRead)
{
    // 40 keys of 11 characters: 12 each with the separator, 37 fit in 448.
    QByteArray text = "[IDENTIFICATION]\nlanguage=English\n[frmSample]\n";
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("Key%1=v\n").arg(i, 8, 10, QLatin1Char('0')).toLatin1();
    useLangFiles({{"many_lng.ini", text}});
    const QStringList keys = modLang::readKeys(path("many_lng.ini"), "frmSample");
    ASSERT_EQ(keys.size(), 37);
    EXPECT_EQ(keys.last(), "Key00000036");
}

TEST(ModLang, ParseIndexSplitsArrayElements)
{
    const struct {
        const char* key;
        bool ok;
        const char* name;
        int index;
    } cases[] = {
        {"Label1(0)", true, "Label1", 0},
        {"Label1(12)", true, "Label1", 12},
        {"Label1(x)", false, "Label1", 0},
        {"Label1(2", false, "Label1", 0},
        {"Label1()", false, "Label1", 0},
        {"Command1", false, "Command1", 0},
    };
    for (const auto& c : cases) {
        QString name;
        // Starting at −1 shows that parseIndex writes 0 to the index even when it fails; the name
        // is what comes before the parenthesis, or the whole key.
        int index = -1;
        EXPECT_EQ(modLang::parseIndex(c.key, &name, &index), c.ok) << c.key;
        EXPECT_EQ(name, c.name) << c.key;
        EXPECT_EQ(index, c.index) << c.key;
    }
}

TEST_F(LangFiles, ASectionCaptionsTheWindowAndItsControls)
{
    // Only Label1(1) and command1 name real controls. Nothing matches none, and Label1(x) and bare
    // Label1 are not taken as array elements, so label0 keeps its text.
    useLangFiles({{"x_lng.ini",
                   "[IDENTIFICATION]\nlanguage=Test\n"
                   "[frmSample]\n"
                   "Label1(1)=Eins\n"
                   "Nothing=skipped\n"
                   "Label1(x)=not an element\n"
                   "Label1=names an array\n"
                   "command1=&Go\n"
                   "Frame1=Rahmen\n"}});
    QComboBox list;
    list.setObjectName("cboLanguage");
    // Filling the list loads gLangs, so index 0 given to applyLang refers to x_lng.ini.
    ASSERT_TRUE(modLang::loadLangList(nullptr, &list));
    Sample s;
    modLang::applyLang(0, &s.window);
    EXPECT_EQ(s.window.windowTitle(), "Eins") << "the first key gives the window's caption";
    EXPECT_EQ(s.label1->text(), "Eins");
    EXPECT_EQ(s.label0->text(), "zero");
    EXPECT_EQ(s.button->text(), "&Go") << "control names without regard to case";
    EXPECT_EQ(s.frame->title(), "Rahmen");

    // An index outside the list, or a window with no section: designed captions.
    Sample other;
    // Indexes 1 and −1 lie outside a list of one file, and frmNoSection has no section, so none of
    // the three calls changes a caption.
    modLang::applyLang(1, &other.window);
    modLang::applyLang(-1, &other.window);
    other.window.setObjectName("frmNoSection");
    modLang::applyLang(0, &other.window);
    EXPECT_EQ(other.window.windowTitle(), "designed");
    EXPECT_EQ(other.label1->text(), "one");
}

TEST_F(LangFiles, AFileWithoutALanguageNameIsSkippedWithAMessage)
{
    // notes.ini lacks the _lng.ini ending and is not listed. b_lng.ini has no language key and is
    // reported, which leaves English and French in file order.
    useLangFiles({{"a_lng.ini", "[IDENTIFICATION]\nlanguage=English\n"},
                  {"b_lng.ini", "[IDENTIFICATION]\nname=Broken\n"},
                  {"c_lng.ini", "[IDENTIFICATION]\nlanguage=French\n"},
                  {"notes.ini", "[IDENTIFICATION]\nlanguage=Ignored\n"}});
    QComboBox list;
    list.setObjectName("cboLanguage");
    EXPECT_TRUE(modLang::loadLangList(nullptr, &list));
    ASSERT_EQ(DialogSeam::taken().size(), 1);
    EXPECT_EQ(DialogSeam::taken()[0].text, "The language file b_lng.ini is bad. Skipping.");
    EXPECT_EQ(DialogSeam::taken()[0].title, "Error reading language file");
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.itemText(1), "French");
    EXPECT_EQ(list.currentIndex(), -1) << "filling the list chooses nothing";
    // gLangs keeps the same order as the list, so list row 1 and gLangs[1] both come from
    // c_lng.ini.
    ASSERT_EQ(gLangs.size(), 2);
    EXPECT_EQ(gLangs[1].file, "c_lng.ini");
}

TEST_F(LangFiles, NoLanguageFileHidesTheList)
{
    // Its only file has no language name, so building the login window reports that file and then
    // reports that none was found. It also hides the list and falls back to index 0 named English.
    useLangFiles({{"only_lng.ini", "[IDENTIFICATION]\n"}});
    frmLogin* f = Forms::get<frmLogin>();
    const QList<DialogSeam::Shown> shown = DialogSeam::taken();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].text, "The language file only_lng.ini is bad. Skipping.");
    EXPECT_EQ(shown[1].text, "Couldn't find any language file. Using English.");
    EXPECT_EQ(shown[1].title, " Login Here.");
    EXPECT_TRUE(f->cboLanguage->isHidden());
    EXPECT_EQ(gLangIndex, 0);
    EXPECT_EQ(gLangName, "English");
    f->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(f->windowTitle(), " Login Here.") << "designed captions stay";
}

TEST_F(LangFiles, SingleByteCodePagesShowTheirLetters)
{
    // The code page is given once as a number and once as a windows- name; d_lng.ini names none,
    // so its bytes are read as UTF-8. The files sort a, b, c, d, giving indexes 0 to 3.
    useLangFiles({{"a_lng.ini", "[IDENTIFICATION]\nlanguage=English\n"},
                  {"b_lng.ini",
                   "[IDENTIFICATION]\nlanguage=Russian\ncodepage=1251\n"
                   "[frmLogin]\nfrmLogin=\xC2\xF5\xEE\xE4\nCommand1=&\xC2\xEE\xE9\xF2\xE8\n"},
                  {"c_lng.ini",
                   "[IDENTIFICATION]\nlanguage=Arabic\ncodepage=windows-1256\n"
                   "[frmLogin]\nfrmLogin=\xCF\xCE\xE6\xE1\nCommand2=\xCE\xD1\xE6\xCC\n"},
                  {"d_lng.ini",
                   "[IDENTIFICATION]\nlanguage=Deutsch\n[frmLogin]\nCheck1=Anmeldung merken \xC3\xBC\n"}});
    const struct {
        int index;
        const char* name;
        const char* caption;
    } cases[] = {
        {1, "Russian", "Вход"},
        {2, "Arabic", "دخول"},
    };
    for (const auto& c : cases) {
        // The saved index is read when the login window is built, so it has to be set before
        // Forms::get.
        modReg::saveSetting("Quillet", "Lng", "index", QString::number(c.index));
        frmLogin* f = Forms::get<frmLogin>();
        f->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(gLangName, c.name);
        EXPECT_EQ(f->windowTitle(), QString::fromUtf8(c.caption)) << c.name;
        // Unloading makes the next Forms::get build a new window that reads the new setting.
        Forms::unloadAll();
    }
    modReg::saveSetting("Quillet", "Lng", "index", "1");
    frmLogin* f = Forms::get<frmLogin>();
    EXPECT_EQ(f->Command1->text(), QString::fromUtf8("&Войти"));
    f->cboLanguage->setCurrentIndex(2);
    // The click handler is called directly after the index changes. It recaptions the window and
    // stores the chosen language name in the settings.
    f->cboLanguage_Click();
    EXPECT_EQ(f->Command2->text(), QString::fromUtf8("خروج"));
    EXPECT_EQ(modReg::getSetting("Quillet", "Lng", "langName"), "Arabic");
    f->cboLanguage->setCurrentIndex(3);
    f->cboLanguage_Click();
    EXPECT_EQ(f->Check1->text(), QString::fromUtf8("Anmeldung merken ü")) << "no code page: UTF-8";
}

TEST_F(LangFiles, TheShippedEnglishFileCaptionsTheLoginWindow)
{
    modReg::saveSetting("Quillet", "Lng", "index", "0");
    frmLogin* f = Forms::get<frmLogin>();
    // The shipped folder holds only English_lng.ini, and it loads without any message.
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
    ASSERT_EQ(gLangs.size(), 1);
    EXPECT_EQ(gLangName, "English");
    EXPECT_EQ(f->windowTitle(), " Login Here.");
    // A doubled ampersand shows one literal ampersand in the title.
    EXPECT_EQ(f->Frame2->title(), "Username && Password");
    EXPECT_FALSE(f->lbl1->text().isEmpty());
    EXPECT_FALSE(f->lbl2->text().isEmpty());
}

// The first key of a section captions its window: a window whose section
// opens with a message label would wear that message as its title.
TEST_F(LangFiles, EveryShippedWindowSectionOpensWithTheWindowsOwnCaption)
{
    QFile file(path("English_lng.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QString section;
    QStringList wrong;
    // Set at each section header and cleared at the first key line, so only a section's first key
    // is checked.
    bool first = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith('[') && line.endsWith(']')) {
            section = line.mid(1, line.size() - 2);
            first = true;
            continue;
        }
        // Blank lines and lines without an equals sign do not count as the first key.
        if (!first || !line.contains('='))
            continue;
        first = false;
        const QString key = line.section('=', 0, 0);
        // Only window sections, those starting with frm, are checked. The key is compared without
        // case, the same way applyLang matches names.
        if (section.startsWith("frm") && key.compare(section, Qt::CaseInsensitive) != 0)
            wrong << section + ": " + key;
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
}
