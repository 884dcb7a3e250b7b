#include <QApplication>
#include <QFile>
#include <QTemporaryFile>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // The offscreen platform's own screen is 800x600; the windows are made for a trader's
    // desktop of 1280x1024, and that is what they are tested and pictured on.
    QTemporaryFile desktop;
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        platform = "offscreen";
        if (desktop.open()) {
            desktop.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1280, "height": 1024,
                              "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
            desktop.flush();
            platform += ":configfile=" + QFile::encodeName(desktop.fileName());
        }
    }
    qputenv("QT_QPA_PLATFORM", platform);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
