#pragma once
// The window messages that reach a plug-in, and the fixed tag the client's own messages
// carry. A window message is a QEvent of type QEvent::User + its number, of the class
// below; a receiver that acts on a message of the client checks the tag where the message
// carries it, so that a foreign event with the same number is never taken for one.

#include <QEvent>
#include <cstdint>

// Posted to a module window right after LoadDLLModule of the module host: wParam is the
// address of the code shortcuts, lParam that of the product shortcuts (each a
// const TPluginTextList*, valid until the main window closes).
inline constexpr int WM_MODULE_SHORTCUTS = 9999;

// The fixed tag carried in wParam by the client's own notices, and handed to a helper
// library as DllRegisterServer's messageTag: the same value on both sides.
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
