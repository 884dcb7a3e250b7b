#pragma once
// The hosted module plug-in lays its window out by the main window's, so it is told (code -1)
// when the layout changed: after the view switches of the price pages, the information bar and
// the status bar, and after every resize of the window, the price pages and the centre panel.
// A resize of the centre panel also places the code-completion list again. One user action
// resizes several of these at once and a drag of the window's edge resizes them many times:
// the notices of one turn of the event loop go out as one. GUI thread only.

#include "foundation/ui/ResizeNotices.h"

#include <QObject>
#include <functional>

class QWidget;
class TWindowMenus;

class TLayoutNotices : public QObject {
    Q_OBJECT
public:
    struct Parts {
        QWidget& window;
        QWidget& pricePages;  // pcPrice
        QWidget& centrePanel; // pnlCenter
        TWindowMenus& switches;
        std::function<void()> layoutChanged;      // the first loaded module, code -1
        std::function<void()> centrePanelResized; // the completion list's place
    };
    explicit TLayoutNotices(Parts parts, QObject* parent = nullptr);

    // A view switch changed the layout.
    void LayoutSwitched();

private:
    void report(const QList<QWidget*>& resized);

    Parts parts_;
    TResizeNotices notices_;
};
