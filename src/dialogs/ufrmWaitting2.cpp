/*
 * Shows a small frameless progress window that is driven by posted or sent messages rather than by
 * direct calls. event() turns a WM_LOGIN_STEP into its stage text, puts the clock's time before it
 * and hands the line to AddProgressLine, which logs it and moves the bar. progress_ is the running
 * total behind both the bar and the percent label, and showing the window again does not reset it.
 */
#include "ufrmWaitting2.h"

#include "comm/LogFiles.h"
#include "comm/WindowMessages.h"
#include "foundation/ui/uTranslateForm.h"
#include "uDialogSupport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>

// An empty clock is replaced by the system time, so event() can call clock_ without a check.
TfrmWaitting2::TfrmWaitting2(QWidget* parent, CommClock clock)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      clock_(clock ? std::move(clock) : CommClock([] { return QDateTime::currentDateTime(); })) {
    setObjectName(QStringLiteral("frmWaitting2"));
    setFixedSize(437, 60);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    setFont(font);

    lblWait_ = new QLabel(QStringLiteral("正在初始化环境，请稍候..."), this);
    lblWait_->setObjectName(QStringLiteral("lblWait"));
    lblWait_->setGeometry(14, 8, 300, 18);
    pbProgress_ = new QProgressBar(this);
    pbProgress_->setObjectName(QStringLiteral("pbProgress"));
    pbProgress_->setRange(0, 100);
    pbProgress_->setTextVisible(false);
    pbProgress_->setGeometry(14, 32, 360, 16);
    lblProgress_ = new QLabel(this);
    lblProgress_->setObjectName(QStringLiteral("lblProgress"));
    lblProgress_->setGeometry(382, 32, 50, 16);
    // Below the visible area: it collects the stage lines for whoever looks for them.
    mmoLog_ = new QPlainTextEdit(this);
    mmoLog_->setObjectName(QStringLiteral("mmoLog"));
    mmoLog_->setReadOnly(true);
    mmoLog_->setGeometry(14, 70, 400, 80);

    // Bar and label must start alike: progress_ begins at 1, and the label's text is written out
    // to match.
    pbProgress_->setValue(progress_);
    lblProgress_->setText(QStringLiteral("1%"));
}

QString TfrmWaitting2::StageText(int stage) {
    switch (stage) {
    case 0:
        return QStringLiteral("恢复上次窗口大小完成！");
    case 1:
        return QStringLiteral("连接行情服务器完成！");
    case 2:
        return QStringLiteral("读取系统配置完成！");
    case 3:
        return QStringLiteral("设置委托面板风格完成！");
    case 4:
        return QStringLiteral("初始化表格完成！");
    default:
        return {};
    }
}

// Five steps give 1 + 5 * 19 = 96. A sixth makes progress_ 115 while the bar stays at 100, so
// Progress() can exceed what is shown.
void TfrmWaitting2::AddProgressLine(const QString& text) {
    mmoLog_->appendPlainText(text);
    progress_ += 19;
    // The bar stops at its end when the window is shown again.
    pbProgress_->setValue(std::min(progress_, pbProgress_->maximum()));
    lblProgress_->setText(QString::number(pbProgress_->value()) + u'%');
    // repaint() draws at once, where update() would wait for the event loop to be reached again.
    pbProgress_->repaint();
    lblProgress_->repaint();
    // Lets pending events through while clicks and keys stay queued. A further stage message
    // already posted may be handled inside this call.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool TfrmWaitting2::event(QEvent* event) {
    if (event->type() == WindowMessageEvent::typeOf(WM_LOGIN_STEP)) {
        const auto* message = static_cast<WindowMessageEvent*>(event);
        const QString stage = StageText(int(message->wParam()));
        if (!stage.isEmpty())
            AddProgressLine(log_files::TimeText(clock_().time()) + u' ' + stage);
        // A stage number without a text is taken as handled too, but moves nothing.
        return true;
    }
    return QDialog::event(event);
}

void TfrmWaitting2::showEvent(QShowEvent* event) {
    TranslateForm(this, QStringLiteral("SQuillmark"));
    CentreOnScreen(this);
    QDialog::showEvent(event);
}
