/*
 * Drives a real TEntryPanel by focus changes and keystrokes and lets tests read what it told its
 * host and what reached simbroker. SetUp logs in, loads contracts and trading codes, then builds
 * the host and on it the panel. Answers reach the panel through the receivers, which hold
 * whichever context was registered last, so a panel must be taken out of that context before it is
 * destroyed. Teardown runs the other way round: panel, host, then the client underneath.
 */
#pragma once
// The order-entry panel as the main window hosts it, against an embedded simbroker: the
// client's bus, threads and reply processor of ClientAgainstSimbroker, the panel receiving
// the contract and price checks, a host that records the status line and the order log.

#include "ClientAgainstSimbroker.h"

#include "comm/WaitedRequest.h"
#include "comm/uRecvOrders.h"
#include "mainwin/EntryPanel.h"
#include "mainwin/UserPreferences.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <map>
#include <set>

// Answers the panel from public members that a test may set, and records its calls in others that
// a test may read. It owns neither the session nor the routing, so both must outlive it.
class RecordingEntryHost : public IEntryPanelHost {
public:
    RecordingEntryHost(Session& session, GuiDispatcher& dispatcher, TCommRouting& routing)
        : session_(session), runner_(dispatcher), routing_(routing) {}

    Session& EntrySession() override { return session_; }
    TFuturesK3Comm* TradeComm() override { return trade; }
    bool IsTradeLinkUp() const override { return routing_.Links.IsLinkUp(0); }
    WaitedRequest& Runner() override { return runner_; }
    const TUserPreferences& Preferences() const override { return prefs; }
    // Only the last value written for a key is kept.
    void WriteParamInteger(const QString& key, int value) override { written[key] = value; }
    // Kind and text are joined as "kind:text"; lastError relies on this form.
    void ShowReturnMsg(int kind, const QString& text) override { status << QStringLiteral("%1:%2").arg(kind).arg(text); }
    void WriteLog(int kind, const QString& text) override {
        // Other kinds are dropped, so orderLog holds kind 1 alone.
        if (kind == 1)
            orderLog << text;
    }
    bool ReverseOpenRunning() const override { return false; }
    bool OrderPageShowing() const override { return orderPage; }
    void ShowOrderPage() override { orderPage = true; }
    void SelectPriceRow(const QString& code) override { selectedRows << code; }
    std::optional<TPriceRowCells> PriceRow(const QString& code) const override {
        // The keys are walked one by one because the match ignores case, which a map lookup would
        // not do.
        for (const auto& [key, row] : priceRows)
            if (key.compare(code, Qt::CaseInsensitive) == 0)
                return row;
        return std::nullopt;
    }
    void SubscribeQuote(const QString& code) override { subscribed.insert(code); }
    bool IsQuoteSubscribed(const QString& code) const override { return subscribed.count(code) > 0; }
    QStringList PriceLinkLines() const override { return priceLinks; }
    void PanelContractChecked(const TContractCheckAnswer& a) override { checked << a.ContractCode; }
    bool CodeCompletionLoaded() const override { return completion; }
    void HandKeyToCodeCompletion(int key) override { completionKeys << key; }
    void HandTextToCodeCompletion(const QString& text) override { completionTexts << text; }
    // Without another order window a default state is returned, so the panel acts as if it were
    // the only one.
    TOrderWindowsState OtherOrderWindowsState() const override { return other ? other->OrderWindowsState() : TOrderWindowsState{}; }
    IOrderPanelSink* OtherOrderWindows() override { return other; }

    // The last error of the status line, without its kind.
    QString lastError() const {
        // Searched from the newest entry back. "0:text" gives "text", while an entry of kind 10
        // starts with "10:" and does not match.
        for (auto it = status.crbegin(); it != status.crend(); ++it)
            if (it->startsWith(QLatin1String("0:")))
                return it->mid(2);
        return {};
    }

    // Set by the rig after construction and not owned here; null until then.
    TFuturesK3Comm* trade = nullptr;
    IOrderPanelSink* other = nullptr; // the compact window's answers, while it exists
    TUserPreferences prefs;
    QStringList status, orderLog, selectedRows, checked, priceLinks;
    std::map<QString, int> written;
    std::map<QString, TPriceRowCells> priceRows;
    std::set<QString> subscribed;
    bool orderPage = false;
    bool completion = false;
    QList<int> completionKeys;
    QStringList completionTexts;

private:
    Session& session_;
    WaitedRequest runner_;
    TCommRouting& routing_;
};

class EntryPanelRig : public ClientAgainstSimbroker {
protected:
    void SetUp() override {
        ClientAgainstSimbroker::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(loginAndSubscribe(kAccount, kPassword));
        // The contract list and the trading codes, as the post-login steps load them.
        ASSERT_TRUE(trade->SendQueryBailInfo(query()).Ok());
        // Sending only starts the query. The lines arrive while events are pumped, so wait until
        // the list is filled.
        ASSERT_TRUE(pumpUntil([&] { return session.contractLines().size() >= 35; }));
        ASSERT_TRUE(trade->SendQueryTradeCode(session.loginInfo()).Ok());
        ASSERT_TRUE(pumpUntil([&] { return session.tradeCodes().size() >= 4; }));
        host = std::make_unique<RecordingEntryHost>(session, dispatcher, routing);
        host->trade = trade.get();
        // Set before makePanel, so that the panel is built with this preference already in place.
        host->prefs.FlashEntrustPrice = 0;
        makePanel();
    }
    void TearDown() override {
        // The panel works on the host, so it has to go first.
        closePanel();
        host.reset(); // joins a waited request before the bus client goes
        ClientAgainstSimbroker::TearDown();
    }

    // The answers go back to the window's recorder before the panel goes.
    void closePanel() {
        // Registers the plain context again; otherwise the receivers would keep a pointer to the
        // panel destroyed below.
        TRecvContracts::Register(replies, ctx);
        TRecvOrders::Register(replies, ctx);
        panel.reset();
    }
    // A new panel on the host's preferences, receiving the order-window answers.
    void makePanel() {
        // Also correct for the first panel, since resetting an empty pointer does nothing.
        closePanel();
        panel = std::make_unique<TEntryPanel>(*host);
        // A copy, so ctx itself never names a panel and closePanel can go back to it.
        TTradeAnswerContext c = ctx;
        c.panel = panel.get();
        TRecvContracts::Register(replies, c);
        TRecvOrders::Register(replies, c);
        panel->show();
        panel->activateWindow();
        // Focus changes and typed keys need an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    }

    template <class W> W* child(const char* name) {
        W* w = panel->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // These accessors look the widget up by object name on each call, so they stay valid after
    // makePanel has replaced the panel.
    QComboBox* codeBox() { return child<QComboBox>("cbbEntrustCode"); }
    QComboBox* tradeCodeBox() { return child<QComboBox>("cbbFutuAccount"); }
    QComboBox* sideBox() { return child<QComboBox>("cbbEntrustBS"); }
    QComboBox* kpBox() { return child<QComboBox>("cbbEntrustKP"); }
    QLineEdit* priceEdit() { return child<QLineEdit>("edtEntrustPrice"); }
    QLineEdit* amountEdit() { return child<QLineEdit>("edtEntrustAmount"); }

    // Types a contract into the code box and leaves it, as a user does; waits for its check.
    void typeContract(const QString& code, bool withTradeCode = true) {
        codeBox()->setFocus();
        // Selecting the old text makes the typed code replace it.
        codeBox()->lineEdit()->selectAll();
        QTest::keyClicks(codeBox()->lineEdit(), code);
        // Counted just before the focus leaves the box, so the wait below ends only with an answer
        // that arrives after this point.
        const int checks = host->checked.size();
        sideBox()->setFocus();
        // Pass withTradeCode as false for a contract that gets no trading code, or this wait would
        // run out.
        ASSERT_TRUE(pumpUntil([&] { return host->checked.size() > checks && (!withTradeCode || !tradeCodeBox()->currentText().isEmpty()); }))
            << host->status.join(u'\n').toStdString() << " checks sent "
            << server->control().requestsOf(1002).size() << " code " << codeBox()->currentText().toStdString();
        QApplication::processEvents();
    }
    // Fills the rest of an order as typed.
    void typeOrder(int side, int kp, const QString& price, const QString& amount) {
        // Both arguments are positions in the combo boxes, not the codes sent with the order.
        sideBox()->setCurrentIndex(side);
        kpBox()->setCurrentIndex(kp);
        priceEdit()->setFocus();
        priceEdit()->selectAll();
        QTest::keyClicks(priceEdit(), price);
        amountEdit()->setFocus();
        amountEdit()->clear();
        QTest::keyClicks(amountEdit(), amount);
    }
    std::size_t orders() const { return server->control().requestsOf(1004).size(); }
    // Needs at least one order request in the journal; check orders() first.
    sim::JournalEntry lastOrder() const { return server->control().requestsOf(1004).back(); }

    QString kAccount = QStringLiteral("80001");
    QString kPassword = QStringLiteral("111111");
    // Declared before the panel, so even without TearDown the panel would be destroyed first.
    std::unique_ptr<RecordingEntryHost> host;
    std::unique_ptr<TEntryPanel> panel;
};
