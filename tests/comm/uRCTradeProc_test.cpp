// The reply processor: dispatch by function number over the catalogue, registration, and
// the reporting conventions (failure and success texts, status line, hint line with the
// receive time).

#include "BusFakes.h"
#include "comm/uRCTradeProc.h"
#include "foundation/BizPacket2Impl.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct ReplyFixture : ::testing::Test {
    RecordingWindow window;
    TProcessRecvData replies{window};

    // Runs one answer body through the processor as the answer thread would.
    bool apply(int fn, int status, const QByteArray& body, const QString& time = {}) {
        return replies.ProcessAnswerBody(fn, status, time, body);
    }
};

// A handler that reports as the catalogue says, as the query handlers will.
TProcessRecvData::Handler standardHandler(TProcessRecvData& p) {
    return [&p](TReplyAnswer& a) {
        if (a.Status != 0)
            p.ReportFailure(a);
        else
            p.ReportSuccess(a);
    };
}

} // namespace

TEST_F(ReplyFixture, CatalogueHoldsEveryHandledNumberOnce) {
    const int handled[] = {200,  201,  404,  418,  452,  1002, 1003, 1004,   1005,   1008,  1011,
                           1012, 1013, 1016, 1051, 1052, 1053, 1056, 1057,   1059,   1060,  1063,
                           1064, 1065, 1500, 1503, 1504, 1505, 1506, 1507,   1508,   1510,  1521,
                           1525, 1527, 1528, 1532, 1533, 1534, 1535, 620200, 620201, 719022};
    EXPECT_EQ(TProcessRecvData::CatalogueSize(), int(std::size(handled)));
    std::set<int> seen;
    for (int fn : handled) {
        ASSERT_NE(TProcessRecvData::CatalogueEntry(fn), nullptr) << fn;
        EXPECT_TRUE(seen.insert(fn).second);
    }
    for (int fn : {1017, 1058, 719001, 0, -1, 620003, 1062})
        EXPECT_EQ(TProcessRecvData::CatalogueEntry(fn), nullptr) << fn;
}

TEST_F(ReplyFixture, NumbersWithoutHandlerChangeNothing) {
    int ran = 0;
    EXPECT_FALSE(replies.RegisterHandler(1017, [&](TReplyAnswer&) { ++ran; }));
    EXPECT_FALSE(replies.RegisterHandler(719001, [&](TReplyAnswer&) { ++ran; }));
    const QByteArray body = answerBody({{"a", "1"}});
    for (int fn : {1017, 1058, 719001, 4242, 1503})
        EXPECT_FALSE(apply(fn, 0, body)) << fn;
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(window.returns.empty());
    EXPECT_TRUE(window.hints.empty());
}

TEST_F(ReplyFixture, FailureAndSuccessReportsOfTheStatusLine) {
    for (int fn : {1503, 404, 1063, 1505})
        ASSERT_TRUE(replies.RegisterHandler(fn, standardHandler(replies)));
    struct Case {
        int fn;
        int status;
        QByteArray body;
        ShownMessage expected;
    } cases[] = {
        {1503,
         -61,
         answerBody({{"error_no", "-61"}, {"error_info", "  持仓不足 "}}),
         {0, "『查持仓』失败：持仓不足"}},
        {1503, -61, answerBody({{"error_no", "-61"}, {"error_info", "  "}}), {0, "『查持仓』失败：-61"}},
        {1503, 0, answerBody({{"x", "1"}}), {1, "『查持仓』返回成功！"}},
        {404, 0, answerBody({{"x", "1"}}), {1, "『查流水』成功！"}},
        {1063, 3, answerBody({{"error_no", "3"}, {"error_info", "no"}}), {0, "设置关联小组失败！no"}},
        {1505, 0, answerBody({{"x", "1"}}), {0, ""}}, // status line emptied
    };
    for (const Case& c : cases) {
        window.returns.clear();
        EXPECT_TRUE(apply(c.fn, c.status, c.body, "09:30:00 001 ->"));
        ASSERT_EQ(window.returns.size(), 1u) << c.fn;
        EXPECT_EQ(window.returns[0].kind, c.expected.kind) << c.fn;
        EXPECT_EQ(window.returns[0].text, c.expected.text) << c.fn;
    }
    EXPECT_TRUE(window.hints.empty());
}

TEST_F(ReplyFixture, HintLineCarriesTheReceiveTime) {
    for (int fn : {1005, 1059, 1533})
        replies.RegisterHandler(fn, standardHandler(replies));
    const QByteArray failed = answerBody({{"error_no", "9"}, {"error_info", "closed"}});
    apply(1005, 0, answerBody({{"x", "1"}}), "09:30:00 001 ->");
    apply(1005, 9, failed, "09:30:00 002 ->");
    apply(1059, 9, failed, "09:30:00 003 ->");
    apply(1005, 0, answerBody({{"x", "1"}})); // a waited sender passes no time
    apply(1533, 9, failed, "");
    ASSERT_EQ(window.hints.size(), 5u);
    EXPECT_EQ(window.hints[0].kind, 0);
    EXPECT_EQ(window.hints[0].text, "09:30:00 001 ->委托撤单指令已发出！");
    EXPECT_EQ(window.hints[1].kind, -1);
    EXPECT_EQ(window.hints[1].text, "09:30:00 002 ->委托撤单指令发送失败:closed");
    EXPECT_EQ(window.hints[2].text, "09:30:00 003 ->全部撤单指令发送失败！");
    EXPECT_EQ(window.hints[3].text, "委托撤单指令已发出！");
    EXPECT_EQ(window.hints[4].text, "『查询组合合约代码』失败：closed");
}

// A failed combination-contract query put the receive time in front of its hint-line text
// (the test above passes it no time); only orders, cancellations and cancel-all show it.
TEST_F(ReplyFixture, FailedCombinationQueryShowsNoReceiveTime) {
    replies.RegisterHandler(1533, standardHandler(replies));
    apply(1533, 9, answerBody({{"error_no", "9"}, {"error_info", "closed"}}), "09:30:00 004 ->");
    apply(1533, 0, QByteArray("\x10garbage", 8), "09:30:00 005 ->"); // unreadable
    ASSERT_EQ(window.hints.size(), 2u);
    EXPECT_EQ(window.hints[0].kind, -1);
    EXPECT_EQ(window.hints[0].text, "『查询组合合约代码』失败：closed");
    EXPECT_FALSE(window.hints[1].text.startsWith(u"09:30")) << window.hints[1].text.toStdString();
}

TEST_F(ReplyFixture, BodyVersionIsChosenByItsFirstByteAndBadBodiesEndTheAnswer) {
    QString seen;
    replies.RegisterHandler(
        620200, [&](TReplyAnswer& a) { seen = a.Unpacker.GetField("contract_code")->AsString(); });
    TBiz2Packer v2;
    v2.BeginPack();
    v2.AddStrField("contract_code", 64);
    v2.GetField("contract_code")->SetValue(BizValue("cu2501"));
    v2.EndPack();
    EXPECT_TRUE(apply(620200, 0, QByteArray(v2.GetBuffer(), v2.GetLength())));
    EXPECT_EQ(seen, "cu2501");
    seen.clear();
    EXPECT_TRUE(apply(620200, 0, answerBody({{"contract_code", "al2501"}})));
    EXPECT_EQ(seen, "al2501");
    EXPECT_FALSE(apply(620200, 0, QByteArray("\x10garbage", 8)));
}

// An order answer that cannot be read must not leave the user guessing whether the order
// went out: it is logged and shown as an error in the hint line.
TEST_F(ReplyFixture, UnreadableOrderAnswerIsShownNotDroppedSilently) {
    int ran = 0;
    replies.RegisterHandler(1004, [&](TReplyAnswer&) { ++ran; });
    replies.RegisterHandler(1503, [&](TReplyAnswer&) { ++ran; });
    EXPECT_FALSE(apply(1004, 0, QByteArray("\x10garbage", 8), "09:30:00 001 ->"));
    EXPECT_FALSE(apply(1503, 0, QByteArray("\x10garbage", 8)));
    EXPECT_EQ(ran, 0);
    ASSERT_EQ(window.returns.size(), 1u);
    EXPECT_EQ(window.returns[0].text, "『查持仓』失败：应答无法解析");
    ASSERT_EQ(window.hints.size(), 1u);
    EXPECT_EQ(window.hints[0].kind, -1);
    EXPECT_EQ(window.hints[0].text, "09:30:00 001 ->应答无法解析，请查询委托确认结果！");
    ASSERT_EQ(window.logs.size(), 2u);
    EXPECT_TRUE(window.logs[0].text.contains("1004"));
}

// A 20-byte version-2 body may declare 2^31 - 1 rows of no field; handlers walking it row by
// row would hold the GUI thread. Such an answer is refused as unreadable before any handler.
TEST_F(ReplyFixture, AnswerOfFieldlessRowsIsRefusedBeforeAnyHandlerWalksIt) {
    int rows = 0;
    replies.RegisterHandler(1504, [&](TReplyAnswer& a) {
        for (a.Unpacker.First(); !a.Unpacker.Eof(); a.Unpacker.Next())
            ++rows;
    });
    const QByteArray fieldless = QByteArray::fromHex("21 01 03 00 00000000 7fffffff 00000000 00000000");
    EXPECT_FALSE(apply(1504, 0, fieldless, "09:30:00 001 ->"));
    EXPECT_EQ(rows, 0);
    EXPECT_TRUE(window.hints.empty());
    ASSERT_EQ(window.returns.size(), 1u);
    EXPECT_EQ(window.returns[0].kind, 0);
    EXPECT_EQ(window.returns[0].text, "『查委托』失败：应答无法解析");
    ASSERT_EQ(window.logs.size(), 1u);
}

TEST_F(ReplyFixture, AThrowingHandlerEndsOnlyItsAnswer) {
    int after = 0;
    replies.RegisterHandler(1508, [&](TReplyAnswer& a) {
        replies.ReportSuccess(a);
        throw std::runtime_error("bad value");
    });
    replies.RegisterHandler(1503, [&](TReplyAnswer&) { ++after; });
    EXPECT_FALSE(apply(1508, 0, answerBody({{"x", "1"}})));
    EXPECT_TRUE(apply(1503, 0, answerBody({{"x", "1"}})));
    EXPECT_EQ(after, 1);
    ASSERT_EQ(window.returns.size(), 1u); // what it wrote before the exception stays
    ASSERT_FALSE(window.logs.empty());
    EXPECT_TRUE(window.logs.back().text.contains("1508"));
}
