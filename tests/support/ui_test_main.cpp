/*
 * Always runs widget tests offscreen, with the program's application object and look applied.
 */
#include "core/ui/quorvel_application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qv::QuorvelApplication app(argc, argv);
    app.applyLookAndFeel();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
