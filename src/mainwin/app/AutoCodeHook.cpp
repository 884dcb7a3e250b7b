#include "AutoCodeHook.h"

#include "comm/WindowMessages.h"

#include <QMouseEvent>

bool TAutoCodeHook::eventFilter(QObject* watched, QEvent* event) {
    // The top-level window sees every input event once, moves included (widgets see moves
    // only while tracking), as the message queue holds one message for each.
    if (!watched->isWindowType())
        return false;
    if (event->type() == QEvent::MouseMove)
        PostWindowMessage(window_, WM_AUTOCODE_MOVE, 0);
    else if (event->type() == QEvent::MouseButtonRelease &&
             static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        PostWindowMessage(window_, WM_AUTOCODE_CLICK, 0);
    return false;
}
