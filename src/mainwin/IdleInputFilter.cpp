#include "IdleInputFilter.h"

#include <QKeyEvent>

TIdleInputFilter::TIdleInputFilter(std::function<void()> onActivity, QObject* parent)
    : QObject(parent), onActivity_(std::move(onActivity)) {}

bool TIdleInputFilter::IsActivity(const QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::KeyPress:
        // A bare key-down is no activity; the character it types is.
        return !static_cast<const QKeyEvent*>(event)->text().isEmpty();
    default:
        return false;
    }
}

bool TIdleInputFilter::eventFilter(QObject* watched, QEvent* event) {
    // A key or click passes the filter once for each object it is delivered to; setting the
    // idle time back to 0 twice is harmless.
    if (onActivity_ && IsActivity(event))
        onActivity_();
    return QObject::eventFilter(watched, event);
}
