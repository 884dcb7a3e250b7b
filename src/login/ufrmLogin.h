#pragma once
// The login dialog: checks what the user typed, asks the chosen site for the servers and
// the client settings, hands the trade stage to the main window (ILoginHost) and waits
// for the login result. Refusals are counted; the third ends the program, as do a refused
// client version and an accepted offer to update (the dialog then ends with Cancel and
// ExitRequested() is true).
//
// Every attempt has a number. What arrives for an attempt that was given up (time-out,
// close) or replaced is dropped: the site query is aborted, the trade stage abandoned, and
// the login result goes to a receiver made for that attempt alone.

#include "comm/OperatorRecords.h"
#include "comm/SiteQuery.h"

#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <QRandomGenerator>
#include <QString>
#include <cstdint>
#include <memory>

class ILoginHost;
class IProxyLogin;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPushButton;
class QTimer;
class TfrmTestSpeed;
class TfrmWaitting;
class TPasswordEdit;

class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTimeOutTicks = 10;
    static constexpr int kMaxFailures = 3;
    static constexpr int kAccountWidth = 16; // the login record's field
    static constexpr int kTradeRetryMs = 200;

    explicit TfrmLogin(ILoginHost& host, QWidget* parent = nullptr);
    ~TfrmLogin() override;

    // The main window calls this before showing the dialog: the site names, and the site
    // of Client.ini [LoginServer] index selected.
    void SelectLastServer();
    // The program folder's res/Login.jpg, drawn as the dialog's background; a picture that
    // does not load leaves the dialog's own background.
    bool LoadBackgroundPicture(const QString& path);
    const QPixmap& BackgroundPicture() const { return background_; }

    // The program must end (version refused, update started, third refusal).
    bool ExitRequested() const { return exitRequested_; }
    int FailCount() const { return failCount_; }
    QString VerifyCodeShown() const { return verifyCode_; }
    // A new picture code (the label "重新获得验证码").
    void DrawVerifyCode();
    // The refusal text with the count of refusals ("已登录失败%d次...").
    static QString FormatLoginError(const QString& errorText, const QString& loginType, int failNumber);

    void StartLogin();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void done(int result) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void buildForm();
    void loadLoginSettings();
    void saveLoginSettings();
    bool checkInput();
    bool startProxy();
    void stopProxy();
    void connectLoginServer();
    void onSiteAnswer(const SiteQueryResult& result);
    bool checkClientVersion(const SiteAnswer& answer);
    void applyLoginServerReply(const SiteAnswer& answer);
    void writeUpdateKeys(const QString& type, const QString& address);
    void startTradeLogin();
    void connectTrade(std::uint64_t attempt);
    void onTimeOut();
    void onLoginResult(std::uint64_t attempt, bool accepted);
    void endTradeStage();
    void enableLogin();
    void openSpeedTest();
    void openCommConfig();
    void toggleKeyboard();
    void switchLoginType();
    void startHiddenSpeedTest();
    void freeHiddenSpeedTest();
    QString clientIni() const;
    void fail(const QString& text, const QString& caption, QWidget* focus);

    ILoginHost& host_;
    TLoginInfo loginInfo_{};         // the dialog's own record
    QString siteAddress_;            // the selected site's address (also under a proxy)
    QString queryAddress_;           // where the site query goes (the local relay under a proxy)
    quint16 queryPort_ = 0;
    QString verifyCode_;
    QString requestText_;
    bool useConfirmCode_ = true;
    int confirmCodeType_ = 0;
    int failCount_ = 0;
    int timeOutTicks_ = kTimeOutTicks;
    bool tradeLoginStarted_ = false;
    bool attemptRunning_ = false;
    bool exitRequested_ = false;
    std::uint64_t attempt_ = 0;
    QString loginType_ = QStringLiteral("1");
    QRandomGenerator random_;
    QPoint dragOffset_;

    SiteQueryJob* siteQuery_ = nullptr;
    QPointer<QObject> resultReceiver_;
    std::unique_ptr<IProxyLogin> proxy_;
    TfrmTestSpeed* speedTest_ = nullptr; // the hidden one while AutoFast is on
    TfrmWaitting* waitting_ = nullptr;

    QLabel* lblCaption_ = nullptr;
    QLabel* lblUserName_ = nullptr;
    QLabel* lblUserPass_ = nullptr;
    QLabel* lblPicPass_ = nullptr;
    QLabel* imgPicPass_ = nullptr;
    QLabel* lblRefresh_ = nullptr;
    QLineEdit* edtFundAccount_ = nullptr;
    TPasswordEdit* passwordEdit_ = nullptr;
    QLineEdit* edtPicPass_ = nullptr;
    QCheckBox* chkSaveName_ = nullptr;
    QListWidget* lstLoginServer_ = nullptr;
    QPushButton* btnLogin_ = nullptr;
    QPushButton* btnExit_ = nullptr;
    QPushButton* btnTestSpeed_ = nullptr;
    QPushButton* btnCommConfig_ = nullptr;
    QPushButton* btnKeyboard_ = nullptr;
    QPushButton* imgClose_ = nullptr;
    QTimer* tmrTimeOut_ = nullptr;
    QMenu* pmLogin_ = nullptr;
    QAction* mniAlterLoginType_ = nullptr;
    QPixmap background_;
};
