#pragma once
// Window screenshots for review. A GUI test that shows a window calls SaveScreenshot once the
// window holds its data; the PNG is written only when QM_SCREENSHOT_DIR is set (scripts/screenshots
// sets it), so the normal suite writes nothing.

#include <QString>

class QWidget;

namespace qmtest {

// Lays out and renders widget (its whole window area) to "<QM_SCREENSHOT_DIR>/<name>.png".
// Returns the path written, or an empty text when screenshots are off or the file could not be
// written.
QString SaveScreenshot(QWidget& widget, const QString& name);

// The window with a window of its own (a popup, a dialog) drawn where it stands on screen.
QString SaveScreenshotWithOverlay(QWidget& window, QWidget& overlay, const QString& name);

} // namespace qmtest
