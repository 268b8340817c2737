#include <QGuiApplication>
#include <gtest/gtest.h>

// A GUI application without windows: layouts are measured and painted with
// real fonts, which needs the font database of a QGuiApplication.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
