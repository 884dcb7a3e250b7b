// The post-login answers: trading codes, exchange clock offsets, the reserved phrase,
// notices with the bill day, the last login and the unified authentication. The
// monitoring-centre key runs against the library itself in tests/comm/cfmmc.
#include "ReplyTestSupport.h"
#include "comm/Session.h"
#include "comm/uRecvPostLogin.h"

#include <gtest/gtest.h>

namespace {

// The handler is built last because it takes references to the members declared above it, and C++
// initialises members in declaration order. No test calls the handler directly: an answer goes
// through the processor, and its effects show up in session, log or mainWindowObject.
struct PostLoginFixture : ::testing::Test {
    CallLog log;
    RecordingMainWindow mainWindow{log};
    RecordingLoginSink sink{log};
    TProcessRecvData processor{mainWindow};
    Session session;
    MessageRecorder mainWindowObject;
    // The handler's clock reads this member through the captured this, so a test can set another
    // local time before it calls run.
    QTime localTime{9, 30, 0, 0};
    TRecvPostLogin handler{processor,
                           session,
                           sink,
                           &mainWindowObject,
                           QStringLiteral("/nonexistent"),
                           [this] { return localTime; }};

    // A failing ASSERT here leaves only run, not the test that called it. Messages are delivered
    // before run returns, so tests can check mainWindowObject straight away.
    void run(int funcNo, const TestAnswer& answer) {
        ASSERT_TRUE(RunAnswer(processor, funcNo, answer));
        MessageRecorder::deliver();
    }
};

// F1 comes twice, and only its row with main_flag 1 is kept. F4 is kept although its flag is 0,
// while F2 with an empty flag is dropped. The blanks around the F1 values are trimmed, both for
// the flag comparison and for what is stored.
TEST_F(PostLoginFixture, TradeCodesTakeFinancialRowsAndTheMainCodeOfOthers) {
    run(1500, Ok({"futu_exch_type", "main_flag", "seat_no", "futures_account", "futures_rights",
                  "futures_restricts"},
                 {{"F1", "0", "s1", "a1", "r1", "x1"},
                  {" F1 ", " 1 ", " s2 ", " 01234567 ", "r2", "x2"},
                  {"F4", "0", "s3", "a3", "r3", "x3"},
                  {"F2", "", "s4", "a4", "r4", "x4"}}));
    const auto codes = session.tradeCodes();
    // The size must be asserted before codes[0] and codes[1] are read, or a short list would be
    // indexed past its end.
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(gbk::fromField(codes[0].ExchType), "F1");
    EXPECT_EQ(gbk::fromField(codes[0].FuturesAccount), "01234567");
    EXPECT_EQ(gbk::fromField(codes[0].SeatNo, sizeof codes[0].SeatNo), "s2");
    EXPECT_EQ(gbk::fromField(codes[1].ExchType), "F4");
    EXPECT_EQ(gbk::fromField(codes[1].FuturesAccount), "a3");
    EXPECT_TRUE(log.calls.contains(QStringLiteral("TradeCodesLoaded"))) << "the copies are told";

    // A second answer appends: the list is asked for only while empty.
    run(1500, Ok({"futu_exch_type", "main_flag", "futures_account"}, {{"F3", "1", "a5"}}));
    // Two codes from the first answer plus the F3 row make three. The row counts although this
    // answer has no seat_no, futures_rights or futures_restricts column.
    EXPECT_EQ(session.tradeCodes().size(), 3u);
}

// The status line carries the server's own text, and as it is the only call, TradeCodesLoaded is
// not announced after a failure.
TEST_F(PostLoginFixture, TradeCodeFailureIsReported) {
    run(1500, Failed("9", "无交易编码"));
    EXPECT_EQ(log.calls, QStringList{QStringLiteral("status(0,『查询交易编码』失败：无交易编码)")});
    EXPECT_TRUE(session.tradeCodes().empty());
}

// currTime is a time of day written as digits down to milliseconds, without a leading zero, so
// 93005250 is 09:30:05.250. The difference and the expected offset are in milliseconds.
struct ClockCase {
    const char* currTime;
    const char* diff;
    QTime local;
    std::int32_t offset;
};

class ClockOffsets : public PostLoginFixture, public ::testing::WithParamInterface<ClockCase> {};

// The exchange type arrives with blanks around it and must still be found under the plain F3.
TEST_P(ClockOffsets, OffsetIsServerTimePlusDifferenceMinusLocalTime) {
    localTime = GetParam().local;
    run(1528, Ok({"futu_exch_type", "curr_time", "futu_diff_time"},
                 {{" F3 ", GetParam().currTime, GetParam().diff}}));
    EXPECT_EQ(session.clockOffset("F3"), GetParam().offset);
}

// For the second case, 09:30:05.250 plus 1000 ms minus 09:30:00.000 gives 6250. The last one is
// 10:15:00.000 minus 10:16:00.500, so -60500. Offsets may be negative and are not wrapped at
// midnight: 23:59:59.999 against 00:00 stays 86399999.
INSTANTIATE_TEST_SUITE_P(Cases, ClockOffsets,
                         ::testing::Values(ClockCase{"93005250", "0", QTime(9, 30, 0, 0), 5250},
                                           ClockCase{"93005250", "1000", QTime(9, 30, 0, 0), 6250},
                                           ClockCase{"93005250", "-250", QTime(9, 30, 5, 0), 0},
                                           ClockCase{"0", "0", QTime(0, 0, 0, 1), -1},
                                           ClockCase{"235959999", "0", QTime(0, 0, 0, 0), 86399999},
                                           ClockCase{"101500000", "0", QTime(10, 16, 0, 500), -60500}));

// F5 has no slot among the four offsets. F1 has an unreadable time and F2 an unreadable
// difference, so both keep what they had: 77 for F1 and the initial 0 for F2. A bad row does not
// stop the ones after it, since F4 still gets 09:30:01.000 minus 09:30:00.000, which is 1000.
TEST_F(PostLoginFixture, ClockRowsOfOtherExchangesOrWithoutNumbersAreSkipped) {
    session.setClockOffset("F1", 77);
    run(1528,
        Ok({"futu_exch_type", "curr_time", "futu_diff_time"},
           {{"F5", "93005250", "0"}, {"F1", "abc", "0"}, {"F2", "93001000", "x"}, {"F4", "93001000", "0"}}));
    EXPECT_EQ(session.clockOffsets(), (std::array<std::int32_t, 4>{77, 0, 0, 1000}));
}

// This test builds its own objects because the fixture's clock stands still, while here each
// reading must differ from the one before.
TEST(PostLoginClock, TimeIsReadAnewForEachRow) {
    CallLog log;
    RecordingMainWindow mainWindow{log};
    RecordingLoginSink sink{log};
    TProcessRecvData processor{mainWindow};
    Session session;
    int calls = 0;
    // Each call returns a time 100 ms later than the last. F1 is measured against 09:30:00.000 and
    // gets 0, F2 against 09:30:00.100 and gets -100. A single reading shared by both rows would
    // give 0 twice.
    TRecvPostLogin handler(processor, session, sink, nullptr, QString(),
                           [&calls] { return QTime(9, 30, 0, 0).addMSecs(100 * calls++); });
    ASSERT_TRUE(RunAnswer(processor, 1528,
                          Ok({"futu_exch_type", "curr_time", "futu_diff_time"},
                             {{"F1", "93000000", "0"}, {"F2", "93000000", "0"}})));
    EXPECT_EQ(session.clockOffsets(), (std::array<std::int32_t, 4>{0, -100, 0, 0}));
}

// Unlike refused trading codes, a refused clock answer leaves no status line, and the offset set
// earlier stays in force.
TEST_F(PostLoginFixture, FailedClockAnswerChangesNothing) {
    session.setClockOffset("F2", 5);
    run(1528, Failed("1", "x"));
    EXPECT_EQ(session.clockOffset("F2"), 5);
    EXPECT_TRUE(log.calls.isEmpty());
}

// The phrase is stored trimmed, and a refusal does not wipe it. Both answers lead to ShowNotices,
// so the notices do not depend on the phrase query succeeding.
TEST_F(PostLoginFixture, PhraseIsKeptAndNoticesShownAlways) {
    run(1535, Ok({"remark"}, {{" 我的暗语 "}}));
    EXPECT_EQ(session.operatorRecord().IdentityInfo, QStringLiteral("我的暗语"));
    run(1535, Failed("1", "无"));
    EXPECT_EQ(session.operatorRecord().IdentityInfo, QStringLiteral("我的暗语"));
    EXPECT_EQ(log.calls, (QStringList{"ShowNotices", "ShowNotices"}));
}

// The dates are yyyymmdd texts: what the operator record holds before the answer, what the answer
// brings, and what the record must hold afterwards.
struct NoticeCase {
    const char* lastDateBefore;
    const char* lastDateAnswer;
    const char* lastDateAfter;
    const char* billDay; // ISO date or "" for none
};

class Notices : public PostLoginFixture, public ::testing::WithParamInterface<NoticeCase> {};

// The bill day is taken from the date left in the record after the answer, not from the answer
// alone. In the notice text only the outer blanks go; the ^ between the two lines is kept.
TEST_P(Notices, LastDateAndBillDayFollowTheAnswer) {
    session.updateOperator(
        [](TROperator& op) { op.LastDate = QString::fromLatin1(GetParam().lastDateBefore); });
    run(1016, Ok({"last_date", "remark"}, {{GetParam().lastDateAnswer, " 通知^第二行 "}}));
    const TROperator op = session.operatorRecord();
    EXPECT_EQ(op.LastDate, QString::fromLatin1(GetParam().lastDateAfter));
    EXPECT_EQ(op.NoticeText, QStringLiteral("通知^第二行"));
    const QString billDay = QString::fromLatin1(GetParam().billDay);
    // Without a usable date the session's bill day stays invalid and the window is not told of
    // one. Otherwise SetBillDayDate must come before ShowNotices.
    if (billDay.isEmpty()) {
        EXPECT_FALSE(session.billDayDate().isValid());
        EXPECT_EQ(log.calls, QStringList{"ShowNotices"});
    } else {
        EXPECT_EQ(session.billDayDate(), QDate::fromString(billDay, Qt::ISODate));
        EXPECT_EQ(log.calls, (QStringList{"SetBillDayDate(" + billDay + ")", "ShowNotices"}));
    }
}

// An answer of 0 means no new date: 20261201 stays and gives 2026-12-01, but a record that already
// holds 0 gives no bill day. Other texts replace the old date even when they are no date, as
// 20261345 with its month 13 shows.
INSTANTIATE_TEST_SUITE_P(Cases, Notices,
                         ::testing::Values(NoticeCase{"20261201", "20261216", "20261216", "2026-12-16"},
                                           NoticeCase{"20261201", "0", "20261201", "2026-12-01"},
                                           NoticeCase{"0", "0", "0", ""},
                                           NoticeCase{"20261201", "20261345", "20261345", ""},
                                           NoticeCase{"", "abc", "abc", ""}));

// The earlier notice text survives the refusal and no status line is written, yet ShowNotices is
// still called once.
TEST_F(PostLoginFixture, FailedNoticesShowNothingButThePendingNotices) {
    session.updateOperator([](TROperator& op) { op.NoticeText = "kept"; });
    run(1016, Failed("1", "x"));
    EXPECT_EQ(session.operatorRecord().NoticeText, "kept");
    EXPECT_EQ(log.calls, QStringList{"ShowNotices"});
}

// The field is split at the semicolons into address, date and time after trimming. The status of
// -1 does not prevent this, as long as the record is there.
TEST_F(PostLoginFixture, LastLoginFieldsComeFromTheRecordWhateverTheStatus) {
    run(1060, TestAnswer{-1, PackAnswer({"last_login_info"}, {{" 10.0.0.9;20261216;093000123 "}})});
    const TROperator op = session.operatorRecord();
    EXPECT_EQ(op.LastLoginIP, "10.0.0.9");
    EXPECT_EQ(op.LastLoginDate, "20261216");
    EXPECT_EQ(op.LastLoginTime, "093000123");
    // A blank field must not overwrite the login data already stored, though the notices are shown
    // again.
    run(1060, Ok({"last_login_info"}, {{"  "}}));
    EXPECT_EQ(session.operatorRecord().LastLoginIP, "10.0.0.9");
    EXPECT_EQ(log.calls, (QStringList{"ShowNotices", "ShowNotices"}));
}

// Two rows still lead to one UnifiedAuthReply, and no login step message is posted from here.
TEST_F(PostLoginFixture, UnifiedAuthSuccessGoesToTheMainWindow) {
    run(719022, Ok({"app_system_id", "auth_product_type"}, {{"1", "2"}, {"1", "3"}}));
    EXPECT_EQ(log.calls, QStringList{"UnifiedAuthReply(2)"});
    EXPECT_TRUE(mainWindowObject.messages.empty());
}

// These two codes count as no failure: nothing is logged, and one WM_LOGIN_STEP with lParam 0 lets
// the login go on. The blanks around 710217 show that the code is trimmed before it is compared.
TEST_F(PostLoginFixture, UnifiedAuthNotOfferedContinuesTheSteps) {
    for (const char* code : {"710043", " 710217 "}) {
        // Messages pile up in the recorder, so without clearing them the second code would find
        // two steps instead of one.
        mainWindowObject.messages.clear();
        run(719022, Failed(code, "未开通"));
        EXPECT_EQ(mainWindowObject.lParams(WM_LOGIN_STEP), std::vector<std::intptr_t>{0}) << code;
        EXPECT_EQ(mainWindowObject.messages.at(0).wParam, kWindowMessageTag);
    }
    EXPECT_TRUE(log.calls.isEmpty());
}

// Any other code ends in UnifiedAuthFail and posts no step, so the login does not continue by
// itself. The server's text is trimmed first.
TEST_F(PostLoginFixture, OtherUnifiedAuthFailuresEndWithTheServersText) {
    run(719022, Failed("710001", " 认证失败 "));
    EXPECT_EQ(log.calls, QStringList{QStringLiteral("UnifiedAuthFail(认证失败)")});
    EXPECT_TRUE(mainWindowObject.messages.empty());
    log.calls.clear();
    // With an empty text the error code stands in for it, so the user is never shown a blank
    // reason.
    run(719022, Failed("710002", ""));
    EXPECT_EQ(log.calls, QStringList{QStringLiteral("UnifiedAuthFail(710002)")});
}

// The answer itself is good, but without the library no token can be made from it. CfmmcToken
// stays empty, and the site is still asked for.
TEST_F(PostLoginFixture, KeyAnswerWithoutTheLibraryStoresNothingButAsksForTheSite) {
    run(1532, Ok({"company_id", "key_id", "cfmmc_key"}, {{"0001", "20", "123456789"}}));
    EXPECT_TRUE(session.operatorRecord().CfmmcToken.isEmpty());
    EXPECT_EQ(log.calls, QStringList{"OpenCfmmcSite(0)"});
}

// The failure is reported before the site is asked for, and the call is the same OpenCfmmcSite(0)
// as after a good answer without a token.
TEST_F(PostLoginFixture, FailedKeyAnswerIsReportedAndStillAsksForTheSite) {
    run(1532, Failed("300701", "无密钥"));
    EXPECT_EQ(log.calls, (QStringList{QStringLiteral("status(0,『查询监控中心密钥』失败：无密钥)"),
                                      "OpenCfmmcSite(0)"}));
}

} // namespace
