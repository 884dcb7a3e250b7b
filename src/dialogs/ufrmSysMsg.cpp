/*
 * Builds a two-page message dialog once and fills it afresh at each showing. SetMode stores which
 * page is wanted, showEvent turns the hidden tabs to it, and ShowMessages passes control to that
 * page's filler. The system page takes a new operator record from operatorSource_, the personal
 * page reads the log at msgLogFile_. Both are set from outside before the window is shown; without
 * an operator source, or when the log read yields nothing, the filler changes just the window
 * title. Closing runs through done(), which ends in onClosed_.
 */
#include "ufrmSysMsg.h"

#include "comm/OperatorRecords.h"
#include "foundation/uSDK.h"
#include "foundation/uTranslation.h"
#include "foundation/ui/uTranslateForm.h"
#include "uDialogSupport.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTime>
#include <QVBoxLayout>

namespace {

QLabel* label(const char* name, const QString& text, QWidget* parent, bool maroonBold = false) {
    QLabel* l = NamedLabel(QLatin1String(name), text, parent);
    if (maroonBold)
        l->setStyleSheet(QStringLiteral("color: #800000; font-weight: bold"));
    return l;
}

QPlainTextEdit* memo(const char* name, QWidget* parent) {
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QLatin1String(name));
    m->setReadOnly(true);
    return m;
}

// For texts set at each showing: they are written after TranslateForm has run over the widgets, so
// they go through the translation here.
QString msg(const char* text) {
    return TranslateText(QString::fromUtf8(text), kTransMsg);
}

} // namespace

// "20240131" and "93005123" give "2024-01-31 09:30:05": the time is padded to "093005123", cut to
// "093005" and parted by colons. More than nine digits cannot be hhmmssmmm and give none.
std::optional<QString> FormatLastLogin(const QString& date, const QString& time) {
    if (date.isEmpty() || time.isEmpty() || time.size() > 9)
        return std::nullopt;
    // Only the milliseconds are dropped unread: a time with anything but digits is no time.
    for (QChar c : time) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    // The later dash goes in first, so that position 4 still counts from the unchanged front of
    // the text.
    QString dateText = date;
    if (dateText.size() >= 6)
        dateText.insert(6, u'-');
    if (dateText.size() >= 4)
        dateText.insert(4, u'-');
    // hhmmssmmm: the milliseconds dropped, then hh:mm:ss.
    QString t = time.rightJustified(9, u'0');
    t.chop(3);
    // The colons are placed from the end: "093005" becomes "0930:05", whose length of 7 puts the
    // second one at 2.
    t.insert(t.size() - 2, u':');
    t.insert(t.size() - 5, u':');
    // Digits alone do not make a time of day: "250000000" gets this far as "25:00:00" and is
    // refused here.
    const QTime parsed = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
    if (!parsed.isValid())
        return std::nullopt;
    return dateText + u' ' + parsed.toString(QStringLiteral("HH:mm:ss"));
}

TfrmSysMsg::TfrmSysMsg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSysMsg"));
    setWindowTitle(QStringLiteral("消息通知"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    setFont(font);

    pgcMsg_ = new QTabWidget(this);
    pgcMsg_->setObjectName(QStringLiteral("pgcMsg"));
    // Only the opener chooses the page: the tab row is not shown.
    pgcMsg_->tabBar()->hide();
    pgcMsg_->setDocumentMode(true);

    auto* tsSys = new QWidget;
    tsSys->setObjectName(QStringLiteral("tsSys"));
    lblIdentityInfo_ = label("lblIdentityInfo", QString(), tsSys, true);
    lblLastTimeC_ = label("lblLastTimeC", QStringLiteral("未知"), tsSys, true);
    lblLastIPC_ = label("lblLastIPC", QStringLiteral("未知"), tsSys, true);
    auto* info = new QGridLayout;
    info->addWidget(label("lblIdentity", QStringLiteral(" 您的预留验证信息是："), tsSys), 0, 0);
    info->addWidget(lblIdentityInfo_, 0, 1);
    info->addWidget(label("lblLastTime", QStringLiteral("上次登录时间："), tsSys), 1, 0);
    info->addWidget(lblLastTimeC_, 1, 1);
    info->addWidget(label("lblLastIP", QStringLiteral("上次登录IP地址："), tsSys), 2, 0);
    info->addWidget(lblLastIPC_, 2, 1);
    info->setColumnStretch(1, 1);
    auto* warning = label("lblWarning",
                          QStringLiteral("  如果该回显的信息与您预留的不一致时，请立即停止交易，并尽快与期货经纪公司联系。"),
                          tsSys);
    warning->setWordWrap(true);
    auto* grpSys = new QGroupBox(QStringLiteral("系统通知"), tsSys);
    grpSys->setObjectName(QStringLiteral("grpSys"));
    mmoSys_ = memo("mmoSys", grpSys);
    auto* grpLayout = new QVBoxLayout(grpSys);
    grpLayout->addWidget(mmoSys_);
    auto* sysLayout = new QVBoxLayout(tsSys);
    sysLayout->addLayout(info);
    sysLayout->addWidget(warning);
    sysLayout->addWidget(grpSys, 1);
    pgcMsg_->addTab(tsSys, QStringLiteral("系统通知"));

    auto* tsPerson = new QWidget;
    tsPerson->setObjectName(QStringLiteral("tsPerson"));
    mmoPersonMsg_ = memo("mmoPersonMsg", tsPerson);
    auto* personLayout = new QVBoxLayout(tsPerson);
    personLayout->addWidget(mmoPersonMsg_);
    pgcMsg_->addTab(tsPerson, QStringLiteral("个人消息"));

    lblRiskInfo_ = label("lblRiskInfo", QString(), this, true);
    lblRiskInfo_->setWordWrap(true);
    btnOK_ = new QPushButton(QStringLiteral("确定"), this);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblRiskInfo_, 1);
    bottom->addWidget(btnOK_, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgcMsg_, 1);
    layout->addLayout(bottom);
    resize(520, 400);

    connect(btnOK_, &QPushButton::clicked, this, &QDialog::accept);
    // Connected after both addTab calls, since the first of them already makes a page current and
    // would run the handler in the middle of construction. It keeps mode_ in step with any later
    // page change.
    connect(pgcMsg_, &QTabWidget::currentChanged, this, [this](int index) {
        mode_ = index;
        ShowMessages();
    });
}

// Any value but PersonalPage means the system page. The tab itself is turned in showEvent.
void TfrmSysMsg::SetMode(int mode) {
    mode_ = mode == PersonalPage ? PersonalPage : SystemPage;
}

void TfrmSysMsg::showEvent(QShowEvent* event) {
    TranslateForm(this, QStringLiteral("SQuillmark"));
    // With signals on, a page change here would run the currentChanged handler and fill the page
    // twice. The explicit ShowMessages below is needed as well, because an unchanged index emits
    // nothing.
    const QSignalBlocker block(pgcMsg_);
    pgcMsg_->setCurrentIndex(mode_);
    ShowMessages();
    QDialog::showEvent(event);
}

// accept() and reject() both end here, so OK and Escape take the same path. The base call comes
// first: the dialog is already hidden when onClosed_ runs.
void TfrmSysMsg::done(int result) {
    QDialog::done(result);
    // Every close moves the post-login steps on, whichever way it was closed.
    if (onClosed_)
        onClosed_();
}

void TfrmSysMsg::ShowMessages() {
    if (mode_ == PersonalPage)
        showPersonalPage();
    else
        showSystemPage();
}

void TfrmSysMsg::showSystemPage() {
    setWindowTitle(msg("系统消息"));
    if (!operatorSource_)
        return;
    const TROperator op = operatorSource_();
    // "^" stands for a line break in the notices.
    mmoSys_->setPlainText(QString(op.NoticeText).replace(u'^', u'\n'));
    lblIdentityInfo_->setText(op.IdentityInfo.isEmpty() ? msg("您尚未设置预留验证信息！可到特色服务菜单进行设置。")
                                                        : op.IdentityInfo);
    lblLastTimeC_->setText(FormatLastLogin(op.LastLoginDate, op.LastLoginTime).value_or(msg("未知")));
    lblLastIPC_->setText(op.LastLoginIP.isEmpty() ? msg("未知") : op.LastLoginIP);
    if (!op.RiskInfo.isEmpty()) {
        // Upper-cased so that small letters count too. T goes before S: "st" shows RiskTextT. With
        // neither letter the label keeps its text. It sits below the tabs, so it is seen on both
        // pages.
        const QString risk = op.RiskInfo.toUpper();
        if (risk.contains(u'T'))
            lblRiskInfo_->setText(op.RiskTextT);
        else if (risk.contains(u'S'))
            lblRiskInfo_->setText(op.RiskTextS);
    }
}

void TfrmSysMsg::showPersonalPage() {
    setWindowTitle(msg("个人消息"));
    const std::optional<QStringList> lines = ReadGbkLines(msgLogFile_);
    if (!lines)
        return;
    QStringList shown;
    // Each stored line is unscrambled by itself and may then hold line breaks of its own, which
    // are brought to a plain newline before the messages are joined.
    for (const QString& line : *lines)
        shown << TToolKit::UnscrambleText(line).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    mmoPersonMsg_->setPlainText(shown.join(u'\n'));
}
