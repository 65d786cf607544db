#include <gtest/gtest.h>

#include <QLabel>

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
