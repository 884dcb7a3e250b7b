/*
 * Drives one login from typed fields to an accepted or refused result, as a chain of asynchronous
 * steps. StartLogin checks the input and sends the site query. Its answer either ends the attempt
 * or fills the session and posts WM_START_TRADE_LOGIN, which starts the trade stage under a
 * one-second countdown. The steps share attempt_, attemptRunning_ and tradeLoginStarted_, and each
 * late callback tests some of them before it acts. A failed attempt goes through enableLogin so
 * that the user can try again, while accept and reject both clean up in done. Client.ini carries
 * settings from one run to the next, including some the site itself sends.
 */
#include "login/ufrmLogin.h"

#include "comm/CommRouting.h"
#include "comm/Session.h"
#include "comm/SiteProtocol.h"
#include "comm/WindowMessages.h"
#include "foundation/uSDK.h"
#include "foundation/uTranslation.h"
#include "foundation/ui/DialogRunner.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uSelfComponent.h"
#include "foundation/ui/uTranslateForm.h"
#include "foundation/ui/uWidgetToolKit.h"
#include "foundation/ui/ufrmWaitting.h"
#include "login/ILoginHost.h"
#include "login/ProxyLogin.h"
#include "login/VerifyCode.h"
#include "login/ufrmCommConfig.h"
#include "login/ufrmKeyBoard.h"
#include "login/ufrmTestSpeed.h"
#include "platform/Gbk.h"
#include "platform/IniFile.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kCaution = QStringLiteral("操作提示");
const QString kError = QStringLiteral("错误信息");
const QString kNotice = QStringLiteral("注意");
const QString kSiteUnreachable = QStringLiteral("由于网络或其他原因导致不能连接登录服务器,请更换其它站点重试！");
const QString kDefaultCaption = QStringLiteral("Corvane期货网上交易");

// Receives WM_LOGIN_RESULT for one attempt and hands it on with the attempt's number. It
// is deleted when its attempt ends, so a late result of a given-up attempt finds no one.
class LoginResultReceiver : public QObject {
public:
    LoginResultReceiver(std::uint64_t attempt, std::function<void(std::uint64_t, bool)> onResult, QObject* parent)
        : QObject(parent), attempt_(attempt), onResult_(std::move(onResult)) {}

protected:
    // A login result without the fixed tag is swallowed but not reported, so a message that merely
    // shares the number cannot end the attempt. An lParam of 0 means accepted, and any other value
    // means refused.
    bool event(QEvent* e) override {
        if (e->type() == WindowMessageEvent::typeOf(WM_LOGIN_RESULT)) {
            const auto* m = static_cast<WindowMessageEvent*>(e);
            if (m->hasFixedTag())
                onResult_(attempt_, m->lParam() == 0);
            return true;
        }
        return QObject::event(e);
    }

private:
    std::uint64_t attempt_;
    std::function<void(std::uint64_t, bool)> onResult_;
};

// Enter and the arrow keys move between the fields.
class FieldNavigator : public QObject {
public:
    using QObject::QObject;

protected:
    // Enter is treated as Down, and the key press is consumed here. QDialog would otherwise take
    // Enter in a line edit as a click on the default button and start the login from the first
    // field.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            int key = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter ? int(Qt::Key_Down) : k->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                TWidgetToolKit::NavigateUpDown(static_cast<QWidget*>(watched), key, k->modifiers());
                return true;
            }
        }
        return false;
    }
};

// Returns the same pointer with its own type, so a widget can be created, named and stored in one
// expression. The names matter: the style sheet in buildForm selects by them.
template <class Widget> Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Compares with the range '0' to '9' instead of using QChar::isDigit, which would also accept
// full-width and other Unicode digits. Empty text is not a number here and gives false.
bool isAsciiDigits(const QString& text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

// buildForm runs first because everything later relies on its widgets. With no primary screen the
// size stays the invalid QSize() and the hint is skipped. Both dimensions must be small for the
// hint: 800x600 shows it, 1024x600 does not.
TfrmLogin::TfrmLogin(ILoginHost& host, QWidget* parent)
    : QDialog(parent), host_(host), random_(QRandomGenerator::securelySeeded()) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("客户登录"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    buildForm();
    siteQuery_ = new SiteQueryJob(this);
    connect(siteQuery_, &SiteQueryJob::finished, this, &TfrmLogin::onSiteAnswer);
    const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize();
    if (screen.isValid() && screen.width() <= 800 && screen.height() <= 600)
        PromptService::instance().information(QStringLiteral("为了更好的使用本系统，建议使用1024*768及以上分辨率！"),
                                              QStringLiteral("系统提示"));
}

// Covers a dialog destroyed in the middle of an attempt without passing through done. After done
// the attempt flag is already false, so the trade login is not abandoned a second time.
TfrmLogin::~TfrmLogin() {
    if (attemptRunning_ && tradeLoginStarted_)
        host_.AbandonTradeLogin();
    freeHiddenSpeedTest();
    host_.Routing().LoginDialogOpen = false;
}

void TfrmLogin::buildForm() {
    setStyleSheet(QStringLiteral("#frmLogin{background:#eef3fa;border:1px solid #5b7fb5;}"
                                 "#lblCaption{background:#2f5d9a;color:white;font-size:15px;padding:6px;}"));
    auto* root = new QVBoxLayout(this);
    // The one-pixel margins keep the child widgets off the border that the style sheet draws.
    root->setContentsMargins(1, 1, 1, 8);
    auto* head = new QHBoxLayout;
    lblCaption_ = named(new QLabel(kDefaultCaption, this), "lblCaption");
    imgClose_ = named(new QPushButton(QStringLiteral("×"), this), "imgClose");
    imgClose_->setFlat(true);
    imgClose_->setFixedWidth(30);
    head->addWidget(lblCaption_, 1);
    head->addWidget(imgClose_);
    root->addLayout(head);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(12, 6, 12, 0);
    auto* grid = new QGridLayout;
    lblUserName_ = named(new QLabel(QStringLiteral("交易帐号："), this), "lblUserName");
    // The tool tip holds the login type, "1" or "6". loadLoginSettings and switchLoginType keep it
    // equal to loginType_.
    lblUserName_->setToolTip(QStringLiteral("1"));
    edtFundAccount_ = named(new QLineEdit(this), "edtFundAccount");
    edtFundAccount_->setMaxLength(kAccountWidth);
    lblUserPass_ = named(new QLabel(QStringLiteral("交易密码："), this), "lblUserPass");
    passwordEdit_ = named(new TPasswordEdit(this), "edtClientKey");
    passwordEdit_->setMaxLength(8);
    lblPicPass_ = named(new QLabel(QStringLiteral("验证码："), this), "lblPicPass");
    edtPicPass_ = named(new QLineEdit(this), "edtPicPass");
    edtPicPass_->setMaxLength(verify_code::kLength);
    imgPicPass_ = named(new QLabel(this), "imgPicPass");
    imgPicPass_->setFixedSize(verify_code::kWidth, verify_code::kHeight);
    lblRefresh_ = named(new QLabel(QStringLiteral("重新获得验证码"), this), "lblRefresh");
    lblRefresh_->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the dialog watches its mouse events in eventFilter.
    lblRefresh_->installEventFilter(this);
    chkSaveName_ = named(new QCheckBox(QStringLiteral("记住帐号"), this), "chkSaveName");
    grid->addWidget(lblUserName_, 0, 0);
    grid->addWidget(edtFundAccount_, 0, 1);
    grid->addWidget(chkSaveName_, 0, 2);
    grid->addWidget(lblUserPass_, 1, 0);
    grid->addWidget(passwordEdit_, 1, 1);
    btnKeyboard_ = named(new QPushButton(QStringLiteral("软键盘"), this), "btnKeyboard");
    grid->addWidget(btnKeyboard_, 1, 2);
    grid->addWidget(lblPicPass_, 2, 0);
    grid->addWidget(edtPicPass_, 2, 1);
    grid->addWidget(imgPicPass_, 3, 1);
    grid->addWidget(lblRefresh_, 3, 2);
    body->addLayout(grid, 3);
    lstLoginServer_ = named(new QListWidget(this), "lstLoginServer");
    lstLoginServer_->setMinimumWidth(150);
    lstLoginServer_->setMaximumHeight(140);
    body->addWidget(lstLoginServer_, 2);
    root->addLayout(body);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 4, 12, 0);
    btnLogin_ = named(new QPushButton(QStringLiteral("登录"), this), "btnLogin");
    btnLogin_->setDefault(true);
    btnExit_ = named(new QPushButton(QStringLiteral("退出"), this), "btn2");
    btnTestSpeed_ = named(new QPushButton(QStringLiteral("站点测试"), this), "btnTestSpeed");
    btnCommConfig_ = named(new QPushButton(QStringLiteral("通讯配置"), this), "btnCommConfig");
    buttons->addWidget(btnTestSpeed_);
    buttons->addWidget(btnCommConfig_);
    buttons->addStretch();
    buttons->addWidget(btnLogin_);
    buttons->addWidget(btnExit_);
    root->addLayout(buttons);

    tmrTimeOut_ = named(new QTimer(this), "tmrTimeOut");
    // One tick per second. With kTimeOutTicks at 10, the trade stage gets about ten seconds.
    tmrTimeOut_->setInterval(1000);
    pmLogin_ = named(new QMenu(this), "pmLogin");
    mniAlterLoginType_ = pmLogin_->addAction(QStringLiteral("切换登录方式"));
    mniAlterLoginType_->setObjectName(QStringLiteral("mniAlterLoginType"));
    mniAlterLoginType_->setVisible(false);

    // One filter object serves the three input fields and belongs to the dialog, so it lives as
    // long as they do.
    auto* navigator = new FieldNavigator(this);
    for (QWidget* w : {static_cast<QWidget*>(edtFundAccount_), static_cast<QWidget*>(passwordEdit_),
                       static_cast<QWidget*>(edtPicPass_)})
        w->installEventFilter(navigator);
    setTabOrder(edtFundAccount_, passwordEdit_);
    setTabOrder(passwordEdit_, edtPicPass_);

    // With AutoFast on, the button first moves the selection to the fastest site measured so far.
    // Result() counts from 1, so 3 selects row 2, and a 0 or a number past the list leaves the
    // selection as it was. A double click on a site skips this and logs in to the site that was
    // clicked.
    connect(btnLogin_, &QPushButton::clicked, this, [this] {
        if (speedTest_ && host_.AutoFast()) {
            speedTest_->ChooseFastest();
            const int row = speedTest_->Result() - 1;
            if (row >= 0 && row < lstLoginServer_->count())
                lstLoginServer_->setCurrentRow(row);
        }
        StartLogin();
    });
    connect(lstLoginServer_, &QListWidget::itemDoubleClicked, this, [this] { StartLogin(); });
    connect(btnExit_, &QPushButton::clicked, this, &QDialog::reject);
    connect(imgClose_, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnTestSpeed_, &QPushButton::clicked, this, &TfrmLogin::openSpeedTest);
    connect(btnCommConfig_, &QPushButton::clicked, this, &TfrmLogin::openCommConfig);
    connect(btnKeyboard_, &QPushButton::clicked, this, &TfrmLogin::toggleKeyboard);
    connect(tmrTimeOut_, &QTimer::timeout, this, &TfrmLogin::onTimeOut);
    connect(mniAlterLoginType_, &QAction::triggered, this, &TfrmLogin::switchLoginType);
}

QString TfrmLogin::clientIni() const {
    return host_.ProgramFolder() + QStringLiteral("/Client.ini");
}

// Rows are filled in the order of SiteList(), and checkInput relies on this when it uses the row
// as an index into that list. The stored index counts from 1: 3 selects row 2. An index of 0 or
// beyond the list selects nothing here, and StartLogin then falls back to the first row.
void TfrmLogin::SelectLastServer() {
    lstLoginServer_->clear();
    for (const TServerItem& site : host_.SiteList())
        lstLoginServer_->addItem(site.Name);
    const int index = ReadCurrentSiteIndex(IniFile(clientIni()));
    if (index >= 1 && index <= lstLoginServer_->count())
        lstLoginServer_->setCurrentRow(index - 1);
}

// The file is loaded into a local pixmap first, so a failed load leaves the current background
// untouched.
bool TfrmLogin::LoadBackgroundPicture(const QString& path) {
    QPixmap picture;
    if (!QFile::exists(path) || !picture.load(path))
        return false;
    background_ = picture;
    update();
    return true;
}

void TfrmLogin::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (background_.isNull())
        return;
    QPainter painter(this);
    // The picture is scaled to the dialog less one pixel on each side, which leaves the border
    // visible: a 400x300 dialog gets a 398x298 picture.
    painter.drawPixmap(rect().adjusted(1, 1, -1, -1), background_);
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored. They are skipped because reloading the settings would overwrite what the user has
// typed.
void TfrmLogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    host_.Routing().LoginDialogOpen = true;
    TranslateForm(this, QStringLiteral("SQuillmark"));
    // Must come before the lines below: it sets useConfirmCode_ and confirmCodeType_, which decide
    // whether a code is shown and how it is made, and it fills the account field that decides the
    // focus.
    loadLoginSettings();
    for (QWidget* w : {static_cast<QWidget*>(lblPicPass_), static_cast<QWidget*>(edtPicPass_),
                       static_cast<QWidget*>(imgPicPass_), static_cast<QWidget*>(lblRefresh_)})
        w->setVisible(useConfirmCode_);
    if (useConfirmCode_)
        DrawVerifyCode();
    if (!edtFundAccount_->text().isEmpty())
        passwordEdit_->setFocus();
    else
        edtFundAccount_->setFocus();
    if (host_.AutoFast())
        startHiddenSpeedTest();
}

// Both accept and reject end here, so the cleanup is written once. The trade login is abandoned
// before attemptRunning_ is cleared, because the condition reads that flag. After an accepted
// login onLoginResult has already cleared it, so the connection just made is kept. The base call
// comes last because it hides the dialog and reports the result.
void TfrmLogin::done(int result) {
    // Nothing of this dialog's attempt may act after it has ended.
    siteQuery_->abort();
    tmrTimeOut_->stop();
    if (attemptRunning_ && tradeLoginStarted_)
        host_.AbandonTradeLogin();
    attemptRunning_ = false;
    delete resultReceiver_;
    stopProxy();
    if (waitting_)
        waitting_->hide();
    freeHiddenSpeedTest();
    TfrmKeyBoard::CloseIfShown();
    host_.Routing().LoginDialogOpen = false;
    QDialog::done(result);
}

// Types other than "1" and "6" in the file fall back to "1". UseConfirmCode and ConfirmCodeType
// are the values applyLoginServerReply wrote from the last site answer, so a change made by the
// site shows the next time the dialog is opened, not during the current attempt.
void TfrmLogin::loadLoginSettings() {
    IniFile ini(clientIni());
    chkSaveName_->setChecked(ini.readBool("Param", "SaveId", false));
    edtFundAccount_->setText(ini.readString("Param", "LastId"));
    loginType_ = ini.readString("Param", "LastLoginType", QStringLiteral("1"));
    if (loginType_ != QLatin1String("1") && loginType_ != QLatin1String("6"))
        loginType_ = QStringLiteral("1");
    lblUserName_->setToolTip(loginType_);
    if (loginType_ == QLatin1String("6"))
        lblUserName_->setText(QStringLiteral("客户编号："));
    const QString caption = ini.readString("Param", "Caption", kDefaultCaption);
    host_.LoginSession().updateOperator([&](TROperator& op) { op.Caption = caption; });
    lblCaption_->setText(caption);
    useConfirmCode_ = ini.readBool("Param", "UseConfirmCode", true);
    confirmCodeType_ = int(ini.readInteger("Param", "ConfirmCodeType", 0));
}

// Called after an accepted login, so a mistyped account is not remembered. With the box unticked
// the stored account is emptied and the type goes back to "1", which removes what an earlier run
// had saved.
void TfrmLogin::saveLoginSettings() {
    IniFile ini(clientIni());
    const bool save = chkSaveName_->isChecked();
    ini.writeBool("Param", "SaveId", save);
    ini.writeString("Param", "LastId", save ? edtFundAccount_->text().trimmed() : QString());
    ini.writeString("Param", "LastLoginType", save ? loginType_ : QStringLiteral("1"));
}

// verifyCode_ is what checkInput compares with, so it and the picture are replaced together. After
// this call a code typed for the former picture is judged against the new one.
void TfrmLogin::DrawVerifyCode() {
    verifyCode_ = verify_code::Make(confirmCodeType_, random_);
    imgPicPass_->setPixmap(verify_code::Draw(verifyCode_, random_));
}

// The label's events are acted on but not consumed: the base filter's result is returned, so the
// label still handles them itself. A new code is drawn on release of the mouse button, not on the
// press.
bool TfrmLogin::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblRefresh_) {
        if (event->type() == QEvent::MouseButtonRelease)
            DrawVerifyCode();
        else if (event->type() == QEvent::Enter)
            lblRefresh_->setStyleSheet(QStringLiteral("color:red"));
        else if (event->type() == QEvent::Leave)
            lblRefresh_->setStyleSheet(QStringLiteral("color:black"));
    }
    return QDialog::eventFilter(watched, event);
}

// The window is frameless, so dragging is done by hand. The offset from the window corner to the
// pointer is kept at the press and subtracted on each move. Pressed at (500,300) with the corner
// at (400,250), the offset is (100,50), and moving to (520,310) puts the corner at (420,260).
void TfrmLogin::mousePressEvent(QMouseEvent* event) {
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void TfrmLogin::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - dragOffset_);
    QDialog::mouseMoveEvent(event);
}

// The focus is set after the warning call so that the user lands in the field to correct. A null
// focus leaves it where it is.
void TfrmLogin::fail(const QString& text, const QString& caption, QWidget* focus) {
    PromptService::instance().warning(text, caption);
    if (focus)
        focus->setFocus();
}

// Nothing is started until the list has a site and checkInput has passed. Each early return leaves
// attemptRunning_ false, so the user can press the button again.
void TfrmLogin::StartLogin() {
    // One attempt at a time: a double click on a site must not start a second beside it.
    if (attemptRunning_)
        return;
    TfrmKeyBoard::CloseIfShown();
    if (lstLoginServer_->count() == 0) {
        PromptService::instance().error(
            QStringLiteral("找不到登录服务器信息，请重新安装客户端程序或联系服务提供商！"), kError);
        return;
    }
    // An earlier attempt that reached the trade stage leaves this flag set. Without the reset,
    // startTradeLogin would return at once and the new attempt would hang after the site's answer.
    tradeLoginStarted_ = false;
    if (lstLoginServer_->currentRow() < 0)
        lstLoginServer_->setCurrentRow(0);
    if (!checkInput())
        return;
    siteQuery_->abort();
    connectLoginServer();
}

// Validates in the order of the fields and stops at the first problem, then builds the record and
// the query target for this attempt. The login button is disabled in the last step, so every false
// return leaves it usable.
bool TfrmLogin::checkInput() {
    loginInfo_ = TLoginInfo{};
    const QString account = edtFundAccount_->text().trimmed();
    if (account.isEmpty()) {
        fail(QStringLiteral("请输入用户帐号！"), kCaution, edtFundAccount_);
        return false;
    }
    // The account names the user's folder and fills a 16-character field: ASCII digits only,
    // never cut (a cut account would log in as another).
    if (!isAsciiDigits(account) || account.size() > kAccountWidth) {
        fail(QStringLiteral("用户帐号输入非法！"), kCaution, edtFundAccount_);
        return false;
    }
    // The value is tested untrimmed, so a password made of spaces counts as entered.
    if (passwordEdit_->value().isEmpty()) {
        fail(QStringLiteral("请输入用户密码！"), kCaution, passwordEdit_);
        return false;
    }
    if (useConfirmCode_) {
        if (edtPicPass_->text().isEmpty()) {
            fail(QStringLiteral("请输入验证码！"), kCaution, edtPicPass_);
            return false;
        }
        if (!verify_code::Matches(edtPicPass_->text(), verifyCode_)) {
            fail(QStringLiteral("验证码输入错误，如果看不清楚图片请重新获取验证码！"), kCaution, edtPicPass_);
            return false;
        }
    }
    // The list widget and SiteList() run in parallel, so the row is the index. A row outside the
    // list gives an empty TServerItem instead of an out-of-range access.
    const QList<TServerItem> sites = host_.SiteList();
    const int row = lstLoginServer_->currentRow();
    const TServerItem site = row >= 0 && row < sites.size() ? sites[row] : TServerItem{};
    gbk::toField(loginInfo_.FundAccount, sizeof loginInfo_.FundAccount, account);
    gbk::toField(loginInfo_.Password, sizeof loginInfo_.Password, passwordEdit_->value());
    gbk::toField(loginInfo_.TradeServerIP, sizeof loginInfo_.TradeServerIP, site.Address.trimmed());
    loginInfo_.TradeServerPort = site.Port;
    gbk::toField(loginInfo_.SiteName, sizeof loginInfo_.SiteName, site.Name.trimmed());
    siteAddress_ = site.Address.trimmed();
    // Query address and port start as the site's own. startProxy replaces them with the local
    // relay, while siteAddress_ keeps the real site for writeUpdateKeys.
    queryAddress_ = siteAddress_;
    queryPort_ = site.Port;
    requestText_ = site_protocol::requestText(account, host_.ClientVersion());
    // Has to follow the assignments above, because startProxy passes siteAddress_ and queryPort_
    // to the relay as its target before it overwrites the query values.
    if (host_.ProxyInfo().UseProxy && !startProxy())
        return false;
    host_.SetAccountTitle(lblUserName_->text().trimmed() + account);
    btnLogin_->setEnabled(false);
    return true;
}

bool TfrmLogin::startProxy() {
    proxy_.reset();
    ProxyLoadError error = ProxyLoadError::None;
    proxy_ = LoadProxyLogin(host_.ProgramFolder(), &error);
    if (error == ProxyLoadError::NoLibrary) {
        PromptService::instance().error(QStringLiteral("代理通讯动态链接库调用失败！"), kError);
        return false;
    }
    if (error == ProxyLoadError::NoEntry) {
        PromptService::instance().error(QStringLiteral("GetProcAddress错误！"), kError);
        return false;
    }
    if (!proxy_)
        return false;
    const TProxyInfo p = host_.ProxyInfo();
    proxy_->Stop();
    // If either the user name or the password is more than blanks, both are passed on exactly as
    // configured. If both are blank, two empty strings are passed instead of the blanks.
    const bool anyUser = !p.UserName.trimmed().isEmpty() || !p.Password.trimmed().isEmpty();
    const int localPort = proxy_->Start(p.Address, p.Port, siteAddress_, queryPort_, anyUser ? p.UserName : QString(),
                                        anyUser ? p.Password : QString(), p.ProxyType);
    // The range is checked before the cast to quint16, which would wrap silently: 70000 would
    // become port 4464. Zero and negative values count as a failed start.
    if (localPort <= 0 || localPort > 65535) {
        PromptService::instance().error(QStringLiteral("连接代理服务器失败！"), kError);
        proxy_.reset();
        return false;
    }
    queryAddress_ = QStringLiteral("127.0.0.1");
    queryPort_ = quint16(localPort);
    return true;
}

// Stops the relay but keeps the library object, so several paths may call this for one attempt.
// Without a proxy it does nothing.
void TfrmLogin::stopProxy() {
    if (proxy_)
        proxy_->Stop();
}

void TfrmLogin::connectLoginServer() {
    // The new number makes pending retries and results of earlier attempts stale. attemptRunning_
    // is set before the query starts, since onSiteAnswer drops an answer that arrives while it is
    // false.
    ++attempt_;
    attemptRunning_ = true;
    siteQuery_->start(queryAddress_, queryPort_, requestText_);
}

// Ends an attempt that failed but leaves the dialog open. The flag and the button change together,
// because a double click on a site is held back by the flag alone.
void TfrmLogin::enableLogin() {
    attemptRunning_ = false;
    btnLogin_->setEnabled(true);
}

// Callers of enableLogin here show their message first, so attemptRunning_ is still true during
// the prompt and StartLogin does nothing until the prompt call returns. Statuses not named in the
// switch are reported as an unreachable site.
void TfrmLogin::onSiteAnswer(const SiteQueryResult& result) {
    if (!attemptRunning_)
        return;
    switch (result.status) {
    case SiteQueryStatus::Answered:
        break;
    case SiteQueryStatus::BadMagic:
    case SiteQueryStatus::Unexpandable:
        PromptService::instance().warning(QStringLiteral("接收登录服务器应答错误！"), kNotice);
        enableLogin();
        return;
    default:
        PromptService::instance().warning(kSiteUnreachable, kNotice);
        enableLogin();
        return;
    }
    // On false, checkClientVersion has already told the user and either enabled the button again
    // or closed the dialog, so nothing is left to do here.
    if (!checkClientVersion(result.answer))
        return;
    applyLoginServerReply(result.answer);
    // Posted instead of called, so the trade stage begins from the event loop after the site
    // query's signal has returned. startTradeLogin tests the flags again, because the dialog may
    // have been closed in between.
    PostWindowMessage(this, WM_START_TRADE_LOGIN, 0);
}

// With type "3", site "host" and address "dir", the URL key becomes "host dir". With another type
// it is just "dir".
void TfrmLogin::writeUpdateKeys(const QString& type, const QString& address) {
    IniFile ini(clientIni());
    ini.writeString(QStringLiteral("在线升级"), "DownloadType", type);
    // Type 3 fetches from the site itself: its own address, never the local relay's.
    ini.writeString(QStringLiteral("在线升级"), "URL",
                    type == QLatin1String("3") ? siteAddress_ + QLatin1Char(' ') + address : address);
}

// Returns true just when the answer names servers to connect to. Every other verdict finishes the
// attempt here: with a message and the button enabled, or by closing the dialog with
// exitRequested_ set.
bool TfrmLogin::checkClientVersion(const SiteAnswer& answer) {
    switch (answer.verdict) {
    case SiteAnswerVerdict::Servers:
        return true;
    case SiteAnswerVerdict::Refused:
        break;
    default:
        // An empty or unreadable answer, or one without servers, must never lead to a
        // connect to port 0: the attempt ends and the user may choose another site.
        PromptService::instance().warning(QStringLiteral("接收登录服务器应答错误！"), kNotice);
        enableLogin();
        return false;
    }
    // With this flag set, startTradeLogin will not run for the refused attempt. StartLogin clears
    // it again for the next one.
    tradeLoginStarted_ = true;
    const SiteRefusal& refusal = answer.refusal;
    const QString version = refusal.lowestVersion.value_or(QString());
    switch (refusal.kind) {
    case SiteRefusal::Kind::Outright:
        PromptService::instance().error(QStringLiteral("客户端版本低于最低限制版本[%1],系统拒绝登录!").arg(version),
                                        kError);
        // Set before reject, which runs done at once, so that whoever learns of the closing
        // already reads ExitRequested() as true.
        exitRequested_ = true;
        reject();
        return false;
    case SiteRefusal::Kind::UpdateOffered:
        // The update keys are in Client.ini before the updater can start. The question decides
        // just whether it is started: Yes or No, the dialog then closes and the program is to end.
        writeUpdateKeys(refusal.updateType.value_or(QString()), refusal.updateAddress.value_or(QString()));
        if (PromptService::instance().question(
                QStringLiteral("客户端版本低于最低限制版本[%1],是否现在升级?").arg(version), QStringLiteral("系统提示")))
            host_.StartUpdater();
        exitRequested_ = true;
        reject();
        return false;
    case SiteRefusal::Kind::Other:
        break;
    }
    // A refusal the client cannot read must still say why nothing happens.
    PromptService::instance().error(QStringLiteral("客户端版本低于最低限制版本[%1],系统拒绝登录!").arg(version), kError);
    enableLogin();
    return false;
}

// Spreads one site answer over the session and Client.ini. It must run before the trade stage is
// started, since that stage's server, security settings and login record are set here.
void TfrmLogin::applyLoginServerReply(const SiteAnswer& answer) {
    Session& session = host_.LoginSession();
    const TLoginInfo mine = loginInfo_;
    session.updateLoginInfo([&](TLoginInfo& login) {
        // The session's record is cleared first so nothing of a former login stays in it. Account,
        // password and site name come from the dialog's own record, but address and port are the
        // trade server's from the answer, not those of the site that was asked.
        login = TLoginInfo{};
        std::memcpy(login.FundAccount, mine.FundAccount, sizeof login.FundAccount);
        std::memcpy(login.Password, mine.Password, sizeof login.Password);
        std::memcpy(login.SiteName, mine.SiteName, sizeof login.SiteName);
        gbk::toField(login.TradeServerIP, sizeof login.TradeServerIP, answer.trade.address);
        login.TradeServerPort = std::uint16_t(answer.trade.port);
    });
    host_.SetServerNames(answer.trade.name, answer.push.name);
    TInfoServerParam info;
    info.InfoServerIP = answer.push.address;
    info.InfoServerPort = answer.push.port;
    session.setInfoServer(info);
    // Answers may be of different lengths, so the row count decides how some settings are read.
    // Text rows that are absent become empty strings.
    const int rows = answer.rows.size();
    session.updateOperator([&](TROperator& op) {
        op.TradeServerIP = answer.trade.address;
        op.TradeServerPort = std::uint16_t(answer.trade.port);
        op.TradeSafeLevel = answer.tradeSecurity.safeLevel;
        op.TradeCommPwd = answer.tradeSecurity.commPassword;
        op.TradeCertFile = answer.tradeSecurity.certFile;
        op.TradeCertPwd = answer.tradeSecurity.certPassword;
        op.InfoServerIP = answer.push.address;
        op.InfoServerPort = std::uint16_t(answer.push.port);
        op.InfoSafeLevel = answer.pushSecurity.safeLevel;
        op.InfoCommPwd = answer.pushSecurity.commPassword;
        op.InfoCertFile = answer.pushSecurity.certFile;
        op.InfoCertPwd = answer.pushSecurity.certPassword;
        op.ClientIP = answer.row(SiteAnswerRow::ClientAddress).value_or(QString());
        op.UpdateMode = answer.updateMode().value_or(QString());
        op.ServerVersionInfo = answer.row(SiteAnswerRow::VersionInfo).value_or(QString());
        op.ShowPreService = answer.isOn(SiteAnswerRow::AppointmentMenu);
        op.ShowQueryHisData = answer.isOn(SiteAnswerRow::HistoryQueryMenu);
        // An answer with fewer than 17 rows turns this on by default. From 17 rows on, the row
        // itself decides: 16 rows give true, and 17 rows with that row off give false.
        op.ShowDropOpen = rows < 17 || answer.isOn(SiteAnswerRow::ReverseOpen);
        op.UseUnifiedAuth = answer.isOn(SiteAnswerRow::UnifiedAuth);
        op.RiskRatioInverted = answer.isOn(SiteAnswerRow::RiskRatioInverted);
        op.ComponentVersions = answer.row(SiteAnswerRow::ComponentVersions).value_or(QString());
        // For shorter answers these fields keep the value the operator record already had, unlike
        // the rows above, which are overwritten even when absent.
        if (rows >= 23) {
            op.RiskTextS = answer.row(SiteAnswerRow::RiskTextS).value_or(QString());
            op.RiskTextT = answer.row(SiteAnswerRow::RiskTextT).value_or(QString());
        }
        if (rows >= 24)
            op.ShowSetProxy = answer.isOn(SiteAnswerRow::AgentClientMenu);
    });
    IniFile ini(clientIni());
    // A missing row is written as an empty string, so the keys below do not keep a value from an
    // earlier site.
    auto row = [&](SiteAnswerRow r) { return answer.row(r).value_or(QString()); };
    ini.writeString("CFMMC", "URL", row(SiteAnswerRow::CfmmcUrl));
    ini.writeString("CFMMC", "AutoLogin", row(SiteAnswerRow::CfmmcAutoLogin));
    ini.writeString("MonthBill", "QueryType", row(SiteAnswerRow::MonthBillQueryType));
    ini.writeString("Param", "CommFiled", TToolKit::ScrambleText(row(SiteAnswerRow::FeatureFlags)));
    ini.writeString("Param", "MoveHint", row(SiteAnswerRow::MoveHint));
    writeUpdateKeys(row(SiteAnswerRow::UpdateType), row(SiteAnswerRow::UpdateAddress));
    ini.writeString("Param", "UseConfirmCode", row(SiteAnswerRow::UseConfirmCode));
    ini.writeString("Param", "ConfirmCodeType", row(SiteAnswerRow::ConfirmCodeType));
}

// Receives the message posted by onSiteAnswer. One without the fixed tag is consumed without
// starting anything.
bool TfrmLogin::event(QEvent* e) {
    if (e->type() == WindowMessageEvent::typeOf(WM_START_TRADE_LOGIN)) {
        if (static_cast<WindowMessageEvent*>(e)->hasFixedTag())
            startTradeLogin();
        return true;
    }
    return QDialog::event(e);
}

// Runs once per attempt: a second message finds tradeLoginStarted_ set, and one that arrives after
// the attempt ended finds attemptRunning_ false. The receiver, the flag and the timer are ready
// before connectTrade, so a quick result has somewhere to go.
void TfrmLogin::startTradeLogin() {
    if (tradeLoginStarted_ || !attemptRunning_)
        return;
    // The relay carried just the site query, which is finished by now.
    stopProxy();
    if (!waitting_)
        waitting_ = new TfrmWaitting(this);
    waitting_->show();
    {
        IniFile ini(clientIni());
        WriteCurrentSiteIndex(ini, lstLoginServer_->currentRow() + 1);
    }
    tradeLoginStarted_ = true;
    const QString account = gbk::fromField(loginInfo_.FundAccount, sizeof loginInfo_.FundAccount);
    Session& session = host_.LoginSession();
    session.updateOperator([&](TROperator& op) { op.FundAccount = account; });
    session.setLoginKind(loginType_);
    delete resultReceiver_;
    resultReceiver_ = new LoginResultReceiver(
        attempt_, [this](std::uint64_t attempt, bool accepted) { onLoginResult(attempt, accepted); }, this);
    session.setLoginResultReceiver(resultReceiver_);
    timeOutTicks_ = kTimeOutTicks;
    // Must be running before connectTrade, which takes a stopped timer as a sign that the attempt
    // is over and would return without connecting.
    tmrTimeOut_->start();
    connectTrade(attempt_);
}

// A false from the host means "not yet", and the call is repeated every 200 ms, about 50 times at
// most within the ten seconds. A retry left over from attempt 4 that fires during attempt 5 fails
// the number test and ends there.
void TfrmLogin::connectTrade(std::uint64_t attempt) {
    if (attempt != attempt_ || !attemptRunning_ || !tmrTimeOut_->isActive())
        return;
    // The stage of an attempt given up a moment ago may still be ending (a connect cannot
    // be cut short): this attempt's stage starts once it has, within this attempt's time.
    if (!host_.ConnectTradeServer())
        QTimer::singleShot(kTradeRetryMs, this, [this, attempt] { connectTrade(attempt); });
}

// Common to a result and a time-out. It leaves attemptRunning_ and the host's connection alone,
// because the two callers treat those differently.
void TfrmLogin::endTradeStage() {
    if (waitting_)
        waitting_->hide();
    tmrTimeOut_->stop();
    // Whatever the given-up stage still delivers finds no receiver.
    delete resultReceiver_;
}

// The count goes from 10 to 0, so the tenth tick ends the attempt and the nine before it just
// return. The timer is stopped before the message appears, so no further ticks count while it is
// open, and enableLogin comes after the message so that no new attempt starts behind it.
void TfrmLogin::onTimeOut() {
    if (--timeOutTicks_ > 0)
        return;
    timeOutTicks_ = kTimeOutTicks;
    host_.AbandonTradeLogin();
    endTradeStage();
    stopProxy();
    if (isVisible())
        PromptService::instance().error(QStringLiteral("由于网络或其他原因导致不能连接交易服务器,请更换其它站点重试！"),
                                        kError);
    enableLogin();
}

QString TfrmLogin::FormatLoginError(const QString& errorText, const QString& loginType, int failNumber) {
    // The fixed texts are translated one by one, before the numbers go in.
    auto tr = [](const QString& text) { return TranslateText(text, kTransMsg); };
    QString text;
    // The codes are searched anywhere in the text. These three share one message about a wrong
    // account or password, worded by login type. Texts with no known code are passed through
    // untranslated.
    if (errorText.contains(QLatin1String("112011")) || errorText.contains(QLatin1String("200557")) ||
        errorText.contains(QLatin1String("152023")))
        text = loginType == QLatin1String("1") ? tr(QStringLiteral("资金账号或交易密码错误,请重新登录！"))
                                               : tr(QStringLiteral("客户编号或交易密码错误，请重新登录！"));
    else if (errorText.contains(QLatin1String("200503")))
        text = tr(QStringLiteral("[200503][资产帐户状态不正常]"));
    else
        text = errorText;
    // "%d" in order, as the translated text keeps them.
    QString count = tr(QStringLiteral("已登录失败%d次,%d次后自动退出！"));
    // Each round replaces the first "%d" still present, so the refusal number goes in first and
    // the limit second. With failNumber 2 the line reads "已登录失败2次,3次后自动退出！". A translation that
    // has lost a placeholder just lacks that number.
    for (int number : {failNumber, kMaxFailures}) {
        const int at = int(count.indexOf(QLatin1String("%d")));
        if (at >= 0)
            count.replace(at, 2, QString::number(number));
    }
    return text + QStringLiteral("\r\n[") + count + QLatin1Char(']');
}

// Acts on the result of the current attempt's trade stage and ignores others. Refusals by the
// server are what failCount_ counts: time-outs, unreachable sites and input errors leave it alone,
// and it is not reset between attempts.
void TfrmLogin::onLoginResult(std::uint64_t attempt, bool accepted) {
    if (attempt != attempt_ || !attemptRunning_ || !tradeLoginStarted_)
        return;
    endTradeStage();
    if (accepted) {
        // Cleared before accept, because done would otherwise see a running trade login and
        // abandon the one that has just succeeded.
        attemptRunning_ = false;
        saveLoginSettings();
        freeHiddenSpeedTest();
        accept();
        return;
    }
    host_.DisconnectTrade();
    // The counter is raised further down, so the message uses failCount_ + 1: the first refusal is
    // shown as 1.
    PromptService::instance().error(FormatLoginError(host_.LoginSession().loginError(), loginType_, failCount_ + 1),
                                    kError);
    enableLogin();
    // A refused attempt uses up its picture code. The user has to type a new one, while account
    // and password stay in their fields.
    edtPicPass_->clear();
    if (useConfirmCode_)
        DrawVerifyCode();
    if (++failCount_ >= kMaxFailures) {
        PromptService::instance().error(QStringLiteral("登录错误次数已达3次,系统将自动退出！"), kError);
        exitRequested_ = true;
        reject();
    }
}

// Runs a separate test dialog, independent of the hidden one. The selection moves just when the
// dialog is accepted with a result inside the list. Result() counts from 1, so 1 means row 0.
void TfrmLogin::openSpeedTest() {
    TfrmTestSpeed dialog(clientIni(), this);
    dialog.LoadServers();
    if (DialogRunner::instance().run(dialog) == QDialog::Accepted) {
        const int row = dialog.Result() - 1;
        if (row >= 0 && row < lstLoginServer_->count())
            lstLoginServer_->setCurrentRow(row);
    }
}

void TfrmLogin::openCommConfig() {
    TfrmCommConfig dialog(clientIni(), this);
    dialog.LoadServers();
    if (DialogRunner::instance().run(dialog) != QDialog::Accepted)
        return;
    host_.LoadServerConfig();
    // The row is read before clear(), which resets the current row to -1. The selection is
    // restored by position, not by name. If the new list is too short for it, nothing is selected
    // and StartLogin takes the first site.
    const int row = lstLoginServer_->currentRow();
    lstLoginServer_->clear();
    for (const TServerItem& site : host_.SiteList())
        lstLoginServer_->addItem(site.Name);
    if (row >= 0 && row < lstLoginServer_->count())
        lstLoginServer_->setCurrentRow(row);
    // Restarted even if it was already running, because its result is used as a row of the list
    // that has just been rebuilt.
    if (host_.AutoFast())
        startHiddenSpeedTest();
    else
        freeHiddenSpeedTest();
}

void TfrmLogin::toggleKeyboard() {
    passwordEdit_->setFocus();
    // Opens at the lower left corner of the password field, in screen coordinates. The field gets
    // the focus first.
    TfrmKeyBoard::Toggle(passwordEdit_, passwordEdit_->mapToGlobal(QPoint(0, passwordEdit_->height())));
}

// Switches between "1" and "6" in memory, together with the label and tool tip. The choice reaches
// Client.ini through saveLoginSettings after an accepted login.
void TfrmLogin::switchLoginType() {
    loginType_ = loginType_ == QLatin1String("1") ? QStringLiteral("6") : QStringLiteral("1");
    lblUserName_->setToolTip(loginType_);
    lblUserName_->setText(loginType_ == QLatin1String("6") ? QStringLiteral("客户编号：") : QStringLiteral("交易账号："));
}

// Replaces a test that is already there and starts measuring without showing the dialog. The login
// button asks it for the fastest site later, so the results can build up while the user types.
void TfrmLogin::startHiddenSpeedTest() {
    freeHiddenSpeedTest();
    speedTest_ = new TfrmTestSpeed(clientIni(), this);
    speedTest_->LoadServers();
    speedTest_->StartTest();
}

// The pointer is cleared because this runs more than once on the way out, from onLoginResult, done
// and the destructor, and because the login button tests it. Deleting a null pointer does nothing.
void TfrmLogin::freeHiddenSpeedTest() {
    delete speedTest_;
    speedTest_ = nullptr;
}
