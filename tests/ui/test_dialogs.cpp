#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ui/Dialogs.h"

TEST(MessageBox, ShowsItsTextAsPlainTextWithTheProgramsTitle)
{
    // Text from the database or a file may look like markup; the box shows
    // it as written.
    const QString text = QStringLiteral("Account <b>x</b> <img src=\"/dev/zero\"> & more");
    const auto box = makeMsgBox(text, QMessageBox::Ok, QMessageBox::Warning, QString(), nullptr);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text(), text);
    const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), text);
    EXPECT_EQ(box->windowTitle(), appTitle());
    EXPECT_EQ(makeMsgBox(text, QMessageBox::Ok, QMessageBox::NoIcon, "T", nullptr)->windowTitle(), "T");
}

// A question whose buttons say what they do: the real box shows the
// captions, Enter presses the default and Escape the Cancel; the seam records
// the captions and answers the default when nothing is queued.
TEST(MessageBox, CaptionedButtonsAnswerTheStandardButtonTheyStandFor)
{
    const QList<MsgButton> buttons{{QMessageBox::Yes, "Record as 000008"},
                                   {QMessageBox::No, "Record as 000007 too"},
                                   {QMessageBox::Cancel, "Cancel"}};
    struct Case {
        Qt::Key key;
        QMessageBox::StandardButton answer;
    } cases[] = {{Qt::Key_Return, QMessageBox::No}, {Qt::Key_Escape, QMessageBox::Cancel}};
    DialogSeam::setActive(false);
    for (const Case& c : cases) {
        QStringList captions;
        QString focused;
        // Runs once the box's own event loop turns, the box shown.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (const auto id : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
                captions << (box->button(id) ? box->button(id)->text() : QString());
            QTest::keyClick(box, c.key);
        });
        EXPECT_EQ(MsgBox("Which?", buttons, QMessageBox::No), c.answer);
        EXPECT_EQ(captions, (QStringList{"Record as 000008", "Record as 000007 too", "Cancel"}));
    }
    DialogSeam::setActive(true);

    DialogSeam::clear();
    EXPECT_EQ(MsgBox("Which?", buttons, QMessageBox::Yes), QMessageBox::Yes);
    DialogSeam::queueButton(QMessageBox::Cancel);
    EXPECT_EQ(MsgBox("Which?", buttons, QMessageBox::Yes), QMessageBox::Cancel);
    ASSERT_EQ(DialogSeam::taken().size(), 2);
    EXPECT_EQ(DialogSeam::taken()[0].buttons, (QStringList{"Record as 000008", "Record as 000007 too", "Cancel"}));
}
