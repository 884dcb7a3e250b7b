#pragma once
// The code-completion part of the application's input hook: every mouse move and every
// left-button release anywhere in the client is posted to the main window as
// WM_AUTOCODE_MOVE and WM_AUTOCODE_CLICK, so the completion list can close when the user
// works elsewhere. Events pass on unchanged. (The idle time is TIdleInputFilter's.)

#include <QObject>
#include <QPointer>

class TAutoCodeHook : public QObject {
public:
    explicit TAutoCodeHook(QObject* mainWindow) : window_(mainWindow) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QObject> window_;
};
