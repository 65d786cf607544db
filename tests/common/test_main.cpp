#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>

#include "TestSupport.h"

int main(int argc, char** argv)
{
    // Offscreen, except for the test entries that ask for the display server
    // of the test run (QUILLET_TEST_ON_DISPLAY): they take it when it is
    // there, and their tests skip when it is not.
    const QByteArray display = qgetenv("QUILLET_TEST_DISPLAY");
    if (qEnvironmentVariableIsSet("QUILLET_TEST_ON_DISPLAY") && !display.isEmpty()) {
        qputenv("DISPLAY", display);
        qputenv("QT_QPA_PLATFORM", "xcb;offscreen");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    TestSupport::initProcess();
    ::testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    TestSupport::dropMadeDatabases();
    return failed;
}
