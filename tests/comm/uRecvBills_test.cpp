// Settlement bills: the plain and the paged answer, the end of paging, and the bill
// confirmation.
#include "ReplyTestSupport.h"
#include "comm/Session.h"
#include "comm/uRecvBills.h"

#include <gtest/gtest.h>

namespace {

// Members are built in the order written here: log comes first because the window and the sink
// hold it by reference, handler last because it takes processor, session and sink.
struct BillFixture : ::testing::Test {
    CallLog log;
    RecordingMainWindow mainWindow{log};
    RecordingAccountSink sink{log};
    TProcessRecvData processor{mainWindow};
    Session session;
    TRecvBills handler{processor, session, sink};

    void run(int funcNo, const TestAnswer& answer) { ASSERT_TRUE(RunAnswer(processor, funcNo, answer)); }
    // The vc_frame column is what makes this a page; the plain bill has check_tab_data alone. The
    // values must follow the field names, so frame and chunk swap places in the row.
    static TestAnswer page(const QString& frame, const QString& chunk) {
        return Ok({"l_customer_id", "check_tab_data", "vc_frame"}, {{"C1", chunk, frame}});
    }
};

const QString kBillDone = QStringLiteral("status(1,『查帐单』返回成功！)");
const QString kCursorStuck = QStringLiteral("status(0,『查询帐单』失败：帐单分页位置没有前进，帐单不完整！)");

TEST_F(BillFixture, PlainBillAppendsEveryLineThenEnds) {
    // Blanks inside a line are kept and an empty row still gives its own CR LF, so the bill's
    // layout survives.
    run(1521, Ok({"check_tab_data"}, {{"  标题  "}, {""}, {"合计 100"}}));
    EXPECT_EQ(log.calls,
              (QStringList{QStringLiteral("AppendBillText(  标题  \r\n)"), "AppendBillText(\r\n)",
                           QStringLiteral("AppendBillText(合计 100\r\n)"), "QueryBill(e)", kBillDone}));
}

TEST_F(BillFixture, PlainBillWithoutRowsEnds) {
    run(1521, Ok({"check_tab_data"}, {}));
    EXPECT_EQ(log.calls, (QStringList{"QueryBill(e)", kBillDone}));
}

TEST_F(BillFixture, PagesAreAppendedAsTheyComeAndTheNextIsAskedWithTheirFrame) {
    run(1521, page("1", "a\r\nb\r\n"));
    // The blank before the 2 does not disturb the comparison with frame 1, yet the next request
    // carries the frame as it came. The third answer has no vc_frame, so it is handled as a plain
    // bill: its row gains CR LF and the bill ends.
    run(1521, page(" 2", "c\r\n"));
    run(1521, Ok({"check_tab_data"}, {{"d"}}));
    EXPECT_EQ(log.calls, (QStringList{"AppendBillText(a\r\nb\r\n)", "QueryBill(1)", "AppendBillText(c\r\n)",
                                      "QueryBill( 2)", "AppendBillText(d\r\n)", "QueryBill(e)", kBillDone}));
    EXPECT_EQ(session.accountServiceState().BillFrame, -1);
}

TEST_F(BillFixture, APageWithoutRowsEndsTheBill) {
    run(1521, page("1", "a"));
    log.calls.clear();
    run(1521, Ok({"l_customer_id", "check_tab_data", "vc_frame"}, {}));
    EXPECT_EQ(log.calls, (QStringList{"QueryBill(e)", kBillDone}));
    EXPECT_EQ(session.accountServiceState().BillFrame, -1);
}

class BillCursor : public BillFixture, public ::testing::WithParamInterface<const char*> {};

// After frame 3 the next one must be a greater number. With an equal, smaller, empty, non-numeric
// or negative frame, paging could repeat without end, so "b" is not appended and nothing more is
// asked. BillFrame returns to -1, which lets page 1 in afterwards although 1 is below 3.
TEST_P(BillCursor, APageWhoseFrameDoesNotMoveOnStopsTheBillAsFailed) {
    run(1521, page("3", "a"));
    log.calls.clear();
    run(1521, page(QString::fromLatin1(GetParam()), "b"));
    EXPECT_EQ(log.calls, QStringList{kCursorStuck});
    EXPECT_EQ(session.accountServiceState().BillFrame, -1);
    // The next bill starts afresh from its first page.
    log.calls.clear();
    run(1521, page("1", "x"));
    EXPECT_EQ(log.calls, (QStringList{"AppendBillText(x)", "QueryBill(1)"}));
}

INSTANTIATE_TEST_SUITE_P(Frames, BillCursor, ::testing::Values("3", "2", "0", "", "x", "-5"));

TEST_F(BillFixture, FailedBillIsReportedAndEndsPaging) {
    run(1521, page("1", "a"));
    log.calls.clear();
    run(1521, Failed("300101", "无帐单"));
    EXPECT_EQ(log.calls, QStringList{QStringLiteral("status(0,『查询帐单』失败：无帐单)")});
    EXPECT_EQ(session.accountServiceState().BillFrame, -1);
}

struct ConfirmCase {
    int status;
    const char* errorInfo;
    const char* flagAfter;
    QString report;
};

class BillConfirmation : public BillFixture, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(BillConfirmation, ConfirmedBeforeCountsAsConfirmed) {
    // The flag starts at 1, so a 0 afterwards comes from the handler. A refusal saying the bill
    // was confirmed earlier clears it like a success, even with blanks around the text; another
    // refusal leaves the 1.
    session.updateOperator([](TROperator& op) { op.TabConfirmFlag = "1"; });
    run(1008, GetParam().status == 0 ? Ok({"error_no"}, {{"0"}})
                                     : Failed("300201", QString::fromUtf8(GetParam().errorInfo)));
    EXPECT_EQ(session.operatorRecord().TabConfirmFlag, QLatin1String(GetParam().flagAfter));
    EXPECT_EQ(log.calls, QStringList{GetParam().report});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BillConfirmation,
    ::testing::Values(
        ConfirmCase{0, "", "0", QStringLiteral("status(1,『帐单确认』成功！)")},
        ConfirmCase{-1, " 今日帐单已经确认过 ", "0", QStringLiteral("status(1,『帐单确认』成功！)")},
        ConfirmCase{-1, "帐单不存在", "1", QStringLiteral("status(0,『帐单确认』失败：帐单不存在)")}));

} // namespace
