#pragma once
// The application-wide input watch of the automatic screen lock: a key released, a
// character typed or a mouse button used is activity and starts the idle time again; a key
// held down, a mouse move or the wheel is not. Every event passes on unchanged.

#include <QObject>
#include <functional>

class TIdleInputFilter : public QObject {
    Q_OBJECT
public:
    // onActivity: TSystemTimerTasks::ResetIdle. Install on the application object.
    explicit TIdleInputFilter(std::function<void()> onActivity, QObject* parent = nullptr);

    static bool IsActivity(const QEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> onActivity_;
};
