#pragma once
// The account dialogs of the main window and what they need of it: appointments, the
// recent bill and the margin list, the history queries, agent groups and the order log
// viewer, each opened from its menu entry. The requests go through the window's trade
// client with the heads filled from the login record; waited requests run on the window's
// waited-request runner, so the window never blocks. GUI thread only.

#include "dialogs/IAgentGroupHost.h"
#include "dialogs/IAppointmentHost.h"
#include "dialogs/IBillHost.h"
#include "dialogs/IHistoryHost.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;
class TBizUnpacker;
struct TQueryReqParam;
class TClientComm;
class TMainMenus;
class TRCCommnGrid;
class TfrmLogView;
class TfrmPreService;
class TfrmQueryBail;
class TfrmQueryBill;
class TfrmQueryHisdata;
class TfrmSetProxy;

class TAccountDialogsHost : public IAppointmentHost, public IBillHost, public IHistoryHost, public IAgentGroupHost {
public:
    struct Parts {
        TClientComm& Comm;
        QWidget& Window; // the owner of the kept dialogs
        std::function<bool()> TradeLinkUp;
        std::function<TRCCommnGrid*()> QueryGrid; // null until the login built it
        std::function<bool()> QueryRateAllowed;   // the window's grid-key rate check
        std::function<void(int, const QString&)> ShowStatus;
        std::function<void()> PostLoginStep;
        std::function<QString()> AccountFolder;
        std::function<QStringList()> TransferBankLines;    // the bank page's list
        std::function<QStringList()> AppointmentBankLines; // the window's appointment list
        std::function<void()> AskTransferBanks;            // 452
        std::function<QColor(const QString&)> StatusColor; // the order book's status colours
        std::function<bool()> AgentOrderingOn;
        std::function<TQueryReqParam()> QueryHeader; // account, password and station
    };
    explicit TAccountDialogsHost(Parts parts);
    ~TAccountDialogsHost() override;

    void BindMenus(TMainMenus& menus);

    // ---- the menu entries --------------------------------------------------------------------
    void ShowAppointments();
    void ShowBailInfo();
    void ShowHistory();
    void ShowAgentGroups();
    void ShowOrderLog();
    // The recent bill after login (not modal), made on first use.
    void ShowRecentBill(const QString& billFile);

    // ---- what the answers give the dialogs ---------------------------------------------------
    TfrmPreService* AppointmentDialog() const;
    bool AppointmentDialogShowing() const;
    void AddAppointmentDialogBank(int list, const QString& no, const QString& account, const QString& name);
    void FillAppointmentGrid(TBizUnpacker& rows);
    void OnAgentGroupReply(TBizUnpacker& answer, bool failed);
    bool HistoryDialogShowing() const;
    // The history answers (1505, 1507, 418) fill the history dialog's grids.
    bool FillHistoryGrid(int dispatchNo, TBizUnpacker& rows, const QString& cursor);
    // A fresh contract list reached the margin list while it shows.
    void ContractListLoaded();

    TfrmQueryBill* RecentBill() const { return recentBill_.get(); }
    TfrmQueryBail* BailInfo() const { return bailInfo_.get(); }
    TfrmLogView* OrderLog() const { return orderLog_.get(); }

    // ---- IAppointmentHost / IBillHost / IHistoryHost / IAgentGroupHost --------------------------
    bool IsTradeLinkUp() override;
    void QueryAppointments(const TAppointmentReqParam& input) override;
    void RegisterAppointment(const TAppointmentReqParam& input) override;
    void DrawAppointment(const TAppointmentReqParam& input) override;
    void CancelAppointment(const TAppointmentReqParam& input) override;
    void QueryBankList() override;
    void QueryAppointmentBanks() override;
    void ConfirmBill(std::function<void(bool confirmed, const QString& failure)> then) override;
    void PostLoginStep() override;
    QStringList ContractLines() override;
    void QueryBailInfo() override;
    bool QueryRateAllowed() override;
    void QueryHisEntrust(int startDate, int endDate, const QString& position) override;
    void QueryHisBusiness(int startDate, int endDate, const QString& position) override;
    void QueryHisTransfer(int startDate, int endDate, const QString& position) override;
    QColor StatusColor(const QString& statusText) override;
    int ExportGrid(const TGridModel& grid) override;
    QString LoginAccount() override;
    void ShowStatus(int kind, const QString& text) override;
    bool AgentOrderingOn() override;
    void QueryAgentGroup(GroupAnswer then) override;
    void SetAgentGroup(int groupNo, const QString& groupName, int action) override;
    void CheckGroupAccount(const QString& account, const QString& password, const QString& scrambledPassword,
                           int groupNo, std::function<void(bool accepted)> then) override;
    void AddGroupAccount(int groupNo, const QString& account, const QString& remark) override;
    void DeleteGroupAccount(int groupNo, const QString& account) override;

    // A waited request of the dialogs is still on its way.
    bool RequestsRunning() const;

    // The bill confirmation (1008) waited off the GUI thread; then on the GUI thread.
    void SendConfirmBill(std::function<void(bool confirmed, const QString& failure)> then);

private:
    TAppointmentReqParam withHead(const TAppointmentReqParam& input) const;
    void queryHistory(int funcNo, int startDate, int endDate, const QString& position);

    Parts parts_;
    QPointer<TfrmPreService> appointments_;
    QPointer<TfrmSetProxy> agentGroups_;
    QPointer<TfrmQueryHisdata> history_;
    std::unique_ptr<TfrmQueryBill> recentBill_;
    std::unique_ptr<TfrmQueryBail> bailInfo_;
    std::unique_ptr<TfrmLogView> orderLog_;
    QString lastFailure_;
};
