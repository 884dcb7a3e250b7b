// The parked-order page against an embedded simbroker: orders parked while the trade link is
// down, sent later through the real bus client; only what was sent leaves the list.

#include "ClientAgainstSimbroker.h"
#include "PreEntrustHostOnBus.h"

#include "TGridView.h"
#include "foundation/uPreEntrust.h"
#include "mainwin/uPreEntrustPage.h"
#include "mainwin/uRCCommnGrid.h"
#include "platform/grid/TGridModel.h"
#include "support/Screenshot.h"

#include <QFile>
#include <QFileInfo>

namespace {

class ParkedOrders : public ClientAgainstSimbroker {
protected:
    void SetUp() override {
        ClientAgainstSimbroker::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(loginAndSubscribe(kAccount, kPassword));
        ASSERT_TRUE(TRCCommnGrid::SetUpGrid(grid));
        page.Reload();
    }

    const QString kAccount = QStringLiteral("80001");
    const QString kPassword = QStringLiteral("111111");

    void park(const char* code, const char* bs, const char* kp, const char* price, const char* amount) {
        host.setPanelOrder(QString::fromLatin1(code), QString::fromLatin1(bs), QString::fromLatin1(kp),
                           QString::fromLatin1(price), QString::fromLatin1(amount));
        ASSERT_TRUE(page.btnPreEntrustClick());
    }
    // Ids of the listed orders, top to bottom (newest first).
    QStringList listedIds() const {
        QStringList ids;
        for (int row = 1; row < grid.RowCount(); ++row)
            if (!grid.CellByName(QStringLiteral("ContractCode"), row).isEmpty())
                ids << grid.CellByName(QStringLiteral("PreEntrustNo"), row);
        return ids;
    }
    int rowOf(const QString& id) const {
        for (int row = 1; row < grid.RowCount(); ++row)
            if (grid.CellByName(QStringLiteral("PreEntrustNo"), row) == id)
                return row;
        return -1;
    }
    void tick(const QString& id) {
        grid.SetCheckState(grid.ColumnByName(QStringLiteral("Selected")), rowOf(id), true);
    }
    QStringList sentCodes(std::size_t from) const {
        QStringList codes;
        const auto orders = server->control().requestsOf(1004);
        for (std::size_t i = from; i < orders.size(); ++i)
            codes << orders[i].field(QStringLiteral("contract_code"));
        return codes;
    }
    void dropTradeLink() {
        routing.TradeLinkState = 1;
        server->dropConnections(sim::Channel::Trade);
        ASSERT_TRUE(pumpUntil([&] { return !routing.Links.IsLinkUp(0); }));
    }
    void restoreTradeLink() {
        trade->CreateTradeConnection();
        ASSERT_EQ(trade->ConnectTrade(), 0);
        ASSERT_TRUE(pumpUntil([&] { return routing.Links.IsLinkUp(0); }));
        ASSERT_EQ(login(kAccount, kPassword).Status, TSendStatus::Answered);
    }

    ScriptedPromptService prompts;
    TGridModel grid{QStringLiteral("AdvGridPreEntrust")};
    PreEntrustHostOnBus host{trade, session, routing};
    TPreEntrustPage page{host, grid, accountFolder.path(), {}, [] { return QTime(8, 55, 1); }};
};

TEST_F(ParkedOrders, ParkedWithTheLinkDownAndOnlyTheTickedOnesSentOnceItIsBack) {
    ASSERT_NO_FATAL_FAILURE(dropTradeLink());
    park("SR409", "1", "1", "5640", "1");
    park("m2409", "2", "1", "3498", "2");
    park("SR409", "2", "2", "5650", "1");
    EXPECT_EQ(listedIds(), QStringList({"3", "2", "1"}));
    EXPECT_EQ(host.pageShown, 3);
    EXPECT_EQ(grid.CellByName("EntrustTime", 1), "08:55:01");
    EXPECT_EQ(grid.CellByName("EntrustKP", rowOf("3")).trimmed(), "平仓");
    {
        TGridView view(&grid);
        view.setObjectName(QStringLiteral("AdvGridPreEntrust"));
        view.resize(760, 160);
        qmtest::SaveScreenshot(view, QStringLiteral("parked-page"));
    }

    // Sending needs the link: refused, nothing goes out, nothing leaves the list.
    const std::size_t before = server->control().requestsOf(1004).size();
    tick("1");
    tick("3");
    page.btnSendPreEntrustClick();
    ASSERT_EQ(prompts.prompts().size(), 1);
    EXPECT_EQ(prompts.prompts()[0].text, "交易服务器断开连接，请稍候重试！");
    EXPECT_EQ(prompts.prompts()[0].caption, "操作提示");
    EXPECT_EQ(listedIds(), QStringList({"3", "2", "1"}));

    ASSERT_NO_FATAL_FAILURE(restoreTradeLink());
    page.Reload(); // the ticks of a reload are gone: tick again
    tick("1");
    tick("3");
    prompts.answer(true);
    prompts.answer(true);
    page.btnSendPreEntrustClick();
    ASSERT_TRUE(waitJournal(1004, before + 2));
    pumpUntil([] { return false; }, 300); // nothing more may follow
    EXPECT_EQ(sentCodes(before), QStringList({"SR409", "SR409"}));
    const auto orders = server->control().requestsOf(1004);
    // Last row first: the open of id 1, then the close of id 3.
    EXPECT_EQ(orders[before].field("futures_direction"), "1");
    EXPECT_EQ(orders[before + 1].field("futures_direction"), "2");
    EXPECT_EQ(listedIds(), QStringList({"2"}));
    EXPECT_EQ(host.sendButton, std::vector<bool>({false, true}));
    EXPECT_TRUE(host.hintMsgs.isEmpty()) << host.hintMsgs.join('\n').toStdString();

    // The third is still parked and still sendable.
    tick("2");
    prompts.answer(true);
    page.btnSendPreEntrustClick();
    ASSERT_TRUE(waitJournal(1004, before + 3));
    EXPECT_EQ(sentCodes(before + 2), QStringList({"m2409"}));
    EXPECT_TRUE(listedIds().isEmpty());

}

// A parked order whose confirmation is declined, whose send fails, or that was sent only in
// part stays in the list with its status unchanged, and the hint line says why.
TEST_F(ParkedOrders, DeclinedOrPartlySentOrdersStayParkedWithTheReason) {
    park("SR409", "1", "1", "5640", "1");
    park("m2409", "2", "1", "3498", "1");
    park("SR409", "1", "1", "5641", "1");
    park("cu2409", "2", "6", "78000", "2"); // a combined close: split by the window
    host.splitFailsAfterFirstPart = true;
    page.chkSelectAllClick(true);
    const std::size_t before = server->control().requestsOf(1004).size();
    // Last row first: id 1 yes, id 2 declined, id 3 yes; id 4 goes to the split.
    prompts.answer(true);
    prompts.answer(false);
    prompts.answer(true);
    page.btnSendPreEntrustClick();
    ASSERT_TRUE(waitJournal(1004, before + 3));
    EXPECT_EQ(sentCodes(before), QStringList({"SR409", "SR409", "cu2409"}));
    ASSERT_EQ(host.splitOrders.size(), 1u);
    EXPECT_EQ(fieldText(host.splitOrders[0].Amount), "2");
    const std::int32_t kind = host.splitOrders[0].EntrustKind; // a packed field: read by value
    EXPECT_EQ(kind, 1);

    EXPECT_EQ(listedIds(), QStringList({"4", "2"}));
    ASSERT_EQ(host.hintMsgs.size(), 2) << host.hintMsgs.join('\n').toStdString();
    EXPECT_TRUE(host.hintMsgs[0].startsWith("-1,预埋单未发送：2 m2409")) << host.hintMsgs[0].toStdString();
    EXPECT_TRUE(host.hintMsgs[0].endsWith("用户取消下单"));
    EXPECT_TRUE(host.hintMsgs[1].startsWith("-1,预埋单未发送：4 cu2409")) << host.hintMsgs[1].toStdString();
    EXPECT_TRUE(host.hintMsgs[1].endsWith("平仓委托未发送"));
    EXPECT_FALSE(page.SelectAllChecked());
    EXPECT_EQ(host.selectAllBox.back(), false);
}

// The split of a combined close answers later: the orders after it wait for its answer, its
// status changes only once every part went out, and a second send meanwhile is refused.
TEST_F(ParkedOrders, OrdersAfterAWaitingSplitGoOnlyOnceItAnsweredAndASecondSendIsRefused) {
    park("cu2409", "2", "6", "78000", "2");
    park("SR409", "1", "1", "5640", "1");
    host.holdSplit = true;
    page.chkSelectAllClick(true);
    const std::size_t before = server->control().requestsOf(1004).size();
    // Last row first: the split of id 1, then id 2.
    prompts.answer(true);
    page.btnSendPreEntrustClick();
    ASSERT_EQ(host.splitOrders.size(), 1u);
    EXPECT_TRUE(page.IsSending());
    EXPECT_EQ(host.sendButton, std::vector<bool>({false}));
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(server->control().requestsOf(1004).size(), before) << "nothing after the split goes before it";

    page.btnSendPreEntrustClick();
    EXPECT_EQ(host.splitOrders.size(), 1u) << "a second send while the first runs";

    host.finishSplit();
    ASSERT_TRUE(waitJournal(1004, before + 3)); // two parts of the split, then id 1
    EXPECT_EQ(sentCodes(before), QStringList({"cu2409", "cu2409", "SR409"}));
    EXPECT_FALSE(page.IsSending());
    EXPECT_EQ(host.sendButton, std::vector<bool>({false, true}));
    EXPECT_TRUE(listedIds().isEmpty());
}

TEST_F(ParkedOrders, UnconfirmedBillRefusesEvenAParkedClose) {
    park("SR409", "2", "2", "5640", "1");
    page.chkSelectAllClick(true);
    host.billWaiting = true;
    const std::size_t before = server->control().requestsOf(1004).size();
    page.btnSendPreEntrustClick();
    EXPECT_EQ(host.returnMsgs, QStringList({"0,帐单尚未确认！"}));
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(server->control().requestsOf(1004).size(), before);
    EXPECT_EQ(listedIds(), QStringList({"1"}));
    EXPECT_EQ(host.sendButton, std::vector<bool>({false, true}));
}

TEST_F(ParkedOrders, DeleteAsksAndMarksOnlyTheTickedOrders) {
    park("SR409", "1", "1", "5640", "1");
    park("m2409", "2", "1", "3498", "1");
    tick("1");
    page.btnDeletePreEntrustClick(); // answered No
    EXPECT_EQ(prompts.prompts().back().text, "即将删除所选的预埋记录，确实要继续吗？");
    EXPECT_EQ(prompts.prompts().back().caption, "删除确认");
    EXPECT_EQ(listedIds(), QStringList({"2", "1"}));
    tick("1");
    prompts.answer(true);
    page.btnDeletePreEntrustClick();
    EXPECT_EQ(listedIds(), QStringList({"2"}));
    EXPECT_EQ(server->control().requestsOf(1004).size(), 0u);
}

// The grid shows " 卖出" and " 平仓": read untrimmed, a parked sell close went into the panel
// as a buy and as the combined close.
TEST_F(ParkedOrders, DoubleClickFillsThePanelWithTheRowsOwnSideAndDirection) {
    const struct {
        const char* bs;
        const char* kp;
        const char* wantBs;
        const char* wantKp;
    } cases[] = {
        {"2", "2", "2", "2"}, {"1", "1", "1", "1"}, {"2", "4", "2", "4"}, {"1", "6", "1", "6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kp);
        park("cu2409", c.bs, c.kp, "78010", "3");
        page.AdvGridPreEntrustDblClickCell(1);
        ASSERT_FALSE(host.fills.empty());
        const TParkedPanelFill& f = host.fills.back();
        EXPECT_EQ(f.ContractCode, "cu2409");
        EXPECT_EQ(f.EntrustBS, c.wantBs);
        EXPECT_EQ(f.FuturesDirection, c.wantKp);
        EXPECT_EQ(f.Price, "78010");
        EXPECT_EQ(f.Amount, "3");
        EXPECT_EQ(f.HedgeText, "投机");
    }
    const std::size_t fills = host.fills.size();
    host.generalOrders = true;
    page.AdvGridPreEntrustDblClickCell(1);
    EXPECT_EQ(host.fills.size(), fills);
}

TEST_F(ParkedOrders, YesterdaysOrdersAreNeverListedNorSent) {
    park("SR409", "1", "1", "5640", "1");
    tick("1");
    {
        QFile f(page.StoreFile());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate::currentDate().addDays(-1), QTime(15, 0)),
                                  QFileDevice::FileModificationTime));
    }
    // The row ticked on screen before midnight is not sent after it.
    prompts.answer(true);
    page.btnSendPreEntrustClick();
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(server->control().requestsOf(1004).size(), 0u);
    EXPECT_TRUE(listedIds().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(page.StoreFile()));
}

TEST_F(ParkedOrders, RefusedPanelOrderIsNotParked) {
    host.panelRefuses = true;
    EXPECT_FALSE(page.btnPreEntrustClick());
    EXPECT_FALSE(QFileInfo::exists(page.StoreFile()));
    EXPECT_EQ(host.pageShown, 0);
}

} // namespace
