// The sample plug-in of samples/plugin, built from the public interface folder alone, loaded
// by the client's real condition-plug-in host: first beside a recording main window, then
// wired into the client's bus clients against an embedded simbroker, where it must receive
// the contract list, a quote of the market and the return of an order.

#include "PluginsSimbrokerRig.h"

#include "platform/Gbk.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

namespace {

const QString kSampleFolder = QStringLiteral(QM_SAMPLE_PLUGIN_DIR);

// The sample's form in the condition tab, and what it shows.
struct SampleForm {
    QWidget* form = nullptr;

    explicit SampleForm(QWidget* panel)
        : form(panel ? panel->findChild<QWidget*>("frmPriceAlert") : nullptr) {}
    template <class W> W* child(const char* name) const { return form->findChild<W*>(name); }
    QString label(const char* name) const { return child<QLabel>(name)->text(); }
    // The quote row of a contract: code, last, bid, ask; empty when there is none.
    QStringList quoteRow(const QString& code) const {
        auto* table = child<QTableWidget>("tblQuotes");
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->item(r, 0)->text() == code)
                return {table->item(r, 0)->text(), table->item(r, 1)->text(), table->item(r, 2)->text(),
                        table->item(r, 3)->text()};
        return {};
    }
    QStringList items(const char* name) const {
        QStringList out;
        auto* list = child<QListWidget>(name);
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // Types an alert into the form and presses its button.
    void addAlert(const QString& code, bool above, const QString& price) const {
        child<QLineEdit>("edtAlertCode")->setText(code);
        child<QComboBox>("cbbAlertDirection")->setCurrentIndex(above ? 0 : 1);
        child<QLineEdit>("edtAlertPrice")->setText(price);
        child<QPushButton>("btnAddAlert")->click();
    }
};

THqRecord quoteOf(const char* code, double last, double bid, double ask) {
    THqRecord q;
    std::memset(&q, 0, sizeof q);
    gbk::toField(q.Code, sizeof q.Code, QString::fromLatin1(code));
    q.CurrentPrice = last;
    q.BuyPrice1 = bid;
    q.SellPrice1 = ask;
    return q;
}

template <class Record> QByteArray bytesOf(const Record& r) {
    return QByteArray(reinterpret_cast<const char*>(&r), sizeof r);
}

} // namespace

// ---- beside a recording main window ----------------------------------------------------------

class SamplePluginTest : public ConditionPluginsTest {
protected:
    void startSample() {
        ASSERT_TRUE(
            QFile::copy(QDir(kSampleFolder).filePath("pl_trigger.so"), folder.filePath("pl_trigger.so")));
        host.op.RightCondition = true;
        host.contracts = {"F1,SR409,白糖,10,1,1,1000,8%,1,0", "F3,cu2412,铜,5,10,1,500,10%,1,0"};
        gbk::toField(host.login.FundAccount, sizeof host.login.FundAccount, QStringLiteral("10086"));
        plugins().StartConditionPlugin();
        ASSERT_TRUE(plugins().Trigger().Active());
    }
    SampleForm form() { return SampleForm(host.panels[TConditionPage::Condition]); }
};

TEST_F(SamplePluginTest, StartsAsAConditionPluginAndShowsWhatTheStartHandedIt) {
    ASSERT_NO_FATAL_FAILURE(startSample());
    ASSERT_NE(form().form, nullptr);
    EXPECT_EQ(form().label("lblAccount"), QStringLiteral("账户 10086"));
    EXPECT_EQ(form().label("lblContracts"), QStringLiteral("合约 2 个"));
    // The list goes by address: a contract added later shows with the next quote.
    host.contracts << "F2,m2501,豆粕,10,1,1,1000,7%,1,0";
    plugins().ForwardToConditionPlugin(cond::kDataQuote, bytesOf(quoteOf("cu2412", 75210, 75200, 75220)));
    EXPECT_EQ(form().label("lblContracts"), QStringLiteral("合约 3 个"));
    // Prices in the contract's decimals (cu2412: 0).
    EXPECT_EQ(form().quoteRow("cu2412"), QStringList({"cu2412", "75210", "75200", "75220"}));
}

TEST_F(SamplePluginTest, ReturnsOfOrdersAndDealsAreListed) {
    ASSERT_NO_FATAL_FAILURE(startSample());
    TEntrustReturn order;
    std::memset(&order, 0, sizeof order);
    order.EntrustNo = 31;
    order.EntrustStatus = '2';
    order.EntrustAmount = 3;
    order.BusinessAmount = 1;
    plugins().ForwardToConditionPlugin(cond::kDataEntrustReturn, bytesOf(order));
    TBusinessReturn deal;
    std::memset(&deal, 0, sizeof deal);
    gbk::toField(deal.ContractCode, sizeof deal.ContractCode, QStringLiteral("SR409"));
    gbk::toField(deal.EntrustBsName, sizeof deal.EntrustBsName, QStringLiteral("买入"));
    deal.BusinessAmount = 1;
    deal.BusinessPrice = 6360;
    plugins().ForwardToConditionPlugin(cond::kDataBusinessReturn, bytesOf(deal));
    EXPECT_EQ(form().items("lstReturns"),
              QStringList({QStringLiteral("委托 31 状态 2 委托 3 手 成交 1 手 撤单 0 手"),
                           QStringLiteral("成交 SR409 买入 1 手 @ 6360")}));
}

TEST_F(SamplePluginTest, AnAlertFiresOnceWhenTheLastPriceReachesItsPriceExactly) {
    ASSERT_NO_FATAL_FAILURE(startSample());
    form().addAlert("SR409", true, "6360.5");
    // The alert's contract is subscribed through the host.
    EXPECT_TRUE(host.calls.contains("subscribe(SR409)")) << host.calls.join(" | ").toStdString();
    EXPECT_EQ(form().items("lstAlerts"), QStringList({QStringLiteral("SR409 涨到 6360.5")}));
    host.calls.clear();
    struct Step {
        double last;
        bool fires;
    };
    // A hair below is not reached, the exact price is, and a fired alert is gone.
    const Step steps[] = {{6360.4, false}, {6360.5, true}, {6400, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.last);
        host.calls.clear();
        plugins().ForwardToConditionPlugin(cond::kDataQuote, bytesOf(quoteOf("SR409", s.last, 0, 0)));
        const bool hinted = std::any_of(host.calls.begin(), host.calls.end(), [](const QString& c) {
            return c.startsWith("hint(0,价格提醒：SR409");
        });
        EXPECT_EQ(hinted, s.fires) << host.calls.join(" | ").toStdString();
        EXPECT_EQ(host.calls.contains("select(SR409)"), s.fires);
    }
    EXPECT_TRUE(form().items("lstAlerts").isEmpty());
}

TEST_F(SamplePluginTest, ABadAlertEntryIsRefusedWithAReason) {
    ASSERT_NO_FATAL_FAILURE(startSample());
    struct Case {
        const char* code;
        const char* price;
        const char* reason;
    };
    const Case cases[] = {{"", "6360", "请输入合约"},
                          {"SR409", "abc", "价格格式不对"},
                          {"SR409", "-1", "价格格式不对"},
                          {"SR409", "6360.12345", "价格格式不对"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        form().addAlert(QString::fromUtf8(c.code), false, QString::fromUtf8(c.price));
        EXPECT_EQ(form().label("lblAlertError"), QString::fromUtf8(c.reason));
        EXPECT_TRUE(form().items("lstAlerts").isEmpty());
    }
    EXPECT_FALSE(host.calls.join(" ").contains("subscribe"));
}

// ---- against simbroker ---------------------------------------------------------------------

class SamplePluginAgainstSimbroker : public PluginsAgainstSimbroker {
protected:
    SamplePluginAgainstSimbroker() : PluginsAgainstSimbroker(kSampleFolder) {}
};

TEST_F(SamplePluginAgainstSimbroker, GetsTheContractListAQuoteAndTheReturnOfAnOrder) {
    host.op.RightCondition = true;
    plugins.StartConditionPlugin();
    ASSERT_TRUE(plugins.Trigger().Active());
    const SampleForm form(host.panels[TConditionPage::Condition]);
    ASSERT_NE(form.form, nullptr);
    EXPECT_EQ(form.label("lblAccount"), QStringLiteral("账户 ") + kAccount);
    EXPECT_EQ(form.label("lblContracts"), QStringLiteral("合约 %1 个").arg(host.contracts.size()));
    ASSERT_NO_FATAL_FAILURE(subscribeAccount(17));

    // An alert on SR409 that any price reaches: the plug-in asks the host to subscribe.
    form.addAlert("SR409", false, "999999");
    EXPECT_TRUE(host.calls.contains("subscribe(SR409)"));
    ASSERT_TRUE(push->SendSubscribeQuote(QStringLiteral("SR409"), 16).Ok());
    ASSERT_TRUE(pumpUntil([&] {
        if (!form.quoteRow("SR409").isEmpty())
            return true;
        now_ += 500;
        server->tickMarket();
        return false;
    }));
    EXPECT_FALSE(form.quoteRow("SR409").at(1).isEmpty());
    EXPECT_TRUE(std::any_of(host.calls.begin(), host.calls.end(),
                            [](const QString& c) { return c.startsWith("hint(0,价格提醒：SR409"); }));
    EXPECT_TRUE(host.calls.contains("select(SR409)"));

    // An order of the account: its returns are pushed and reach the plug-in.
    auto packer = orderPacker();
    QByteArray whole;
    ASSERT_TRUE(bus.SendPackerSync(*packer, 1004, whole));
    ASSERT_TRUE(pumpUntil(
        [&] {
            const QStringList returns = form.items("lstReturns");
            return std::any_of(returns.begin(), returns.end(),
                               [](const QString& r) { return r.startsWith("委托 "); });
        },
        kDeadlineMs));
}
