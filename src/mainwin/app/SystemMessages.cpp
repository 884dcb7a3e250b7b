#include "SystemMessages.h"

#include "comm/LogFiles.h"
#include "comm/Session.h"
#include "dialogs/ufrmSysMsg.h"
#include "foundation/uTranslation.h"
#include "foundation/ui/uCvFuMsgHint.h"

#include <QApplication>
#include <QDate>
#include <QEvent>
#include <QLabel>
#include <QTabWidget>

TSystemMessages::TSystemMessages(Parts parts) : parts_(std::move(parts)), msgHint_(new TCvFuMsgHint(this)) {
    msgHint_->Title = TranslateText(QStringLiteral("期货网上交易提示："), kTransMsg);
    msgHint_->FlashImg = parts_.messageIcon;
    // A click on a popup shows the messages it announced.
    connect(msgHint_, &TCvFuMsgHint::clicked, this, [this] { ShowSysMsgWindow(TfrmSysMsg::PersonalPage); });
    if (parts_.messageIcon) {
        parts_.messageIcon->setToolTip(TranslateText(QStringLiteral("双击查看个人消息"), kTransMsg));
        parts_.messageIcon->installEventFilter(this);
    }
}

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
    msgHint_->StopFlash();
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

void TSystemMessages::PopupNotice(const QString& entry) {
    msgHint_->FlashImg = parts_.messageIcon;
    msgHint_->Text = entry;
    msgHint_->Popup();
}

bool TSystemMessages::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parts_.messageIcon && event->type() == QEvent::MouseButtonDblClick) {
        ShowSysMsgWindow(TfrmSysMsg::PersonalPage);
        return true;
    }
    return QObject::eventFilter(watched, event);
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
