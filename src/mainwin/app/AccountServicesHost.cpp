/*
 * Joins the bank page, the bill page and the account dialogs to the trade client: clicks and menu
 * entries become requests, and the answers come back through methods that fill the pages. Bank
 * lines go into bankLines_ and the combo box together, and bankListAsked_ holds back a second
 * request while one is unanswered. A bill starts at position "-1", AppendBillText gathers its
 * text, and position "e" makes endBill write it to a file and show it. BindMenus has to run before
 * ApplyLogin if the menu entries are to follow the login's rights.
 */
#include "AccountServicesHost.h"

#include "AccountDialogsHost.h"
#include "BankPage.h"
#include "BillPage.h"
#include "ClientComm.h"
#include "MainFrame.h"
#include "MainMenus.h"
#include "WaitedTradeRequest.h"

#include "comm/Session.h"
#include "comm/WaitedRequest.h"
#include "comm/uFuturesK3Comm.h"
#include "comm/uPreParePack.h"
#include "comm/uReqParams.h"
#include "dialogs/SaveFileQuestion.h"
#include "dialogs/uDialogSupport.h"
#include "dialogs/ufrmPreService.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uSelfComponent.h"
#include "login/uRCDoneForCA.h"
#include "mainwin/AccountRequestHeads.h"
#include "mainwin/BillFile.h"
#include "mainwin/uRCCommnGrid.h"
#include "platform/IniFile.h"
#include "comm/WindowMessages.h"
#include "plugins/uModuleHost.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDesktopServices>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

const QString kRefusal = QStringLiteral("操作提示");
const QString kLinkDown = QStringLiteral("交易服务器断开连接，请稍候重试！");
// WaitForRequests asks the runner about this same key, so the check must be started under it to be
// waited for.
const QString kCheckFundPassKey = QStringLiteral("bank:1056");

// 5 March 2024 becomes 20240000 + 300 + 5 = 20240305. An invalid date has year, month and day 0
// and so gives 0.
int yyyymmdd(const QDate& date) {
    return date.year() * 10000 + date.month() * 100 + date.day();
}

} // namespace

// Both pages must already exist in the frame, as they are dereferenced and connected here. parts_
// comes first in the class because the page references are taken from it.
TAccountServicesHost::TAccountServicesHost(Parts parts)
    : parts_(std::move(parts)), bank_(*parts_.Frame.BankPage), bill_(*parts_.Frame.BillPage),
      billLimit_(kBillQueryIntervalMs), urlOpener_([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {
    // The initialiser is positional, so its order has to follow the fields of
    // TAccountDialogsHost::Parts. The bank lists go over as functions, so each call returns the
    // lines held at that moment.
    TAccountDialogsHost::Parts d{parts_.Comm,
                                 parts_.Window,
                                 parts_.TradeLinkUp,
                                 parts_.QueryGrid,
                                 parts_.QueryRateAllowed,
                                 parts_.ShowStatus,
                                 parts_.PostLoginStep,
                                 parts_.AccountFolder,
                                 [this] { return bankLines_; },
                                 [this] { return appointmentBankLines_; },
                                 [this] { askTransferBanks(); },
                                 parts_.StatusColor,
                                 parts_.AgentOrderingOn,
                                 parts_.QueryHeader};
    dialogs_ = std::make_unique<TAccountDialogsHost>(std::move(d));

    connect(bank_.btnBankReq, &QPushButton::clicked, this, [this] { btnBankReqClick(); });
    connect(bank_.btnBankRefresh, &QPushButton::clicked, this, [this] {
        // The user's refresh asks the banks again also after an answer that never came.
        bankListAsked_ = false;
        if (linkUpOrWarn())
            RefreshBankPage();
    });
    connect(bank_.btnCheckFundPass, &QPushButton::clicked, this, [this] { btnCheckFundPassClick(); });
    connect(bank_.FCheckFundPassEdit, &QLineEdit::returnPressed, this, [this] { btnCheckFundPassClick(); });
    connect(&bank_, &TBankPage::BankChosen, this, [this] { RequeryFund(); });
    connect(bill_.btnQueriBillReport, &QPushButton::clicked, this, [this] { btnQueriBillReportClick(); });
    connect(bill_.btnConfirmBill, &QPushButton::clicked, this, [this] { btnConfirmBillClick(); });
    connect(bill_.btnSaveAs, &QPushButton::clicked, this, [this] { btnSaveAsClick(); });
    connect(bill_.btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(bill_.btnQueryCfmmcBill, &QPushButton::clicked, this, [this] { OpenCfmmcSite(1); });
}

TAccountServicesHost::~TAccountServicesHost() = default;

void TAccountServicesHost::BindMenus(TMainMenus& menus) {
    const auto showPage = [this](QWidget* sheet) {
        parts_.Frame.pcTrade->setCurrentWidget(sheet);
    };
    menus.Bind(QStringLiteral("mnuEntrust6"), [this, showPage] {
        // Without the transfer right the page stays hidden; the entry only refreshes.
        if (parts_.Frame.pcTrade->isTabVisible(parts_.Frame.pcTrade->indexOf(parts_.Frame.tsBankReq)))
            showPage(parts_.Frame.tsBankReq);
        else if (parts_.QueryRateAllowed())
            parts_.QueryFund();
    });
    menus.Bind(QStringLiteral("mnuEntrust7"), [showPage, this] { showPage(parts_.Frame.tsQueryBill); });
    dialogs_->BindMenus(menus);
    // Kept for ApplyLogin, which shows and hides entries through it, so the menus must still exist
    // at each login.
    menus_ = &menus;
}

// The limiter is replaced as a whole, so a bill query accepted under the old clock no longer
// counts.
void TAccountServicesHost::SetBillClock(QueryRateLimit::Clock clock) {
    billLimit_ = QueryRateLimit(kBillQueryIntervalMs, std::move(clock));
}

void TAccountServicesHost::ApplyLogin(const LoginView& view) {
    QTabWidget* tabs = parts_.Frame.pcTrade;
    tabs->setTabVisible(tabs->indexOf(parts_.Frame.tsBankReq), view.BankRight);
    // A blank remark leaves the note the page was built with. The edit is found by its object
    // name, which the bank page sets in its constructor.
    if (!view.TransferRemark.trimmed().isEmpty())
        if (auto* remark = bank_.findChild<QPlainTextEdit*>(QStringLiteral("mmoZzRemark")))
            remark->setPlainText(view.TransferRemark);
    // The flag can only switch the panel on here; when it is false the panel stays as it was.
    if (view.CheckFundPassFirst)
        SetFundPassPanel(true);
    if (menus_) {
        menus_->Action(QStringLiteral("mniNPreService"))->setVisible(view.ShowAppointments);
        menus_->Action(QStringLiteral("mniNHisQuery"))->setVisible(view.ShowHistory);
        menus_->Action(QStringLiteral("mniSetProxy"))->setVisible(view.ShowAgentGroups);
    }
}

// Pumps events instead of blocking, since the answers are applied on this thread and could not
// arrive while it sleeps. It gives up after ten seconds even if a request is still running. User
// input is let through as well, so other slots of this class can run inside the loop.
void TAccountServicesHost::WaitForRequests() {
    QElapsedTimer waited;
    waited.start();
    while ((parts_.Comm.Runner().IsBusy(kCheckFundPassKey) || dialogs_->RequestsRunning()) && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// On false the user has already been told, so callers simply return.
bool TAccountServicesHost::linkUpOrWarn() {
    if (parts_.TradeLinkUp())
        return true;
    PromptService::instance().warning(kLinkDown, kRefusal);
    return false;
}

// ---- bank page ------------------------------------------------------------------------------

void TAccountServicesHost::btnBankReqClick() {
    // The checks run in a fixed order: link, certificate, then the form. The page is emptied only
    // after all of them pass, so a refused transfer keeps what was typed.
    if (!linkUpOrWarn())
        return;
    const Session& session = parts_.Comm.session;
    const TROperator op = session.operatorRecord();
    // Accounts without UseCA skip the certificate check. For the others a failure stops here,
    // before the form is read or anything is sent.
    if (op.UseCA) {
        TRCDoneForCA ca;
        ca.FundAccount = fieldText(session.loginInfo().FundAccount).trimmed();
        ca.ClientName = op.ClientName;
        ca.Password = op.CAPassword;
        if (!ca.CheckCertificate(parts_.ProgramFolder, parts_.PreferencesPath())) {
            PromptService::instance().error(QStringLiteral("数字证书验证错误！银期转帐操作不能继续进行！"),
                                            QStringLiteral("系统提示"));
            return;
        }
    }
    // The request starts with the head taken from the login record and is then handed to the check
    // together with the form. A refusal carries both the message and the field that gets the
    // focus.
    TBankReqParam request = BankRequestHead(session.loginInfo());
    const TBankCheckVerdict verdict = CheckBankInput(bank_.Form(), request);
    if (!verdict.Ok) {
        PromptService::instance().warning(verdict.Message, kRefusal);
        bank_.FocusField(verdict.Focus);
        return;
    }
    // From here on the inputs are gone, passwords included, even when no trade client is found and
    // nothing goes out.
    bank_.ClearInputs();
    TFuturesK3Comm* trade = parts_.Comm.Trade();
    if (!trade)
        return;
    if (request.FunctionNo == 1013)
        trade->SendQueryBankBalance(request);
    else
        trade->SendBankTransfer(request);
}

void TAccountServicesHost::btnCheckFundPassClick() {
    TPasswordEdit* edit = bank_.FCheckFundPassEdit;
    // Surrounding blanks are dropped, so a password of spaces only counts as empty.
    const QString password = edit->value().trimmed();
    if (password.isEmpty()) {
        PromptService::instance().warning(QStringLiteral("请输入资金密码！"), QStringLiteral("错误信息"));
        edit->setFocus();
        return;
    }
    if (!linkUpOrWarn())
        return;
    // Up to this point a return leaves the typed password in the edit, so the user can press the
    // button again once the link is back.
    TFuturesK3Comm* trade = parts_.Comm.Trade();
    if (!trade)
        return;
    // The typed password is not kept once it went out.
    edit->setValue(QString());
    edit->clear();
    // The check waits for its answer off the GUI thread; the answer is applied here, where
    // a success hides the panel and refreshes the page.
    const Session* session = &parts_.Comm.session;
    // The request carries its own copy of this header but only a pointer to the session, which
    // therefore has to outlive the request.
    const TReqHeader input = CheckFundPassInput(session->loginInfo(), password);
    StartWaitedTradeRequest(
        parts_.Comm.Runner(), kCheckFundPassKey, trade, 1056,
        [input, session](TBizPacker& p) { TPreParePack::PackCheckFundPass(p, input, *session); },
        [this](TWaitedTradeAnswer got) {
            // Without an answer the panel stays up with its edit empty, and the user can type the
            // password again.
            if (got.Sent.Status != TSendStatus::Answered)
                return;
            // The client is looked up afresh, as Trade() may return null by the time the answer
            // arrives.
            if (TFuturesK3Comm* t = parts_.Comm.Trade())
                t->ApplyAnswer(1056, got.Answer);
        });
}

bool TAccountServicesHost::BankPageVisible() const {
    return parts_.Window.isVisible() && parts_.Frame.pcTrade->currentWidget() == parts_.Frame.tsBankReq;
}

void TAccountServicesHost::SetCanDrawMoney(const QString& text) {
    bank_.edtCanDrawMoney->setText(text);
}

// Returns the number of banks known now. The lines of a request started by this call arrive later
// through AddBankAccount, so the first call can return 0.
int TAccountServicesHost::QueryBankList() {
    dialogs_->QueryBankList();
    return int(bankLines_.size());
}

void TAccountServicesHost::askTransferBanks() {
    // One request at a time: a second refresh before the answer would ask the banks again.
    if (bankListAsked_)
        return;
    // The flag is set only when the request really went out; after a failed send the next call
    // tries again.
    if (TFuturesK3Comm* trade = parts_.Comm.Trade())
        bankListAsked_ = trade->SendQueryTransferAccounts(parts_.Comm.session.loginInfo()).Status == TSendStatus::Sent;
}

// Releases bankListAsked_ along with the lines, so the list can be asked for again. The
// appointment banks are a separate list and stay.
void TAccountServicesHost::ClearBankCombo() {
    bankListAsked_ = false;
    bankLines_.clear();
    bank_.ClearBanks();
}

// Both lists grow together, which keeps the combo box index equal to the index in bankLines_.
void TAccountServicesHost::AddBankAccount(const QString& line) {
    bankLines_ << line;
    bank_.AddBank(line);
}

void TAccountServicesHost::RequeryFund() {
    parts_.QueryFund();
}

void TAccountServicesHost::QueryTransferRecords() {
    // Asked by the answer of a transfer or a balance query: the money moved, so the
    // withdrawable amount is asked again with the records.
    askTransferRecords();
    parts_.QueryFund();
}

void TAccountServicesHost::askTransferRecords() {
    // The stored position is cleared before the new query, so that a position left by an earlier
    // list is not carried into this one.
    parts_.Comm.session.updateAccountServiceState([](TAccountServiceState& s) { s.TransferPosition.clear(); });
    QueryTransferRecordsPage(QString());
}

void TAccountServicesHost::QueryTransferRecordsPage(const QString& position) {
    if (TFuturesK3Comm* trade = parts_.Comm.Trade())
        trade->SendQueryTransfers(parts_.Comm.session.loginInfo(), position);
}

void TAccountServicesHost::FillBankRequestGrid(TBizUnpacker& unpacker, bool firstPage) {
    if (TRCCommnGrid* grids = parts_.QueryGrid())
        grids->FillBankRequestGrid(*bank_.AdvGridBankReq, unpacker, firstPage);
}

void TAccountServicesHost::SetFundPassPanel(bool show) {
    bank_.SetFundPassPanel(show);
}

// While the fund-password panel is up nothing is queried; the focus goes to its edit instead.
// Otherwise the banks, the funds and the transfer records are asked for in turn.
void TAccountServicesHost::RefreshBankPage() {
    if (bank_.FundPassPanelShown()) {
        bank_.FCheckFundPassEdit->setFocus();
        return;
    }
    QueryBankList();
    parts_.QueryFund();
    askTransferRecords();
}

// ---- appointments and agent groups ----------------------------------------------------------

QObject* TAccountServicesHost::AppointmentDialog() {
    return dialogs_->AppointmentDialog();
}

bool TAccountServicesHost::AppointmentDialogShowing() {
    return dialogs_->AppointmentDialogShowing();
}

void TAccountServicesHost::AddAppointmentDialogBank(int list, const QString& bankNo, const QString& bankAccount,
                                                    const QString& bankName) {
    dialogs_->AddAppointmentDialogBank(list, bankNo, bankAccount, bankName);
}

void TAccountServicesHost::AddAppointmentBank(const QString& line) {
    appointmentBankLines_ << line;
}

void TAccountServicesHost::FillAppointmentGrid(TBizUnpacker& unpacker) {
    dialogs_->FillAppointmentGrid(unpacker);
}

void TAccountServicesHost::OnAgentGroupReply(TBizUnpacker& unpacker, bool failed) {
    dialogs_->OnAgentGroupReply(unpacker, failed);
}

// ---- bill page ------------------------------------------------------------------------------

QString TAccountServicesHost::BillFilePath() const {
    // endBill writes this file, and the print helper and the recent-bill dialog are given the same
    // path, so they work from the last bill written.
    return parts_.AccountFolder() + QLatin1Char('/') + QLatin1String(BillFile::kFileName);
}

void TAccountServicesHost::btnQueriBillReportClick() {
    // The limit is tested before the link, so a click made while the link is down also uses up the
    // interval of 5000 ms. The query after login calls QueryBill directly and is not limited.
    if (!billLimit_.TryAccept()) {
        PromptService::instance().warning(QStringLiteral("您的查询频率太快了，请减慢按键速度！"), kRefusal);
        return;
    }
    if (linkUpOrWarn())
        QueryBill(QStringLiteral("-1"));
}

// Chunks are joined without a separator, so they have to be added in the order of the bill's text.
void TAccountServicesHost::AppendBillText(const QString& chunk) {
    billText_ += chunk;
}

void TAccountServicesHost::QueryBill(const QString& position) {
    // "e" marks the end of the bill: no further page is asked for and the gathered text is shown.
    if (position == QLatin1String("e")) {
        endBill();
        return;
    }
    // "-1" starts a new bill, so text left from an unfinished one is dropped and the frame kept in
    // the session goes back to its start value.
    if (position == QLatin1String("-1")) {
        billText_.clear();
        parts_.Comm.session.updateAccountServiceState([](TAccountServiceState& s) { s.BillFrame = -1; });
    }
    TFuturesK3Comm* trade = parts_.Comm.Trade();
    if (!trade)
        return;
    bool ok = false;
    const qint64 asked = position.trimmed().toLongLong(&ok);
    TQueryReqParam q = parts_.QueryHeader();
    q.BillMonthly = bill_.Monthly() ? 1 : 0;
    q.Date = yyyymmdd(bill_.BillDate());
    q.TotalType = parts_.Comm.session.operatorRecord().MonthBillQueryType;
    // Asks for the frame after the given position: "-1" gives 0 and "3" gives 4. Text that is not
    // a number counts as 0 and gives 1.
    q.BillFrame = std::int32_t((ok ? asked : 0) + 1);
    trade->SendQueryBill(q);
}

void TAccountServicesHost::endBill() {
    bill_.mmoBillReport->clear();
    const QString path = BillFilePath();
    // A bill that cannot be written or read back leaves the memo empty.
    if (BillFile::Write(path, billText_)) {
        // The memo is filled from the file and not from billText_, so it shows the lines as they
        // were stored in GBK.
        if (const auto lines = ReadGbkLines(path))
            bill_.mmoBillReport->setPlainText(lines->join(u'\n'));
    }
    // The file is complete by now, which ShowBillAfterLogin relies on when it passes the path to
    // the dialog.
    billText_.clear();
    ShowBillAfterLogin();
}

void TAccountServicesHost::ShowBillAfterLogin() {
    if (!showBillAfterLogin_ || parts_.Comm.session.operatorRecord().BillConfirmWaived)
        return;
    // Cleared before the dialog opens, so the bill is offered once and another bill ending
    // meanwhile does not open it again.
    showBillAfterLogin_ = false;
    dialogs_->ShowRecentBill(BillFilePath());
}

void TAccountServicesHost::BillConfirmationStep() {
    const TROperator op = parts_.Comm.session.operatorRecord();
    // Asks only if the login flag is "1", confirmation is not waived, and no bill is already
    // waiting to be shown.
    if (!showBillAfterLogin_ && op.TabConfirmFlag == QLatin1String("1") && !op.BillConfirmWaived) {
        showBillAfterLogin_ = true;
        // The bill waiting is the last settled day's, which the login answer names; the
        // notices' answer that also sets the date may still be on its way.
        SetBillDayDate(QDate::fromString(op.LastDate.trimmed(), QStringLiteral("yyyyMMdd")));
        QueryBill(QStringLiteral("-1"));
    }
    // The login steps go on at once in either case; a bill asked for above is shown when its last
    // page has arrived.
    parts_.PostLoginStep();
}

void TAccountServicesHost::btnConfirmBillClick() {
    // An empty memo stands for no bill shown, which is also the state endBill leaves when the file
    // could not be written or read.
    if (bill_.mmoBillReport->document()->isEmpty()) {
        PromptService::instance().warning(QStringLiteral("当前无帐单可确认！"), QStringLiteral("帐单确认"));
        return;
    }
    if (!linkUpOrWarn())
        return;
    // The answer's success or failure reaches the status line through the reply processor.
    dialogs_->SendConfirmBill({});
}

void TAccountServicesHost::btnSaveAsClick() {
    if (bill_.mmoBillReport->document()->isEmpty()) {
        PromptService::instance().error(QStringLiteral("当前无帐单内容！"), QStringLiteral("错误信息"));
        return;
    }
    const QString path = AskSaveFileName(&parts_.Window, BillFile::ProposedName(bill_.Monthly(), bill_.BillDate()),
                                         QStringLiteral("*.txt"));
    // An empty path ends the action without a message. The memo's text is saved, not a copy of the
    // bill file.
    if (!path.isEmpty() && !SaveLinesGbk(path, bill_.mmoBillReport->toPlainText().split(u'\n')))
        PromptService::instance().error(QStringLiteral("帐单保存失败！"), QStringLiteral("错误信息"));
}

void TAccountServicesHost::btnPrintClick() {
    // The printing helper is loaded for this print only.
    TModuleHost::RunHelper(parts_.ProgramFolder, QString::fromLatin1(TModuleHost::kPrintLib), &parts_.Window,
                           BillFilePath());
}

void TAccountServicesHost::SetBillDayDate(const QDate& date) {
    // An invalid date is ignored and the page keeps its own, so BillConfirmationStep can pass on a
    // parsed date unchecked.
    if (date.isValid())
        bill_.dtpBillDayDate->setDate(date);
}

void TAccountServicesHost::OpenCfmmcSite(int mode) {
    const Session& session = parts_.Comm.session;
    const TROperator op = session.operatorRecord();
    TCfmmcOpenRequest request;
    request.Mode = mode;
    request.AutoLogin = op.CfmmcAutoLogin;
    request.Site = QUrl(IniFile(parts_.ProgramFolder + QStringLiteral("/Client.ini")).readString("CFMMC", "URL").trimmed());
    request.Login.CompanyId = op.CfmmcCompanyId;
    request.Login.FundAccount = fieldText(session.loginInfo().FundAccount);
    request.Login.KeyId = op.CfmmcKeyId;
    request.Login.Token = op.CfmmcToken;
    request.MarkerPath = parts_.AccountFolder() + QLatin1Char('/') + QLatin1String(CfmmcDailyMarker::kFileName);
    request.Now = QDateTime::currentDateTime();
    QString error;
    // The leading :: picks the free function; without it the name would mean this method. The
    // function gets two callbacks, one to open an address and one to ask the trade server for a
    // key.
    const TCfmmcOpenResult result = ::OpenCfmmcSite(
        request,
        [this](const QUrl& url) {
            // Pending events, repaints among them, are handled before the opener is called. An
            // unset opener counts as a failure to open.
            QCoreApplication::processEvents();
            return urlOpener_ && urlOpener_(url);
        },
        [this] {
            if (TFuturesK3Comm* trade = parts_.Comm.Trade())
                trade->SendQueryCfmmcKey(parts_.Comm.session.loginInfo());
        },
        &error);
    // Only a failed marker is reported here; the other results leave the status line alone.
    if (result == TCfmmcOpenResult::MarkerFailed)
        parts_.ShowStatus(0, error);
}
