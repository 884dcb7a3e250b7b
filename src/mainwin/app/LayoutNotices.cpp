#include "LayoutNotices.h"

#include "WindowMenus.h"

#include <QEvent>
#include <QWidget>

TLayoutNotices::TLayoutNotices(Parts parts, QObject* parent) : QObject(parent), parts_(std::move(parts)) {
    turn_.setSingleShot(true);
    turn_.setInterval(0);
    connect(&turn_, &QTimer::timeout, this, &TLayoutNotices::flush);
    for (QWidget* watched : {&parts_.window, &parts_.pricePages, &parts_.centrePanel})
        watched->installEventFilter(this);
    connect(&parts_.switches, &TWindowMenus::LayoutSwitched, this, &TLayoutNotices::LayoutSwitched);
}

void TLayoutNotices::LayoutSwitched() {
    layoutPending_ = true;
    turn_.start();
}

bool TLayoutNotices::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        layoutPending_ = true;
        if (watched == &parts_.centrePanel)
            centrePending_ = true;
        if (!turn_.isActive())
            turn_.start();
    }
    return false;
}

void TLayoutNotices::flush() {
    const bool centre = std::exchange(centrePending_, false);
    const bool layout = std::exchange(layoutPending_, false);
    if (centre && parts_.centrePanelResized)
        parts_.centrePanelResized();
    if (layout && parts_.layoutChanged)
        parts_.layoutChanged();
}
