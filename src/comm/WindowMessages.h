#pragma once
// The window messages of the client's own notices, as custom events. A receiver checks the
// fixed tag in wParam, so that a foreign event with the same number is never taken for ours.
// The event class, the tag and the message that reaches module plug-ins are part of the
// public plug-in interface.

#include "QuillmarkWindowMessages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <cstdint>

inline constexpr int WM_LOGIN_RESULT = 0x407;
inline constexpr int WM_START_TRADE_LOGIN = 0x408;
inline constexpr int WM_LOGIN_SOCKET = 0x40E;
inline constexpr int WM_TRAY_NOTIFY = 0x40F;
inline constexpr int WM_LOGIN_STEP = 0x720;
inline constexpr int WM_APPOINTMENT_RESULT = 0x721;
inline constexpr int WM_AUTOCODE_CLICK = 0x723;
inline constexpr int WM_AUTOCODE_MOVE = 0x724;

// Posts a notice with the fixed tag; any thread. False when there is no receiver.
inline bool PostWindowMessage(QObject* receiver, int message, std::intptr_t lParam) {
    if (!receiver)
        return false;
    QCoreApplication::postEvent(receiver, new WindowMessageEvent(message, kWindowMessageTag, lParam));
    return true;
}
