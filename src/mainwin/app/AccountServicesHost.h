#pragma once
// The account services of the main window: the bank page (transfers, the bank balance, the
// fund-password check, the day's transfers), the bill page (bill pages gathered into
// bill.prn, save, confirm, print, the bill after login), the monitoring centre's bill site,
// and the account dialogs behind their menu entries. The window's IAccountServiceSink
// methods forward here. GUI thread only.

#include "comm/IAccountServiceSink.h"
#include "foundation/QueryRateLimit.h"
#include "mainwin/CfmmcSite.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;
class TAccountDialogsHost;
class TBankPage;
class TBillPage;
class TClientComm;
class TMainFrame;
class TMainMenus;
class TRCCommnGrid;
struct TQueryReqParam;

class TAccountServicesHost : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kBillQueryIntervalMs = 5000;

    struct Parts {
        TClientComm& Comm;
        TMainFrame& Frame;
        QWidget& Window;
        QString ProgramFolder;
        std::function<bool()> TradeLinkUp;
        std::function<QString()> AccountFolder;
        std::function<QString()> PreferencesPath; // MyTrade.ini, for the certificate check
        std::function<TRCCommnGrid*()> QueryGrid;
        std::function<TQueryReqParam()> QueryHeader;
        std::function<bool()> QueryRateAllowed;
        std::function<void()> QueryFund;
        std::function<void(int, const QString&)> ShowStatus;
        std::function<void()> PostLoginStep;
        std::function<QColor(const QString&)> StatusColor;
        std::function<bool()> AgentOrderingOn;
    };
    explicit TAccountServicesHost(Parts parts);
    ~TAccountServicesHost() override;

    TAccountDialogsHost& Dialogs() { return *dialogs_; }
    void BindMenus(TMainMenus& menus);
    // The desktop's handler of web addresses (tests record instead).
    void SetUrlOpener(UrlOpener opener) { urlOpener_ = std::move(opener); }
    // The bill query's clock (tests step it).
    void SetBillClock(QueryRateLimit::Clock clock);

    // After the login: the bank page only with the transfer right, its note and the
    // fund-password check the login settings ask for; the account menu entries the site
    // and the rights allow.
    struct LoginView {
        bool BankRight = false;
        QString TransferRemark;
        bool CheckFundPassFirst = false; // the fourth feature flag of the login settings
        bool ShowAppointments = false;
        bool ShowHistory = false;
        bool ShowAgentGroups = false; // the agent-order right and the site's permission
    };
    void ApplyLogin(const LoginView& view);
    // The waited requests of the pages and dialogs end before the trade client goes (at most
    // their time-out).
    void WaitForRequests();
    // Post-login step 1521: the bill is asked when it waits for confirmation.
    void BillConfirmationStep();

    // ---- bank page -------------------------------------------------------------------------
    void btnBankReqClick();
    void btnCheckFundPassClick();
    bool BankPageVisible() const;
    void SetCanDrawMoney(const QString& text);
    // The banks known (452 asked while there are none).
    int QueryBankList();
    QStringList BankLines() const { return bankLines_; }

    // ---- bill page -------------------------------------------------------------------------
    void btnQueriBillReportClick();
    void btnConfirmBillClick();
    void btnSaveAsClick();
    void btnPrintClick();
    void SetBillDayDate(const QDate& date);
    void OpenCfmmcSite(int mode);
    QString BillFilePath() const;

    // ---- IAccountServiceSink (bar the password change) ---------------------------------------
    void ClearBankCombo();
    void AddBankAccount(const QString& line);
    void RequeryFund();
    void QueryTransferRecords();
    void QueryTransferRecordsPage(const QString& position);
    void FillBankRequestGrid(TBizUnpacker& unpacker, bool firstPage);
    void SetFundPassPanel(bool show);
    void RefreshBankPage();
    QObject* AppointmentDialog();
    bool AppointmentDialogShowing();
    void AddAppointmentDialogBank(int list, const QString& bankNo, const QString& bankAccount,
                                  const QString& bankName);
    void AddAppointmentBank(const QString& line);
    void FillAppointmentGrid(TBizUnpacker& unpacker);
    void AppendBillText(const QString& chunk);
    void QueryBill(const QString& position);
    void OnAgentGroupReply(TBizUnpacker& unpacker, bool failed);

private:
    bool linkUpOrWarn();
    void askTransferRecords();
    void askTransferBanks();
    void endBill();
    void ShowBillAfterLogin();

    Parts parts_;
    TBankPage& bank_;
    TBillPage& bill_;
    std::unique_ptr<TAccountDialogsHost> dialogs_;
    QStringList bankLines_;
    QStringList appointmentBankLines_;
    QString billText_;
    bool showBillAfterLogin_ = false;
    QueryRateLimit billLimit_;
    UrlOpener urlOpener_;
    TMainMenus* menus_ = nullptr;
    bool bankListAsked_ = false; // 452 sent, its answer not yet here
};
