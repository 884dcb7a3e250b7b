#include "support/Screenshot.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace qmtest {

QString SaveScreenshot(QWidget& widget, const QString& name) {
    const QString dir = qEnvironmentVariable("QM_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return {};
    if (!QDir().mkpath(dir))
        return {};
    if (!widget.isVisible())
        widget.show();
    // Pending layout and paint events first, so the picture shows what a user would see.
    QApplication::processEvents();
    const QString path = QDir(dir).filePath(name + ".png");
    return widget.grab().save(path, "PNG") ? path : QString();
}

} // namespace qmtest
