#include "SystemMessages.h"

#include "comm/LogFiles.h"
#include "comm/Session.h"
#include "dialogs/ufrmSysMsg.h"

#include <QApplication>
#include <QDate>
#include <QTabWidget>

TSystemMessages::TSystemMessages(Parts parts) : parts_(std::move(parts)) {}

TSystemMessages::~TSystemMessages() {
    // The window belongs to the main window; its close must not post steps to a window
    // that is going away.
    if (window_)
        window_->SetOnClosed({});
}

void TSystemMessages::ShowSysMsgWindow(int mode) {
    if (!window_) {
        window_ = new TfrmSysMsg(&parts_.owner);
        // A notice arriving while the trader types an order must not take the keys: Enter
        // would close the notice instead of sending the order.
        window_->setAttribute(Qt::WA_ShowWithoutActivating);
        const Session& session = parts_.session;
        window_->SetOperatorSource([&session] { return session.operatorRecord(); });
        window_->SetOnClosed(parts_.postNextStep);
    }
    window_->SetMsgLogFile(log_files::MsgLogPath(parts_.accountFolder(), QDate::currentDate()));
    window_->SetMode(mode);
    // An open window only refills; its page follows the mode through the page control.
    if (window_->isVisible()) {
        if (auto* pages = window_->findChild<QTabWidget*>(QStringLiteral("pgcMsg")))
            pages->setCurrentIndex(window_->Mode());
        window_->ShowMessages();
    }
    QWidget* active = QApplication::activeWindow();
    window_->show();
    window_->raise();
    // Where the platform activates every window it shows, the keys go back where they were.
    if (active && active != window_ && !QApplication::activeModalWidget())
        active->activateWindow();
}

void TSystemMessages::ShowNotices() {
    const TROperator op = parts_.session.operatorRecord();
    const bool lastLogin = !op.LastLoginDate.trimmed().isEmpty() && !op.LastLoginTime.trimmed().isEmpty();
    if (op.NoticeText.trimmed().isEmpty() && op.IdentityInfo.trimmed().isEmpty() &&
        op.LastLoginIP.trimmed().isEmpty() && !lastLogin)
        return;
    if (window_)
        window_->ShowMessages();
    else
        ShowSysMsgWindow(TfrmSysMsg::SystemPage);
}

TfrmSysMsg* TSystemMessages::Window() const {
    return window_;
}
