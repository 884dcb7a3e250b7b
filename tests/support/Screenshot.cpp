/*
 * Grabs widgets as pixmaps and saves them as PNGs, leaving the window untouched unless
 * QM_SCREENSHOT_DIR names a folder that exists or can be created.
 */
#include "support/Screenshot.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace qmtest {

QString SaveScreenshot(QWidget& widget, const QString& name) {
    const QString dir = qEnvironmentVariable("QM_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return {};
    if (!QDir().mkpath(dir))
        return {};
    // A widget shown here stays visible after the call.
    if (!widget.isVisible())
        widget.show();
    // Pending layout and paint events first, so the picture shows what a user would see.
    QApplication::processEvents();
    const QString path = QDir(dir).filePath(name + ".png");
    return widget.grab().save(path, "PNG") ? path : QString();
}

QString SaveScreenshotWithOverlay(QWidget& window, QWidget& overlay, const QString& name) {
    const QString dir = qEnvironmentVariable("QM_SCREENSHOT_DIR");
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return {};
    QApplication::processEvents();
    QPixmap picture = window.grab();
    QPainter painter(&picture);
    // Both corners go through screen coordinates because the overlay is a window of its own:
    // overlay at (130, 90) and window at (100, 50) give (30, 40).
    const QPoint at = overlay.mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0));
    painter.drawPixmap(at, overlay.grab());
    // The painter must let go of the picture before it is saved.
    painter.end();
    const QString path = QDir(dir).filePath(name + ".png");
    return picture.save(path, "PNG") ? path : QString();
}

} // namespace qmtest
