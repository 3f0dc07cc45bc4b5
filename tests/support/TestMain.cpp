// Test entry: a Qt application (offscreen when no platform is set) so that timers, fonts and
// widgets work, and temporary settings folders so that no test touches the user's settings.
#include "tests/support/TempSettings.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::IsolateSettings();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
