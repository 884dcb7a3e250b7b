#include "EntryPanelPlacement.h"

#include "MainFrame.h"

#include <QLayout>
#include <QSplitter>
#include <QWidget>

namespace {
constexpr int kRowStyleHeight = 75;
constexpr int kMinTradeHeight = 120;
}

void ArrangeEntrustPanel(TMainFrame& frame, QWidget& panel, bool rowStyle) {
    QWidget* place = rowStyle ? frame.pnlEntrustHorizontal : frame.pnlEntrust;
    if (panel.parentWidget() != place)
        place->layout()->addWidget(&panel); // takes it out of the other place's layout
    const bool shown = frame.pnlEntrustHorizontal->isVisibleTo(frame.Split);
    if (rowStyle) {
        // Our fields are taller than the classic row: the strip takes what the panel needs.
        const int strip = qMax(kRowStyleHeight, panel.minimumHeight());
        frame.pnlEntrustHorizontal->setFixedHeight(strip);
        if (!shown) {
            // The strip's height comes from the price pages; the trade pages keep theirs.
            QList<int> sizes = frame.Split->sizes();
            if (sizes.size() == 3) {
                const int total = sizes[0] + sizes[1] + sizes[2];
                const int trade = qMax(sizes[2], kMinTradeHeight);
                sizes = {qMax(0, total - strip - trade), strip, trade};
            }
            frame.pnlEntrustHorizontal->show();
            frame.Split->setSizes(sizes);
        }
    } else if (shown) {
        QList<int> sizes = frame.Split->sizes();
        frame.pnlEntrustHorizontal->hide();
        if (sizes.size() == 3)
            frame.Split->setSizes({sizes[0] + sizes[1], 0, sizes[2]});
    }
    panel.show();
}
