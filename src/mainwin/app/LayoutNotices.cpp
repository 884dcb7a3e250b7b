/*
 * Gathers resizes and view switches into one notice object, whose report then calls the owner's
 * callbacks.
 */
#include "LayoutNotices.h"

#include "WindowMenus.h"

#include <QWidget>

TLayoutNotices::TLayoutNotices(Parts parts, QObject* parent)
    : QObject(parent), parts_(std::move(parts)), notices_([this](const QList<QWidget*>& resized) { report(resized); }) {
    for (QWidget* watched : {&parts_.window, &parts_.pricePages, &parts_.centrePanel})
        notices_.Watch(watched);
    connect(&parts_.switches, &TWindowMenus::LayoutSwitched, this, &TLayoutNotices::LayoutSwitched);
}

void TLayoutNotices::LayoutSwitched() {
    notices_.Touch();
}

void TLayoutNotices::report(const QList<QWidget*>& resized) {
    // The completion list is placed before the module is told, and only when the centre panel is
    // among the resized widgets.
    if (resized.contains(&parts_.centrePanel) && parts_.centrePanelResized)
        parts_.centrePanelResized();
    if (parts_.layoutChanged)
        parts_.layoutChanged();
}
