/*
 * An event filter collects the resized widgets and starts a zero-interval timer, whose timeout
 * hands them to the report in one call. Touch() starts the same timer without adding a widget.
 */
#include "ResizeNotices.h"

#include <QEvent>
#include <QWidget>

TResizeNotices::TResizeNotices(Report report, QObject* parent) : QObject(parent), report_(std::move(report)) {
    // A zero interval fires once the events already queued in this turn are handled.
    turn_.setSingleShot(true);
    turn_.setInterval(0);
    connect(&turn_, &QTimer::timeout, this, &TResizeNotices::flush);
}

void TResizeNotices::Watch(QWidget* widget) {
    if (!widget || watched_.contains(widget))
        return;
    watched_.append(widget);
    widget->installEventFilter(this);
}

void TResizeNotices::Touch() {
    // A pending timer already covers this call, so many touches in a turn give one report.
    if (!turn_.isActive())
        turn_.start();
}

bool TResizeNotices::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (!resized_.contains(widget))
            resized_.append(widget);
        Touch();
    }
    // The event is only observed; returning true would keep the resize from the widget.
    return false;
}

void TResizeNotices::flush() {
    QList<QWidget*> resized;
    // Emptied before the report runs, so resizes caused by the report are collected for another
    // one. Widgets destroyed meanwhile have become null and are dropped.
    for (const QPointer<QWidget>& widget : std::exchange(resized_, {}))
        if (widget)
            resized.append(widget);
    if (report_)
        report_(resized);
}
