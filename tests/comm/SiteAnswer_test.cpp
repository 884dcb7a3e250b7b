/*
 * Pins down how a site's answer is split and judged: rows stand between '#' signs, and row 0 holds
 * either server fields between ';' signs or the word of a refusal. Tests hand plain text to
 * parsePlainSiteAnswer, or pass it through ScrambleBytes and hand the result to parseSiteAnswer;
 * both ways must reach the same verdict. The verdict tells which part of the SiteAnswer to read
 * next: the two servers with the numbered rows, or the refusal. Row numbers and field positions
 * are part of the format, so shifting one breaks these tests.
 */
#include "comm/SiteAnswer.h"

#include "foundation/uSDK.h"
#include "platform/Gbk.h"

#include <gtest/gtest.h>

namespace {

using V = SiteAnswerVerdict;

// Row 0 with trade name T, address, port; push name P, address, port; security fields.
QByteArray row0(const char* tradeAddress, const char* tradePort, const char* pushAddress,
                const char* pushPort) {
    // Counted from 0, the trade server takes fields 0 to 2 and its security data 4 to 7; the push
    // server takes 10 to 12 and 14 to 17. The x in field 3 and the empty fields hold the later
    // ones in place, so dropping one ';' would shift the whole push part.
    return QByteArray("T;") + tradeAddress + ';' + tradePort + ";x;ssl;tpw;t.crt;tcpw;;;P;" + pushAddress +
           ';' + pushPort + ";;pwd;ppw;p.crt;pcpw";
}

TEST(SiteAnswer, VerdictTable) {
    // Ports are compared even when the verdict is NoServer. 65536 is out of range but kept as
    // read, while 99999999999, 70a1 and -7001 all become 0. Servers needs both addresses and both
    // ports within 1 to 65535.
    const struct {
        const char* name;
        QByteArray text;
        V verdict;
        int tradePort;
        int pushPort;
    } cases[] = {
        {"usable", row0("10.0.0.1", "7001", "10.0.0.2", "7002"), V::Servers, 7001, 7002},
        {"row 0 only, blanks", row0(" h1 ", " 1 ", "h2", "65535"), V::Servers, 1, 65535},
        {"port too large", row0("h1", "65536", "h2", "7002"), V::NoServer, 65536, 7002},
        {"port beyond int", row0("h1", "99999999999", "h2", "7002"), V::NoServer, 0, 7002},
        {"port zero", row0("h1", "0", "h2", "7002"), V::NoServer, 0, 7002},
        {"port not a number", row0("h1", "70a1", "h2", "7002"), V::NoServer, 0, 7002},
        {"negative port", row0("h1", "-7001", "h2", "7002"), V::NoServer, 0, 7002},
        {"push port missing", row0("h1", "7001", "h2", ""), V::NoServer, 7001, 0},
        {"trade address missing", row0("", "7001", "h2", "7002"), V::NoServer, 7001, 7002},
        {"push address missing", row0("h1", "7001", "", "7002"), V::NoServer, 7001, 7002},
        {"too few fields", "T;h1;7001", V::NoServer, 7001, 0},
        {"empty", "", V::Empty, 0, 0},
        {"blanks only", " \r\n\t", V::Empty, 0, 0},
        {"empty rows", "##", V::NoServer, 0, 0},
        {"refusal", "FALSE#1.5.0.0#1#2#http://up", V::Refused, 0, 0},
        {"refusal alone", "FALSE", V::Refused, 0, 0},
        {"refusal with blanks", " FALSE #1.5.0.0#0", V::Refused, 0, 0},
        {"lower case is no refusal", "false#1.5.0.0#0", V::NoServer, 0, 0},
    };
    for (const auto& c : cases) {
        const SiteAnswer answer = parsePlainSiteAnswer(c.text);
        // EXPECT lets the loop go on after a mismatch, so one run reports all failing cases by
        // name.
        EXPECT_EQ(answer.verdict, c.verdict) << c.name;
        EXPECT_EQ(answer.trade.port, c.tradePort) << c.name;
        EXPECT_EQ(answer.push.port, c.pushPort) << c.name;
        // The scrambled form reads the same.
        EXPECT_EQ(parseSiteAnswer(TToolKit::ScrambleBytes(c.text)).verdict, c.verdict) << c.name;
    }
}

TEST(SiteAnswer, ServerFields) {
    // The added '#' closes row 0, so the last field must come out as pcpw without the separator.
    const SiteAnswer answer = parsePlainSiteAnswer(row0("10.0.0.1", "7001", "10.0.0.2", "7002") + "#");
    ASSERT_EQ(answer.verdict, V::Servers);
    EXPECT_EQ(answer.trade.name, "T");
    EXPECT_EQ(answer.trade.address, "10.0.0.1");
    EXPECT_EQ(answer.push.name, "P");
    EXPECT_EQ(answer.push.address, "10.0.0.2");
    EXPECT_EQ(answer.tradeSecurity.safeLevel, "ssl");
    EXPECT_EQ(answer.tradeSecurity.commPassword, "tpw");
    EXPECT_EQ(answer.tradeSecurity.certFile, "t.crt");
    EXPECT_EQ(answer.tradeSecurity.certPassword, "tcpw");
    EXPECT_EQ(answer.pushSecurity.safeLevel, "pwd");
    EXPECT_EQ(answer.pushSecurity.commPassword, "ppw");
    EXPECT_EQ(answer.pushSecurity.certFile, "p.crt");
    EXPECT_EQ(answer.pushSecurity.certPassword, "pcpw");
}

TEST(SiteAnswer, ChineseServerNames) {
    // The eight ';' after 7001 leave fields 3 to 9 empty and put the push name in field 10. The
    // row stops at field 12, so servers without security fields are still accepted.
    const QByteArray text = gbk::encode(QStringLiteral("交易一;h1;7001;;;;;;;;主推一;h2;7002"));
    const SiteAnswer answer = parseSiteAnswer(TToolKit::ScrambleBytes(text));
    ASSERT_EQ(answer.verdict, V::Servers);
    EXPECT_EQ(answer.trade.name, QStringLiteral("交易一"));
    EXPECT_EQ(answer.push.name, QStringLiteral("主推一"));
}

TEST(SiteAnswer, EveryFurtherRowByNumber) {
    QByteArray text = row0("h1", "7001", "h2", "7002");
    // Rows 1 to 23 carry their own number, so row 5 holds r5 and an enumerator with a wrong value
    // shows up at once.
    for (int i = 1; i <= 23; ++i)
        text += "#r" + QByteArray::number(i);
    text.replace("#r11", "#2;1.9.0.0;x");
    const SiteAnswer answer = parsePlainSiteAnswer(text);
    ASSERT_EQ(answer.verdict, V::Servers);
    const SiteAnswerRow all[] = {
        SiteAnswerRow::ClientAddress,      SiteAnswerRow::CfmmcUrl,        SiteAnswerRow::CfmmcAutoLogin,
        SiteAnswerRow::MonthBillQueryType, SiteAnswerRow::FeatureFlags,    SiteAnswerRow::MoveHint,
        SiteAnswerRow::UpdateType,         SiteAnswerRow::UpdateAddress,   SiteAnswerRow::UseConfirmCode,
        SiteAnswerRow::ConfirmCodeType,    SiteAnswerRow::AppointmentMenu, SiteAnswerRow::HistoryQueryMenu,
        SiteAnswerRow::ReverseOpen,        SiteAnswerRow::UnifiedAuth,     SiteAnswerRow::RiskRatioInverted,
        SiteAnswerRow::ComponentVersions,  SiteAnswerRow::RiskTextS,       SiteAnswerRow::RiskTextT,
        SiteAnswerRow::AgentClientMenu,
    };
    for (SiteAnswerRow row : all)
        EXPECT_EQ(answer.row(row), "r" + QString::number(int(row))) << int(row);
    EXPECT_EQ(answer.row(SiteAnswerRow::VersionInfo), "2;1.9.0.0;x");
    EXPECT_EQ(answer.updateMode(), "2");
}

TEST(SiteAnswer, MissingRowsAreAbsent) {
    const SiteAnswer answer = parsePlainSiteAnswer(row0("h1", "7001", "h2", "7002") + "##10.1.2.3#url");
    EXPECT_EQ(answer.row(SiteAnswerRow::ClientAddress), "10.1.2.3");
    EXPECT_EQ(answer.row(SiteAnswerRow::CfmmcUrl), "url");
    EXPECT_FALSE(answer.row(SiteAnswerRow::CfmmcAutoLogin));
    EXPECT_FALSE(answer.row(SiteAnswerRow::AgentClientMenu));
    EXPECT_FALSE(answer.updateMode());
    // A missing flag row counts as off.
    EXPECT_FALSE(answer.isOn(SiteAnswerRow::ReverseOpen));
}

TEST(SiteAnswer, FlagRowsAreOnOnlyForOne) {
    QByteArray text = row0("h1", "7001", "h2", "7002");
    // Row 13 holds 1 and row 14 holds 1 between blanks, and both are on. Row 16 holds 0 and row 17
    // holds 11, and both are off: the whole trimmed row must be 1, not just its first character.
    for (int i = 1; i <= 19; ++i)
        text += i == 13 ? "#1" : i == 14 ? "# 1 " : i == 16 ? "#0" : i == 17 ? "#11" : "#";
    const SiteAnswer answer = parsePlainSiteAnswer(text);
    EXPECT_TRUE(answer.isOn(SiteAnswerRow::AppointmentMenu));
    EXPECT_TRUE(answer.isOn(SiteAnswerRow::HistoryQueryMenu));
    EXPECT_FALSE(answer.isOn(SiteAnswerRow::ReverseOpen));
    EXPECT_FALSE(answer.isOn(SiteAnswerRow::UnifiedAuth));
    EXPECT_FALSE(answer.isOn(SiteAnswerRow::RiskRatioInverted));
    EXPECT_EQ(answer.row(SiteAnswerRow::UnifiedAuth), "11");
    // The answer ends with a separator: its last row is the empty row 18, row 19 is absent.
    EXPECT_EQ(answer.row(SiteAnswerRow(18)), "");
    EXPECT_FALSE(answer.row(SiteAnswerRow::RiskRatioInverted));
}

TEST(SiteAnswer, RefusalRows) {
    // After FALSE, row 1 is the lowest version, row 2 picks the kind, row 3 is the update type and
    // row 4 the address. In row 2, 1 means UpdateOffered and 0 Outright; 7 or a missing row gives
    // Other. One closing '#' adds no row, so "3#" leaves the address absent, while "3##" makes it
    // present and empty.
    const struct {
        QByteArray text;
        SiteRefusal::Kind kind;
        std::optional<QString> lowest, type, address;
    } cases[] = {
        {"FALSE#1.5.0.0#1#2#http://up/", SiteRefusal::Kind::UpdateOffered, "1.5.0.0", "2", "http://up/"},
        {"FALSE#1.5.0.0#0", SiteRefusal::Kind::Outright, "1.5.0.0", std::nullopt, std::nullopt},
        {"FALSE#1.5.0.0#7#3#", SiteRefusal::Kind::Other, "1.5.0.0", "3", std::nullopt},
        {"FALSE#1.5.0.0#7#3##", SiteRefusal::Kind::Other, "1.5.0.0", "3", ""},
        {"FALSE", SiteRefusal::Kind::Other, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const SiteAnswer answer = parsePlainSiteAnswer(c.text);
        // A wrong verdict ends the whole test here, because the refusal fields below mean nothing
        // without it.
        ASSERT_EQ(answer.verdict, V::Refused) << c.text.toStdString();
        EXPECT_EQ(answer.refusal.kind, c.kind) << c.text.toStdString();
        EXPECT_EQ(answer.refusal.lowestVersion, c.lowest) << c.text.toStdString();
        EXPECT_EQ(answer.refusal.updateType, c.type) << c.text.toStdString();
        EXPECT_EQ(answer.refusal.updateAddress, c.address) << c.text.toStdString();
    }
}

TEST(SiteAnswer, TextTheScramblerDidNotMakeIsUnreadable) {
    // The length 3 keeps the bytes after the NUL, which would otherwise end the text at "A". ZZ
    // shows that capital letters alone do not make a text readable.
    for (const QByteArray text :
         {QByteArray("abc"), QByteArray("AB CD"), QByteArray("ZZ"), QByteArray("A\0B", 3)})
        EXPECT_EQ(parseSiteAnswer(text).verdict, V::Unreadable) << text.toStdString();
    EXPECT_EQ(parseSiteAnswer("").verdict, V::Empty);
    // A line end around the letters is not part of the text.
    EXPECT_EQ(parseSiteAnswer(TToolKit::ScrambleBytes(row0("h", "1", "h", "2")) + "\r\n").verdict,
              V::Servers);
}

} // namespace
