#pragma once
// The window messages of the client's own notices, as custom events. A receiver checks the
// fixed tag in wParam, so that a foreign event with the same number is never taken for ours.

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
inline constexpr int WM_MODULE_SHORTCUTS = 9999;

// The fixed tag carried in wParam by every notice of the client, on both sides.
inline constexpr std::intptr_t kWindowMessageTag = 0x514D4B33;

class WindowMessageEvent : public QEvent {
public:
    // The event type of a message number: QEvent::User plus the number.
    static constexpr QEvent::Type typeOf(int message) { return QEvent::Type(QEvent::User + message); }

    WindowMessageEvent(int message, std::intptr_t wParam, std::intptr_t lParam)
        : QEvent(typeOf(message)), message_(message), wParam_(wParam), lParam_(lParam) {}

    int message() const { return message_; }
    std::intptr_t wParam() const { return wParam_; }
    std::intptr_t lParam() const { return lParam_; }
    bool hasFixedTag() const { return wParam_ == kWindowMessageTag; }

private:
    int message_;
    std::intptr_t wParam_;
    std::intptr_t lParam_;
};

// Posts a notice with the fixed tag; any thread. False when there is no receiver.
inline bool PostWindowMessage(QObject* receiver, int message, std::intptr_t lParam) {
    if (!receiver)
        return false;
    QCoreApplication::postEvent(receiver, new WindowMessageEvent(message, kWindowMessageTag, lParam));
    return true;
}
