#pragma once
// The message window of the main window: the day's notices, the reserved phrase and the
// previous login on its system page, the day's message log on its personal page. It is made
// once and kept, shown without a modal loop; every close moves the post-login steps on, so
// a notice that opens it during the steps never holds them up.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QLabel;
class QWidget;
class TCvFuMsgHint;
class Session;
class TfrmSysMsg;

class TSystemMessages : public QObject {
public:
    struct Parts {
        QWidget& owner;                      // the main window
        const Session& session;              // the operator record the window reads
        std::function<QString()> accountFolder;
        std::function<void()> postNextStep; // WM_LOGIN_STEP to the main window
        QLabel* messageIcon = nullptr;       // imgSysMsg: flashes while a message is new
    };
    explicit TSystemMessages(Parts parts);
    ~TSystemMessages() override;

    // Makes the window on first use, gives it the page (0 system, 1 personal) and the day's
    // message log, and shows it.
    void ShowSysMsgWindow(int mode);
    // After the notices, the phrase or the login record arrived: with anything to show, the
    // window is refreshed when it was made already, else opened on its system page.
    void ShowNotices();
    // A pushed message (its level digit, then its text) pops up at the screen's edge and the
    // message icon flashes until the messages are looked at.
    void PopupNotice(const QString& entry);
    TCvFuMsgHint& MsgHint() { return *msgHint_; }
    // Null until the window was first made.
    TfrmSysMsg* Window() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Parts parts_;
    TCvFuMsgHint* msgHint_;
    QPointer<TfrmSysMsg> window_;
};
