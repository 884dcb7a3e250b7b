#pragma once
// The application object of the client: an exception that reaches the event loop is
// written to the application log and the program goes on, as nothing is shown for it.

#include <QApplication>
#include <functional>

class TClientApplication : public QApplication {
public:
    using LogWriter = std::function<void(const QString& text)>;

    TClientApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    // Where the caught exceptions are written ("未知系统错误:" and the message).
    void SetExceptionLog(LogWriter writer) { log_ = std::move(writer); }
    bool notify(QObject* receiver, QEvent* event) override;

    // The text the exception handler writes for an exception message.
    static QString ExceptionText(const QString& message);

private:
    LogWriter log_;
};
