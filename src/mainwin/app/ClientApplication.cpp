/*
 * Wraps event delivery so that an exception from a handler becomes a log line, if a writer is set,
 * and the event is reported as unhandled.
 */
#include "ClientApplication.h"

#include <exception>

QString TClientApplication::ExceptionText(const QString& message) {
    return QStringLiteral("未知系统错误:") + message;
}

bool TClientApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        if (log_)
            log_(ExceptionText(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        if (log_)
            log_(ExceptionText(QString()));
    }
    return false;
}
