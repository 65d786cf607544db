// The Words action on the real face: figures in the account's format, the
// words in the chosen language over the two lines, and print alignment.

#include <gtest/gtest.h>

#include <QScrollBar>

#include "print/PrintForm.h"

#include "kit/Forms.h"
#include "workspace/frmFoil.h"

#include <QComboBox>

#include "EntryFixture.h"

using namespace EntryFixture;

namespace {

// A words box wide enough for a short amount on one line.
const QMap<int, QVariant> kWideWords{{LayoutCol::wordsWidth, 10500}, {LayoutCol::wordsLeft, 600},
                                     {LayoutCol::fontfigurs, 9}};

// The fixture is used unchanged: account(), open(), words() and setSettings() come from EntryFace.
class WordsAction : public EntryFace {};

TEST_P(WordsAction, FiguresTakeTheAccountsSymbolGroupingDecimalsAndClosedForm)
{
    // Each case rewrites the account's ar, block, lng and symbol before typing, so the cases do
    // not depend on each other. Divisor 100 gives 2 decimals and 1000 gives 3. Rounding follows
    // the divisor: "999.995" becomes "#1,000.00" at 100 but stays "#999.995" at 1000. Block "1"
    // repeats the symbol at the end and drops decimals when they are zero: "1234" becomes
    // "#1,234#". lng "A" drops the thousands grouping.
    const int acc = account("ACC-1");
    frmMain& f = open();
    const struct {
        const char* divisor;
        const char* block;
        const char* lng;
        const char* symbol;
        const char* typed;
        const char* figures;
    } cases[] = {
        {"100", "0", "E", "#", "999.99", "#999.99"},
        {"100", "0", "E", "#", "1000", "#1,000.00"},
        {"100", "0", "E", "#", "0", "#0.00"},
        {"100", "0", "E", "#", "#1,234.5", "#1,234.50"},
        {"100", "0", "E", "#", "999.995", "#1,000.00"},
        {"100", "1", "E", "#", "1234", "#1,234#"},
        {"100", "1", "E", "#", "1234.5", "#1,234.50#"},
        {"100", "1", "A", "#", "1234", "#1234#"},
        {"100", "0", "A", "#", "1234.5", "#1234.50"},
        {"1000", "0", "E", "#", "999.995", "#999.995"},
        {"1000", "0", "E", "#", "1000", "#1,000.000"},
        {"1000", "1", "E", "#", "1234", "#1,234#"},
        {"1000", "1", "E", "#", "1234.5", "#1,234.500#"},
        {"100", "0", "E", "", "1234.5", "1,234.50"},
        {"100", "0", "E", "AED", "1234.5", "AED1,234.50"},
    };
    for (const auto& c : cases) {
        setSettings(acc, {{"ar", c.divisor}, {"block", c.block}, {"lng", c.lng}, {"symbol", c.symbol}});
        words(c.typed);
        EXPECT_EQ(f.Text1->text(), c.figures) << c.typed << " " << c.divisor << c.block << c.lng;
        EXPECT_FALSE(gWords.isEmpty());
        // Words again on the figures gives them back unchanged.
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        EXPECT_EQ(f.Text1->text(), c.figures) << "again: " << c.typed;
    }
    // None of the cases, not even "#1,234.5" typed with symbol and commas, raises a message.
    EXPECT_TRUE(DialogSeam::messages().isEmpty());
}

TEST_P(WordsAction, NoAmountEndsTheActionLeavingTheLinesAndNumber)
{
    account("ACC-1");
    frmMain& f = open();
    f.Text2->setText("left ");
    f.Text6->setPlainText(" over ");
    f.setChequeNo("000123");
    gWords = "old";
    // Both an empty entry and a zero amount clear the figures and gWords, while the words lines
    // and the cheque number stay as they were.
    for (const char* typed : {"", "0.00"}) {
        words(typed);
        EXPECT_EQ(f.Text1->text(), "");
        EXPECT_EQ(gWords, "");
        EXPECT_EQ(f.Text2->text(), "left ");
        EXPECT_EQ(f.Text6->toPlainText(), " over ");
        EXPECT_EQ(f.txtCno->text(), "000123");
    }
}

TEST_P(WordsAction, RightAlignedFiguresStandOnTheirPointWithTheSeparatorLine)
{
    const int acc = account("ACC-1", {{"align", "Right"}});
    frmMain& f = open();
    ASSERT_TRUE(gAmtRight);
    // Width and measure are both in twips, so the padding checks below compare like with like.
    const double width = f.twipsOf(f.Text1).width();
    const auto m = MainMod::twipsMeasure(f.Text1->font());

    words("1234.5");
    const QString shown = f.Text1->text();
    // The decimals are set apart from the point by blanks.
    EXPECT_EQ(shown.trimmed(), "#1,234 .      50");
    EXPECT_TRUE(shown.startsWith(' '));
    // The padding is the fewest leading blanks that make the text plus 200 twips reach the box
    // width: one blank fewer falls short.
    EXPECT_GE(m(shown) + 200, width);
    EXPECT_LT(m(shown.mid(1)) + 200, width);
    EXPECT_FALSE(f.lineSep->isHidden());
    const QRectF sep = f.twipsOf(f.lineSep), box = f.twipsOf(f.Text1);
    // The separator line stands where the text up to and including '.' ends, so it marks the
    // decimal point. It is 40 twips wide and as tall as the box.
    EXPECT_EQ(sep.left(), box.left() + qRound(m(shown.left(shown.indexOf('.') + 1))));
    EXPECT_EQ(sep.width(), 40);
    EXPECT_EQ(sep.top(), box.top());
    EXPECT_EQ(sep.height(), box.height());
    // The padded, spaced text still reads back as 1234.5.
    EXPECT_EQ(f.faceAmount(), 1234.5);

    // Words again reads the aligned figures back.
    QTest::mouseClick(f.Command1, Qt::LeftButton);
    EXPECT_EQ(f.Text1->text(), shown);
    EXPECT_TRUE(DialogSeam::messages().isEmpty());

    // Closed figures without decimals stay at the left, with no line.
    setSettings(acc, {{"block", "1"}});
    // With block "1" and no decimals there is no point to align on, so the figures stay left and
    // the line is hidden.
    words("1234");
    EXPECT_EQ(f.Text1->text(), "#1,234#");
    EXPECT_TRUE(f.lineSep->isHidden());
}

TEST_P(WordsAction, EnglishWordsWithEachMinorUnitCapitalsAndCurrencyName)
{
    // kWideWords makes the first line wide enough, so Text6 stays empty in every case.
    const int acc = account("ACC-1", {{"decname", "Automatic"}}, kWideWords);
    frmMain& f = open();
    const QString w1234 = " One Thousand Two Hundred Thirty Four ";

    // A whole amount has no minor-unit part, and the words end with "Only ******* ".
    words("1234");
    EXPECT_EQ(f.Text2->text(), w1234 + "Only ******* ");
    EXPECT_EQ(f.Text6->toPlainText(), "");
    EXPECT_EQ(gWords, f.Text2->text());

    const struct {
        const char* decName;
        bool caps;
        const char* currency;
        QString line;
    } cases[] = {
        {"Automatic", false, "", w1234 + "and  Fifty Fils Only ******* "},
        {"00/100", false, "", w1234 + "and  Fifty Fils Only ******* "},
        {"Cents", false, "", w1234 + "and  Fifty Cents Only ******* "},
        {"Cents", true, "", " ONE THOUSAND TWO HUNDRED THIRTY FOUR AND  FIFTY CENTS ONLY ******* "},
        {"Cents", false, "Dollars", "Dollars" + w1234 + "and  Fifty Cents Only ******* "},
    };
    // "Automatic" and "00/100" both give "Fils" here. Capitals turn the whole line upper case,
    // including "AND" and "ONLY". A currency name goes in front of the leading blank.
    for (const auto& c : cases) {
        setSettings(acc, {{"decname", c.decName}, {"curname", c.currency}});
        // The capitals switch is the global itself, not a stored setting, so it is set directly
        // for each case.
        gWordsCaps = c.caps;
        words("1234.50");
        EXPECT_EQ(f.Text1->text(), "#1,234.50");
        EXPECT_EQ(f.Text2->text(), c.line) << c.decName << " " << c.caps;
        EXPECT_EQ(f.Text6->toPlainText(), "");
        EXPECT_EQ(gWords, c.line);
    }
}

TEST_P(WordsAction, FrenchRussianAndArabicAmounts)
{
    account("ACC-1", {}, kWideWords);
    frmMain& f = open();

    gAmtLang = "French";
    words("1234.5");
    // French writes the minor part as a fraction, "-50/100", not in words.
    EXPECT_EQ(f.Text2->text(), "Un Mille Deux Cent Trente Quatre  -50/100 ******* ");

    // Russian in the strip's currency.
    gAmtLang = "Russian";
    ASSERT_NE(Forms::existing<frmFoil>(), nullptr);
    // The Russian currency is read from the header strip's combo box, so changing it changes the
    // unit words. "21" gives "00" for the minor part.
    QComboBox* russ = Forms::existing<frmFoil>()->cmbRuss;
    russ->setCurrentText(QString::fromUtf8("руб"));
    words("1234.5");
    EXPECT_EQ(f.Text2->text(), QString::fromUtf8("Одна тысяча двести тридцать четыре рубля 50 копеек**** "));
    russ->setCurrentText(QString::fromUtf8("дол"));
    words("21");
    EXPECT_EQ(f.Text2->text(), QString::fromUtf8("Двадцать один доллар 00 центов******* "));

    gAmtLang = "Arabic";
    words("1234.5");
    EXPECT_EQ(f.Text1->text(), "#1,234.50");
    EXPECT_EQ(f.Text2->text(), QString::fromUtf8("الف ومئتان واربعة وثلاثون درهم وخمسون فلس فقط لا غير  "));
    // gWords holds both lines joined, with Text6 empty here.
    EXPECT_EQ(gWords, f.Text2->text() + f.Text6->toPlainText());
    EXPECT_EQ(f.Text2->font().family(), "Arabic Transparent");
}

TEST_P(WordsAction, LongAmountRunsOverBothLinesAtTheFirstLinesWidth)
{
    // A 3000-twip words box forces this amount to wrap over several lines.
    account("ACC-1", {{"decname", "Cents"}}, {{LayoutCol::wordsWidth, 3000}});
    frmMain& f = open();
    words("123456789012.34");
    EXPECT_EQ(f.Text1->text(), "#123,456,789,012.34");

    const QString full = " One Hundred Twenty Three Billion Four Hundred Fifty Six Million Seven Hundred "
                         "Eighty Nine Thousand Twelve and  Thirty Four Cents Only *******";
    const QString line1 = f.Text2->text(), rest = f.Text6->toPlainText();
    EXPECT_EQ(gWords, line1 + rest);
    EXPECT_EQ(gWords.simplified(), full.simplified());

    // Line 1: as many words as fit in Text2, then one blank.
    const auto m = MainMod::twipsMeasure(f.Text2->font());
    const double width = f.twipsOf(f.Text2).width();
    ASSERT_TRUE(line1.endsWith(' '));
    const QString first = line1.chopped(1);
    EXPECT_EQ(first, first.trimmed());
    EXPECT_LE(m(first), width);
    EXPECT_GT(m(first + " " + rest.simplified().section(' ', 0, 0)), width);

    // Every further line, wrapped to Text2's width, runs on in Text6 with a
    // blank on each side.
    ASSERT_TRUE(rest.startsWith(' ') && rest.endsWith(' '));
    // Each further line carries one blank on each side, so neighbours meet as a double blank.
    // Stripping the outer blanks and splitting on "  " gives the lines.
    const QStringList further = rest.mid(1, rest.size() - 2).split("  ");
    EXPECT_GE(further.size(), 2);
    for (const QString& line : further) {
        EXPECT_EQ(line, line.trimmed());
        EXPECT_LE(m(line), width) << line.toStdString();
    }

    // The face shows the start of each line, though a box's frame leaves it
    // less room than the line's measure.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.Text2->cursorPosition(), 0);
    // A cursor rectangle near the left edge means the box is not scrolled sideways to the end of
    // the line.
    EXPECT_LT(f.Text2->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), 10)
        << "line 1 scrolled: its start is out of view";
    EXPECT_EQ(f.Text6->cursorForPosition(QPoint(4, 4)).position(), 0);
    EXPECT_EQ(f.Text6->horizontalScrollBar()->value(), 0);
}

TEST_P(WordsAction, AmountsTheConverterCannotWriteOrThatAreNoNumberGiveAMessage)
{
    account("ACC-1");
    frmMain& f = open();
    gAmtLang = "Spanish";
    words("1000000000");
    // The converter's refusal still leaves the formatted figures, but the words lines and gWords
    // stay empty.
    EXPECT_EQ(DialogSeam::messages(), QStringList{"This amount cannot be written in words in Spanish."});
    EXPECT_EQ(f.Text1->text(), "#1,000,000,000.00");
    EXPECT_EQ(f.Text2->text(), "");
    EXPECT_EQ(f.Text6->toPlainText(), "");
    EXPECT_EQ(gWords, "");

    DialogSeam::clear();
    gAmtLang = "English";
    words("12abc");
    EXPECT_EQ(DialogSeam::messages(), QStringList{"Amount should be numeric "});
    // Text that is no number is left as typed, with the message text ending in a blank.
    EXPECT_EQ(f.Text1->text(), "12abc");
    EXPECT_EQ(gWords, "");
}

TEST_P(WordsAction, PrintAlignmentStarsArabicWordsAndMovesThePayeeRight)
{
    account("ACC-1");
    frmMain& f = open();
    f.Combo1->setEditText("Payee");
    words("1234.5");
    // English with the "Arab" setting off: the payee gets no blanks and Text2 gets no stars.
    f.changeAlign();  // English, option off: nothing moves
    EXPECT_EQ(f.Combo1->currentText(), "Payee");
    EXPECT_FALSE(f.Text2->text().startsWith('*'));

    gAmtLang = "Arabic";
    modReg::saveSetting(modReg::exeName(), "sec", "Arab", "1");
    words("1234.5");
    const QString line = f.Text2->text();
    f.changeAlign();

    const auto pay = MainMod::twipsMeasure(f.Combo1->font());
    const QString payee = f.Combo1->currentText();
    EXPECT_EQ(payee.trimmed(), "Payee");
    // The payee gets the fewest leading blanks that make it plus 600 twips reach Combo1's width.
    EXPECT_GE(pay(payee) + 600, f.twipsOf(f.Combo1).width());
    EXPECT_LT(pay(payee.mid(1)) + 600, f.twipsOf(f.Combo1).width());

    const auto m = MainMod::twipsMeasure(f.Text2->font());
    const QString starred = f.Text2->text();
    const qsizetype stars = starred.size() - line.size();
    EXPECT_GT(stars, 0);
    // Stars only go in front of the Arabic line. Their count is the fewest that make the measure
    // plus 400 reach Text2's width.
    EXPECT_EQ(starred, QString(stars, '*') + line);
    EXPECT_GE(m(starred) + 400, f.twipsOf(f.Text2).width());
    EXPECT_LT(m(starred.mid(1)) + 400, f.twipsOf(f.Text2).width());
    EXPECT_EQ(f.Text6->toPlainText(), "");  // an empty line stays empty
}

TEST_P(WordsAction, ArabicSecondLineStarsStopShortOfTheAmountCaptionAndPrintAtTheFacesSize)
{
    account("ACC-1");
    frmMain& f = open();
    f.Combo1->setEditText("Payee");
    gAmtLang = "Arabic";
    words("1234.5");
    // The window's first design: the caption stands at the second line's
    // right end, left of the figures.
    f.Text6->setGeometry(40, 132, 480, 25);
    f.Label4->setGeometry(472, 143, 48, 19);
    f.Text6->setPlainText(" وخمسون فلس فقط لا غير ");
    f.changeAlign();
    ASSERT_TRUE(f.Text6->toPlainText().startsWith('*'));

    // On the face: the stars end before the caption that stands on the line.
    const QRectF caption = f.twipsOf(f.Label4);
    const auto m = MainMod::twipsMeasure(f.Text6->font());
    // The stars stop before the caption's left edge. Stopping more than 400 + 60 twips short would
    // fail the second check.
    EXPECT_LT(f.twipsOf(f.Text6).left() + m(f.Text6->toPlainText()), caption.left());
    EXPECT_GE(f.twipsOf(f.Text6).left() + m(f.Text6->toPlainText()) + 400 + 60, caption.left());

    // In the preview, and so on paper: the line keeps the face's size.
    const PrintEngine::ChequeItems items = PrintEngine::previewItems(f.faceSnapshot());
    const PrintEngine::ChequeItem* second = PrintEngine::findItem(items, "Label12");
    ASSERT_TRUE(second);
    EXPECT_DOUBLE_EQ(second->field.pointSize, f.Text6->font().pointSizeF());
    EXPECT_LT(second->field.rect.right(), PrintEngine::findItem(items, "Label4")->field.rect.left());
}

QUILLET_ENGINES(WordsAction);

}  // namespace
