/*
 * Runs the window tests offscreen, needing no display, inside the program's own application
 * object.
 */
#include <gtest/gtest.h>

#include "vorn_application.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VornApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Vorn"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
