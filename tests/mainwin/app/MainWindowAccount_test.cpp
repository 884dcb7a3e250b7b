// The account services through the real main window against simbroker: a bank transfer
// from the bank page with the fund and bank passwords, the bank request grid, the bill page
// and the bill waiting for confirmation at the end of the login, and the account dialogs
// opened from their menu entries with simbroker's data.

#include "MainWindowRig.h"

#include "AccountDialogsHost.h"
#include "AccountServicesHost.h"
#include "BankPage.h"
#include "BillPage.h"
#include "MainMenus.h"
#include "site/SiteAnswerRows.h"

#include "comm/Session.h"
#include "dialogs/ufrmLogView.h"
#include "dialogs/ufrmPreService.h"
#include "dialogs/ufrmQueryBail.h"
#include "dialogs/ufrmQueryBill.h"
#include "dialogs/ufrmQueryHisdata.h"
#include "dialogs/ufrmSetProxy.h"
#include "foundation/ui/uSelfComponent.h"
#include "platform/grid/TGridModel.h"
#include "support/Screenshot.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTabWidget>

namespace {

using namespace mainwintest;

class MainWindowAccount : public MainWindowRig {
protected:
    // 80001 may trade for an agent group.
    sim::SimConfig config() const override {
        return withRights([](QString& rights) { rights += u'1'; });
    }

    // Logs in and waits for the steps; web addresses are recorded, never opened.
    void loginAndWait() {
        // The site allows appointments, the history and agent groups.
        SiteAnswerRows site = SiteAnswerRows::pointingAt(QStringLiteral("127.0.0.1"), server->tradePort(),
                                                         QStringLiteral("127.0.0.1"), server->pushPort());
        for (int row : {13, 14, 23})
            site.rows[row] = QStringLiteral("1");
        server->site().setAnswer(site);
        makeWindow();
        window->AccountServices().SetUrlOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
        ASSERT_TRUE(login());
        ASSERT_TRUE(waitSteps());
        window->resize(1280, 800);
    }
    void trigger(const char* entry) {
        QAction* action = window->Menus().Action(QString::fromLatin1(entry));
        ASSERT_NE(action, nullptr) << entry;
        ASSERT_TRUE(action->isEnabled()) << entry;
        action->trigger();
    }
    std::size_t requests(int functionNo) const { return server->control().requestsOf(functionNo).size(); }
    QString statusText() const { return window->Frame().pnlReturnMsg->text(); }
    TBankPage& bank() { return *window->Frame().BankPage; }
    TBillPage& bill() { return *window->Frame().BillPage; }
    // Data rows whose first cell holds text.
    static int filledRows(const TGridModel& grid) {
        int n = 0;
        for (int row = 1; row < grid.RowCount(); ++row)
            n += !grid.Cell(0, row).trimmed().isEmpty();
        return n;
    }
    QStringList promptTexts() const {
        QStringList out;
        for (const auto& p : prompts.prompts())
            out << p.text;
        return out;
    }

    QList<QUrl> opened;
};

// The bill waits for confirmation: simbroker's account 80001 with its bill not confirmed.
class MainWindowBill : public MainWindowAccount {
protected:
    sim::SimConfig config() const override {
        sim::SimConfig c = MainWindowAccount::config();
        for (sim::SimAccount& a : c.accounts)
            if (a.fundAccount == kAccount)
                a.billConfirmed = false;
        c.server.billPageLines = 12;
        // The last settled day, which the notices' answer gives the bill page.
        c.server.lastDate = QStringLiteral("20240830");
        return c;
    }
};

TEST_F(MainWindowAccount, BankPageTransfersWithThePasswordsAndShowsTheRecords) {
    ASSERT_NO_FATAL_FAILURE(loginAndWait());
    ASSERT_TRUE(window->Frame().pcTrade->isTabVisible(window->Frame().pcTrade->indexOf(window->Frame().tsBankReq)));
    const std::size_t fundsBefore = requests(1508);
    ASSERT_NO_FATAL_FAILURE(trigger("mnuEntrust6"));
    EXPECT_EQ(window->ActiveTradePage(), TMainFrame::kBankPage);
    EXPECT_TRUE(window->BankPageVisible());
    // The page asks the banks, the funds and the day's transfers.
    ASSERT_TRUE(pumpUntil([&] { return bank().cbbBankID->count() > 0; }, 10000));
    ASSERT_TRUE(pumpUntil([&] { return requests(1012) >= 1 && requests(1508) > fundsBefore; }, 10000));
    EXPECT_EQ(requests(452), 1u);
    ASSERT_TRUE(pumpUntil([&] { return !bank().edtCanDrawMoney->text().isEmpty(); }, 10000));
    EXPECT_TRUE(bank().cbbBankID->itemText(0).startsWith(QStringLiteral("1 ")));

    // Opening the page again asks the records and funds, not the banks.
    window->Frame().pcTrade->setCurrentIndex(0);
    ASSERT_NO_FATAL_FAILURE(trigger("mnuEntrust6"));
    ASSERT_TRUE(pumpUntil([&] { return requests(1012) >= 2; }, 10000));
    EXPECT_EQ(requests(452), 1u);

    // A confirmation that differs by a trailing blank goes nowhere.
    bank().cbbBankBusiFlag->setCurrentIndex(0);
    bank().edtZzBalance->setText(QStringLiteral("1000.50"));
    bank().edtZzConfirmBalance->setText(QStringLiteral("1000.50 "));
    bank().btnBankReq->click();
    EXPECT_EQ(promptTexts().value(promptTexts().size() - 1), QStringLiteral("两次金额输入不一致！"));
    EXPECT_EQ(requests(1011), 0u);

    // Bank to futures with both passwords.
    bank().edtZzBalance->setText(QStringLiteral("1000.50"));
    bank().edtZzConfirmBalance->setText(QStringLiteral("1000.50"));
    bank().edtZzBalance->setFocus();
    bank().edtZzBalanceExit();
    EXPECT_FALSE(bank().edtZzBalancCN->text().isEmpty());
    bank().FFundPassEdit->setValue(QStringLiteral("222222"));
    bank().FBankPassEdit->setValue(QStringLiteral("333333"));
    const std::size_t recordsBefore = requests(1012);
    const std::size_t fundsBeforeTransfer = requests(1508);
    bank().btnBankReq->click();
    ASSERT_TRUE(pumpUntil([&] { return requests(1011) == 1; }, 10000));
    const sim::JournalEntry sent = server->control().requestsOf(1011)[0];
    EXPECT_EQ(sent.field(QStringLiteral("transfer_direction")), QStringLiteral("1"));
    EXPECT_EQ(sent.field(QStringLiteral("occur_balance")).toDouble(), 1000.5);
    EXPECT_EQ(sent.field(QStringLiteral("bank_no")), QStringLiteral("1"));
    // The fields are emptied once the transfer went out; nothing of the passwords stays.
    EXPECT_TRUE(bank().edtZzBalance->text().isEmpty());
    EXPECT_TRUE(bank().FFundPassEdit->value().isEmpty());
    EXPECT_TRUE(bank().FBankPassEdit->value().isEmpty());
    // The accepted answer asks the records and the funds again (the status line moves on to
    // their answers at once), and the transfer stands in the grid.
    ASSERT_TRUE(pumpUntil([&] { return requests(1012) > recordsBefore; }, 10000)) << statusText().toStdString();
    ASSERT_TRUE(pumpUntil([&] { return filledRows(*bank().AdvGridBankReq) >= 1; }, 10000));
    ASSERT_TRUE(pumpUntil([&] { return requests(1508) > fundsBeforeTransfer; }, 10000));
    EXPECT_FALSE(statusText().contains(QStringLiteral("失败"))) << statusText().toStdString();
    bool transferShown = false;
    for (int row = 1; row < bank().AdvGridBankReq->RowCount(); ++row)
        transferShown = transferShown || bank().AdvGridBankReq->CellByName(QStringLiteral("OccurBala"), row).contains(QStringLiteral("1,000.50"));
    EXPECT_TRUE(transferShown) << "the amount of the transfer in the day's records";

    // A wrong fund password: the server refuses and says why.
    bank().cbbBankBusiFlag->setCurrentIndex(1);
    bank().edtZzBalance->setText(QStringLiteral("100"));
    bank().edtZzConfirmBalance->setText(QStringLiteral("100"));
    bank().FFundPassEdit->setValue(QStringLiteral("000001"));
    bank().FBankPassEdit->setValue(QStringLiteral("333333"));
    bank().btnBankReq->click();
    ASSERT_TRUE(pumpUntil([&] { return statusText().contains(QStringLiteral("资金密码错误")); }, 10000))
        << statusText().toStdString();

    // The bank balance takes no amount and goes as its own request.
    bank().cbbBankBusiFlag->setCurrentIndex(2);
    EXPECT_FALSE(bank().edtZzBalance->isEnabled());
    bank().FFundPassEdit->setValue(QStringLiteral("222222"));
    bank().FBankPassEdit->setValue(QStringLiteral("333333"));
    bank().btnBankReq->click();
    ASSERT_TRUE(pumpUntil([&] { return requests(1013) == 1; }, 10000));
    ASSERT_TRUE(pumpUntil([&] { return filledRows(*bank().AdvGridBankReq) >= 2; }, 10000));
    qmtest::SaveScreenshot(*window, "mainwin_bank_page");
}

TEST_F(MainWindowAccount, FundPasswordPanelCoversThePageUntilTheCheckPasses) {
    ASSERT_NO_FATAL_FAILURE(loginAndWait());
    window->SetFundPassPanel(true);
    ASSERT_NO_FATAL_FAILURE(trigger("mnuEntrust6"));
    EXPECT_TRUE(bank().pnlBankReqCheckFundPass->isVisibleTo(&bank()));
    EXPECT_FALSE(bank().FFundPassEdit->isVisibleTo(&bank()));
    bank().btnCheckFundPass->click();
    EXPECT_EQ(promptTexts().value(promptTexts().size() - 1), QStringLiteral("请输入资金密码！"));
    EXPECT_EQ(requests(1056), 0u);

    bank().FCheckFundPassEdit->setValue(QStringLiteral("000009"));
    bank().btnCheckFundPass->click();
    ASSERT_TRUE(pumpUntil([&] { return statusText().contains(QStringLiteral("『资金密码校验』失败")); }, 10000))
        << statusText().toStdString();
    EXPECT_TRUE(bank().FundPassPanelShown());

    bank().FCheckFundPassEdit->setValue(QStringLiteral("222222"));
    bank().btnCheckFundPass->click();
    ASSERT_TRUE(pumpUntil([&] { return !bank().FundPassPanelShown(); }, 10000));
    EXPECT_TRUE(bank().FFundPassEdit->isVisibleTo(&bank()));
    // The page is refreshed once the check passed.
    ASSERT_TRUE(pumpUntil([&] { return requests(452) == 1; }, 10000));
}

TEST_F(MainWindowBill, BillAtTheLastStepIsConfirmedAndTheBillPageQueries) {
    ASSERT_NO_FATAL_FAILURE(loginAndWait());
    // Step 1521 asked the bill and shows it for confirmation.
    ASSERT_TRUE(pumpUntil([&] { return window->AccountServices().Dialogs().RecentBill() != nullptr; }, 15000))
        << requests(1521) << " flag " << window->Comm().session.operatorRecord().TabConfirmFlag.toStdString() << " "
        << window->Comm().session.operatorRecord().BillConfirmWaived << statusText().toStdString() << " frame "
        << window->Comm().session.accountServiceState().BillFrame << " file "
        << QFile::exists(window->AccountServices().BillFilePath()) << appLog().toStdString();
    TfrmQueryBill& recent = *window->AccountServices().Dialogs().RecentBill();
    ASSERT_TRUE(pumpUntil([&] { return recent.isVisible(); }, 5000));
    auto* memo = recent.findChild<QPlainTextEdit*>(QStringLiteral("mmoBillReport"));
    ASSERT_NE(memo, nullptr);
    EXPECT_GT(memo->document()->blockCount(), 12) << "the bill came in more than one page";
    EXPECT_GE(requests(1521), 2u);
    EXPECT_TRUE(QFile::exists(window->AccountServices().BillFilePath()));
    EXPECT_EQ(window->Comm().session.operatorRecord().TabConfirmFlag, QStringLiteral("1"));
    qmtest::SaveScreenshot(recent, "mainwin_recent_bill");

    recent.findChild<QPushButton*>(QStringLiteral("btnConfirm"))->click();
    ASSERT_TRUE(pumpUntil([&] { return requests(1008) == 1 && !recent.isVisible(); }, 10000));
    EXPECT_EQ(window->Comm().session.operatorRecord().TabConfirmFlag, QStringLiteral("0"));

    // The bill page: a query fills the memo; a second one within five seconds is refused.
    ASSERT_NO_FATAL_FAILURE(trigger("mnuEntrust7"));
    EXPECT_EQ(window->ActiveTradePage(), TMainFrame::kBillPage);
    qint64 now = 100000;
    window->AccountServices().SetBillClock([&] { return now; });
    // The bill of the login already stands in the memo; a query replaces it.
    EXPECT_FALSE(bill().mmoBillReport->document()->isEmpty());
    bill().mmoBillReport->clear();
    const std::size_t before = requests(1521);
    bill().btnQueriBillReport->click();
    ASSERT_TRUE(pumpUntil([&] { return !bill().mmoBillReport->document()->isEmpty(); }, 10000));
    EXPECT_GT(requests(1521), before);
    now += 3000;
    bill().btnQueriBillReport->click();
    EXPECT_EQ(promptTexts().value(promptTexts().size() - 1), QStringLiteral("您的查询频率太快了，请减慢按键速度！"));
    now += 3000;
    const std::size_t pagesAsked = requests(1521);
    bill().mmoBillReport->clear();
    bill().btnQueriBillReport->click();
    ASSERT_TRUE(pumpUntil([&] { return requests(1521) > pagesAsked; }, 10000));
    ASSERT_TRUE(pumpUntil([&] { return !bill().mmoBillReport->document()->isEmpty(); }, 10000));
    qmtest::SaveScreenshot(*window, "mainwin_bill_page");

    // Printing hands bill.prn to the printing helper; without it the user is told.
    bill().btnPrint->click();
    EXPECT_EQ(promptTexts().value(promptTexts().size() - 1), QStringLiteral("动态链接库调用失败！"));
    // Without a printer the helper writes the bill beside bill.prn (a machine with one
    // would get a real print, so it is left out there).
    if (QPrinterInfo::defaultPrinter().isNull()) {
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(QM_BIN_DIR "/pl_print.so"), programFolder() + QStringLiteral("/pl_print.so")));
        const qsizetype promptsBefore = prompts.prompts().size();
        bill().btnPrint->click();
        EXPECT_EQ(prompts.prompts().size(), promptsBefore);
        QFile pdf(window->AccountFolder() + QStringLiteral("/bill.pdf"));
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
    }

    // Confirmed already: the server says so and the confirmation stays.
    bill().btnConfirmBill->click();
    ASSERT_TRUE(pumpUntil([&] { return requests(1008) == 2; }, 10000));
    ASSERT_TRUE(pumpUntil([&] { return !window->Comm().Runner().IsBusy(QStringLiteral("bill:1008")); }, 10000));
    EXPECT_EQ(window->Comm().session.operatorRecord().TabConfirmFlag, QStringLiteral("0"));
}

TEST_F(MainWindowAccount, MonitoringCentreButtonOpensItsSiteAndAsksTheKey) {
    ASSERT_NO_FATAL_FAILURE(loginAndWait());
    IniFile(programFolder() + QStringLiteral("/Client.ini"))
        .writeString("CFMMC", "URL", QStringLiteral("https://investorservice.example.test"));
    ASSERT_NO_FATAL_FAILURE(trigger("mnuEntrust7"));
    const std::size_t keys = requests(1532);
    bill().btnQueryCfmmcBill->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("https"));
    EXPECT_EQ(opened[0].host(), QStringLiteral("investorservice.example.test"));
    // Without a key the site's root opens and the key is asked (1532) for next time.
    const TROperator op = window->Comm().session.operatorRecord();
    if (op.CfmmcToken.isEmpty())
        ASSERT_TRUE(pumpUntil([&] { return requests(1532) > keys; }, 10000));
    else
        EXPECT_EQ(opened[0].path(), QStringLiteral("/loginByKey.do"));
}

TEST_F(MainWindowAccount, AccountDialogsOpenFromTheirMenusWithSimbrokersData) {
    ASSERT_NO_FATAL_FAILURE(loginAndWait());
    for (const char* entry : {"mnuEntrust6", "mnuEntrust7", "NShowCodeBailInfo", "mniNHisQuery", "mniNEntrustLog",
                              "mniSetProxy", "mniNPreService"})
        EXPECT_TRUE(window->Menus().Action(QString::fromLatin1(entry))->isEnabled() &&
                    window->Menus().Action(QString::fromLatin1(entry))->isVisible())
            << entry;

    // The margin list: the contract list of the login.
    ASSERT_NO_FATAL_FAILURE(trigger("NShowCodeBailInfo"));
    TfrmQueryBail* bail = window->AccountServices().Dialogs().BailInfo();
    ASSERT_NE(bail, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return bail->isVisible() && filledRows(bail->Grid()) > 5; }, 10000));
    qmtest::SaveScreenshot(*bail, "mainwin_margin_query");
    bail->close();

    // The history: the orders of earlier days.
    dialogs.expect(QStringLiteral("frmQueryHisdata"), [&](QDialog& d) {
        auto& history = static_cast<TfrmQueryHisdata&>(d);
        EXPECT_TRUE(window->HistoryDialogShowing());
        for (QDateEdit* date : history.findChildren<QDateEdit*>())
            if (date->objectName().endsWith(QLatin1String("Start")))
                date->setDate(date->date().addDays(-6));
        const std::size_t asked = requests(1505);
        history.Query(THistoryKind::Orders);
        ASSERT_TRUE(pumpUntil([&] { return requests(1505) > asked; }, 10000));
        ASSERT_TRUE(pumpUntil([&] { return filledRows(history.Grid(THistoryKind::Orders)) > 0; }, 10000))
            << statusText().toStdString();
        qmtest::SaveScreenshot(history, "mainwin_history_query");
    });
    ASSERT_NO_FATAL_FAILURE(trigger("mniNHisQuery"));
    EXPECT_FALSE(window->HistoryDialogShowing());

    // Agent groups: an account without a group creates it at once.
    dialogs.expect(QStringLiteral("frmSetProxy"), [&](QDialog& d) {
        auto& groups = static_cast<TfrmSetProxy&>(d);
        ASSERT_TRUE(pumpUntil([&] { return requests(1063) == 1; }, 10000));
        ASSERT_TRUE(pumpUntil([&] { return groups.GroupNo() != QStringLiteral("0"); }, 10000));
        // The first member is the account itself, then another account the server checks.
        const auto addMember = [](QDialog& add, const QString& account, const QString& password) {
            auto* accountEdit = add.findChild<QLineEdit*>(QStringLiteral("edtFundAccount"));
            if (accountEdit->isEnabled())
                accountEdit->setText(account);
            add.findChild<QLineEdit*>(QStringLiteral("edtPassword"))->setText(password);
            add.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
            EXPECT_TRUE(pumpUntil([&] { return !add.isVisible(); }, 10000));
        };
        dialogs.expect(QStringLiteral("frmAddProxyClient"),
                       [&](QDialog& add) { addMember(add, QString(), kPassword); });
        groups.AddMember();
        ASSERT_TRUE(pumpUntil([&] { return groups.OwnMember() == kAccount; }, 10000));
        dialogs.expect(QStringLiteral("frmAddProxyClient"),
                       [&](QDialog& add) { addMember(add, QStringLiteral("80003"), QStringLiteral("000000")); });
        groups.AddMember();
        ASSERT_TRUE(pumpUntil([&] { return groups.Members() == QStringList{QStringLiteral("80003")}; }, 10000));
        EXPECT_EQ(requests(1064), 2u);
        qmtest::SaveScreenshot(groups, "mainwin_agent_groups");
    });
    ASSERT_NO_FATAL_FAILURE(trigger("mniSetProxy"));
    EXPECT_GE(requests(1017), 1u);

    // Appointments: the query of the dialog reaches simbroker with the login's head.
    dialogs.expect(QStringLiteral("frmPreService"), [&](QDialog& d) {
        auto& appointments = static_cast<TfrmPreService&>(d);
        EXPECT_TRUE(window->AppointmentDialogShowing());
        appointments.QueryAppointments();
        ASSERT_TRUE(pumpUntil([&] { return requests(1525) == 1; }, 10000));
        EXPECT_EQ(server->control().requestsOf(1525)[0].field(QStringLiteral("fund_account")), kAccount);
        auto* type = appointments.findChild<QComboBox*>(QStringLiteral("cbbFundPretype"));
        ASSERT_NE(type, nullptr);
        type->setCurrentIndex(1);
        emit type->activated(1);
        // The transfer banks come from the bank list (452) of the window.
        ASSERT_TRUE(pumpUntil([&] { return !appointments.Banks(TfrmPreService::TransferBanks).isEmpty(); }, 10000));
        // A booking goes with the window's head and comes back in the list.
        appointments.findChild<QLineEdit*>(QStringLiteral("edtBaspeakFundBalance"))->setText(QStringLiteral("5000"));
        appointments.BookAppointment();
        ASSERT_TRUE(pumpUntil([&] { return requests(1051) == 1; }, 10000));
        ASSERT_TRUE(pumpUntil([&] { return filledRows(appointments.AppointmentGrid()) >= 1; }, 10000))
            << promptTexts().join(u'|').toStdString() << statusText().toStdString();
        qmtest::SaveScreenshot(appointments, "mainwin_appointments");
    });
    ASSERT_NO_FATAL_FAILURE(trigger("mniNPreService"));
    EXPECT_EQ(window->AppointmentDialog(), nullptr);

    // The order log: the day's order hints, read back unscrambled.
    window->ShowHintMsg(0, QStringLiteral("委托成功：买入开仓 SR409 1手"));
    ASSERT_TRUE(pumpUntil(
        [&] {
            QFile log(window->AccountFolder() + QStringLiteral("/Log/MyEntrust") +
                      QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log"));
            return log.exists() && log.size() > 0;
        },
        10000));
    ASSERT_NO_FATAL_FAILURE(trigger("mniNEntrustLog"));
    TfrmLogView* orderLog = window->AccountServices().Dialogs().OrderLog();
    ASSERT_NE(orderLog, nullptr);
    auto* memo = orderLog->findChild<QPlainTextEdit*>(QStringLiteral("mmoLog"));
    ASSERT_TRUE(pumpUntil([&] { return memo->toPlainText().contains(QStringLiteral("SR409")); }, 5000))
        << memo->toPlainText().toStdString();
    qmtest::SaveScreenshot(*orderLog, "mainwin_order_log");
}

// A site that allows none of the optional account entries.
class MainWindowAccountMenus : public MainWindowRig {};

TEST_F(MainWindowAccountMenus, EntriesTheSiteDoesNotAllowStayHiddenAndAgentGroupsNeedTheLink) {
    SiteAnswerRows site = SiteAnswerRows::pointingAt(QStringLiteral("127.0.0.1"), server->tradePort(),
                                                     QStringLiteral("127.0.0.1"), server->pushPort());
    for (int row : {13, 14, 23})
        site.rows[row] = QStringLiteral("0");
    server->site().setAnswer(site);
    ASSERT_TRUE(login());
    ASSERT_TRUE(waitSteps());
    for (const char* entry : {"mniNPreService", "mniNHisQuery", "mniSetProxy"})
        EXPECT_FALSE(window->Menus().Action(QString::fromLatin1(entry))->isVisible()) << entry;
    // A hidden appointment entry opens nothing, even through its shortcut.
    window->Menus().Action(QStringLiteral("mniNPreService"))->trigger();
    EXPECT_FALSE(dialogs.ran().contains(QStringLiteral("frmPreService")));

    // The agent groups need the trade link; without it the user is told so.
    window->LinkStateChanged(TLinkKind::Trade, false);
    window->Menus().Action(QStringLiteral("mniSetProxy"))->trigger();
    EXPECT_FALSE(dialogs.ran().contains(QStringLiteral("frmSetProxy")));
    ASSERT_FALSE(prompts.prompts().isEmpty());
    EXPECT_EQ(prompts.prompts().last().text, QStringLiteral("交易服务器断开连接，请稍候重试！"));
    EXPECT_EQ(server->control().requestsOf(1017).size(), 0u);
}

} // namespace
