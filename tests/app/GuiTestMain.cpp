// The main of the GUI tests: widgets on the offscreen platform, no display needed. Qt's runtime
// folder lies in the process's own temporary folder (tests/support/TempRoot.cpp).
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
