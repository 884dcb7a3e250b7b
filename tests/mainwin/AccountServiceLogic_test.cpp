// The bank page's input checks, the amount in capitals, the monitoring-centre address and
// its once-a-day marker.

#include "mainwin/BankTransferCheck.h"
#include "mainwin/CfmmcSite.h"
#include "foundation/uSDK.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// A form that the check accepts as it stands, so each test can spoil one thing. BankIndex 1 picks
// the second entry, whose leading 2 must end up in BankNo, and the spaces round the fund password
// are there to be trimmed away.
TBankTransferForm transferForm() {
    TBankTransferForm f;
    f.Banks = {"1 工商银行", "2 建设银行"};
    f.BankIndex = 1;
    f.Amount = f.Confirm = "1000.5";
    f.Kind = TBankBusiKind::FuturesToBank;
    f.FundPassword = " 222222 ";
    f.BankPassword = "333333";
    return f;
}

TEST(BankTransferCheck, FillsTheRecordWithThePlainAmount) {
    TBankReqParam r = zeroRecord<TBankReqParam>();
    // The fields below mean something only once the form is accepted, hence ASSERT and not EXPECT.
    ASSERT_TRUE(CheckBankInput(transferForm(), r).Ok);
    EXPECT_EQ(fieldText(r.BankNo), "2");
    EXPECT_EQ(fieldText(r.TransferDirection), "2");
    EXPECT_EQ(int(r.FunctionNo), 1011);
    // Always two decimals: the typed 1000.5 is stored as 1000.50.
    EXPECT_EQ(fieldText(r.OccurBalance), "1000.50");
    EXPECT_EQ(fieldText(r.FundPassword), "222222");
}

TEST(BankTransferCheck, RefusalsInTheirOrder) {
    // Each case changes one member of the accepted form. The amount cases also leave Amount and
    // Confirm unequal, yet the amount's own message is expected, so the amount is judged before
    // the two are compared. "1e5" and "-3" are numbers but not plain amounts, and "1.234" has a
    // decimal too many. Confirm is compared as text: "1000.50" and "1000.5 " both differ from
    // "1000.5".
    struct Case {
        std::function<void(TBankTransferForm&)> change;
        const char* message;
        TBankField focus;
    } cases[] = {
        {[](auto& f) { f.Banks.clear(); }, "没有开通转帐！", TBankField::Bank},
        {[](auto& f) { f.Amount = "  "; }, "请输入转帐金额！", TBankField::Amount},
        {[](auto& f) { f.Amount = "1e5"; }, "转帐金额输入不符合要求！", TBankField::Amount},
        {[](auto& f) { f.Amount = "-3"; }, "转帐金额输入不符合要求！", TBankField::Amount},
        {[](auto& f) { f.Amount = "0.00"; }, "转帐金额输入不符合要求！", TBankField::Amount},
        {[](auto& f) { f.Amount = "1.234"; }, "转帐金额输入不符合要求！", TBankField::Amount},
        {[](auto& f) { f.Confirm = ""; }, "请输入确认金额！", TBankField::Confirm},
        {[](auto& f) { f.Confirm = "1000.5 "; }, "两次金额输入不一致！", TBankField::Confirm},
        {[](auto& f) { f.Confirm = "1000.50"; }, "两次金额输入不一致！", TBankField::Confirm},
        {[](auto& f) { f.Kind = TBankBusiKind::None; }, "请选择转帐类型！", TBankField::Kind},
    };
    for (const Case& c : cases) {
        // Form and record are new for each case, so no change carries over into the next one.
        TBankTransferForm f = transferForm();
        c.change(f);
        TBankReqParam r = zeroRecord<TBankReqParam>();
        const TBankCheckVerdict v = CheckBankInput(f, r);
        EXPECT_FALSE(v.Ok);
        EXPECT_EQ(v.Message, QString::fromUtf8(c.message));
        EXPECT_EQ(v.Focus, c.focus) << c.message;
        // The record was zeroed just before the call, so an empty amount shows that the refusal
        // came before any filling of this field.
        EXPECT_EQ(fieldText(r.OccurBalance), QString()) << "nothing filled on a refusal";
    }
}

TEST(BankTransferCheck, TheBalanceGoesWithoutAmounts) {
    TBankTransferForm f = transferForm();
    f.Kind = TBankBusiKind::BankBalance;
    // Empty amounts are accepted here because a balance query needs none; the record's amount then
    // stays empty and does not become 0.00.
    f.Amount = f.Confirm = QString();
    f.AmountEnabled = f.ConfirmEnabled = false;
    TBankReqParam r = zeroRecord<TBankReqParam>();
    ASSERT_TRUE(CheckBankInput(f, r).Ok);
    EXPECT_EQ(int(r.FunctionNo), 1013);
    EXPECT_EQ(fieldText(r.TransferDirection), "4");
    EXPECT_EQ(fieldText(r.OccurBalance), QString());
}

TEST(BankTransferCheck, AmountInCapitalsCountsATextThatIsNoAmountAsZero) {
    // Compared with the toolkit's own output, so the test fixes which number is read from the text
    // and not the wording of the capitals. "1e5" must give zero and not 100000.
    EXPECT_EQ(AmountInCapitals("100"), TToolKit::AmountToChineseCapital(100));
    EXPECT_EQ(AmountInCapitals("0.1"), TToolKit::AmountToChineseCapital(0.1));
    EXPECT_EQ(AmountInCapitals("1e5"), TToolKit::AmountToChineseCapital(0));
}

TEST(CfmmcSite, TokenWithAmpersandAndPlusDecodesToTheSameValues) {
    // The token holds the characters that would break a query if sent raw: "&" and "=" would split
    // the pair, "+" could be read as a space and "%" as the start of an escape.
    TCfmmcLogin login{"0123", " 80001 ", "K&1", "a+b&c=d e/%"};
    const QUrl address = CfmmcSiteAddress(QUrl("https://investor.example.test:8443/"), login);
    EXPECT_EQ(address.path(), "/loginByKey.do");
    EXPECT_TRUE(IsWebAddress(address));
    // The site reads each value whole: split at "&" and "=", then percent-decoded.
    QMap<QString, QString> values;
    // FullyEncoded keeps the escapes, so an "&" inside a value is still %26 here and the split
    // meets separators only.
    for (const QString& pair : address.query(QUrl::FullyEncoded).split('&')) {
        const QStringList kv = pair.split('=');
        ASSERT_EQ(kv.size(), 2) << pair.toStdString();
        values[kv[0]] = QUrl::fromPercentEncoding(kv[1].toLatin1());
    }
    // QMap returns its keys sorted, so this list is alphabetical and says nothing about their
    // order in the address.
    EXPECT_EQ(values.keys(), QStringList({"companyID", "keyid", "passwd", "userid"}));
    EXPECT_EQ(values["companyID"], "0123");
    EXPECT_EQ(values["userid"], "80001");
    EXPECT_EQ(values["keyid"], "K&1");
    EXPECT_EQ(values["passwd"], "a+b&c=d e/%");
    // fromPercentEncoding leaves "+" as it is, so the values above would match even with a raw
    // plus. This line makes sure that it was sent escaped.
    EXPECT_FALSE(address.query(QUrl::FullyEncoded).contains('+'));
}

TEST(CfmmcSite, WithoutAKeyTheSitesRootOpens) {
    // The third member, the key id, is empty although a token is given. The path and query of the
    // configured address are dropped as well: /old?x=1 becomes /.
    const QUrl address = CfmmcSiteAddress(QUrl("https://investor.example.test/old?x=1"), {"0123", "80001", "", "t"});
    EXPECT_EQ(address.toString(), "https://investor.example.test/");
}

TEST(CfmmcSite, OnlyWebAddressesAreOpened) {
    QStringList opened;
    // Stands in for the browser and records what reaches it, so a refused address must leave the
    // list empty.
    auto opener = [&](const QUrl& u) {
        opened << u.toString();
        return true;
    };
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "ftp://h/x", "http://", "/loginByKey.do"})
        EXPECT_FALSE(OpenWebAddress(QUrl(bad), opener)) << bad;
    EXPECT_TRUE(opened.isEmpty());
    // QUrl lowers the case of the scheme, so HTTPS in capitals counts as a web address.
    EXPECT_TRUE(OpenWebAddress(QUrl("HTTPS://h.test/loginByKey.do?a=1"), opener));
    EXPECT_EQ(opened.size(), 1);
}

TEST(CfmmcSite, OpensAutomaticallyOnceADayByTheMarkersDate) {
    QTemporaryDir dir;
    const QString marker = dir.filePath(CfmmcDailyMarker::kFileName);
    // The time is passed in, so the test moves through the days without waiting.
    const QDateTime morning(QDate(2024, 9, 2), QTime(8, 0));
    EXPECT_TRUE(CfmmcDailyMarker::TakeToday(marker, morning));
    EXPECT_TRUE(QFile::exists(marker));
    // The marker has no content; its modification time alone carries the day.
    EXPECT_EQ(QFileInfo(marker).size(), 0);
    // A restart the same day: not again.
    EXPECT_FALSE(CfmmcDailyMarker::TakeToday(marker, morning.addSecs(12 * 3600)));
    // The next day, after midnight: again, and the marker now holds that day.
    const QDateTime next(QDate(2024, 9, 3), QTime(0, 1));
    // Only 16 hours and a minute after the first opening: the calendar date decides, not 24 hours
    // gone by.
    EXPECT_TRUE(CfmmcDailyMarker::TakeToday(marker, next));
    // The modification time must come from the time passed in, not from the clock at which the
    // file is written.
    EXPECT_EQ(QFileInfo(marker).lastModified().date(), next.date());
    EXPECT_FALSE(CfmmcDailyMarker::TakeToday(marker, next.addSecs(60)));
}

TEST(CfmmcSite, AMarkerThatCannotBeWrittenRefusesTheOpening) {
    QString error;
    // With no marker on disk nothing would remember the day, so the opening is refused and the
    // reason handed back.
    EXPECT_FALSE(CfmmcDailyMarker::TakeToday("/nonexistent-folder/ShowCfmmcBill.ini", QDateTime::currentDateTime(),
                                             &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace

namespace {

// One user's day: the folder lives as long as the object, so successive runs meet the same marker.
struct Opening {
    QTemporaryDir dir;
    QStringList opened;
    int keyQueries = 0;
    // Mode 0 is the automatic opening and mode 1 the button. The fixed time puts all requests on
    // one day unless a test moves Now.
    TCfmmcOpenRequest request(int mode) {
        TCfmmcOpenRequest r;
        r.Mode = mode;
        r.AutoLogin = true;
        r.Site = QUrl("https://investor.example.test");
        r.Login = {"0123", "80001", "K1", "tok"};
        r.MarkerPath = dir.filePath(CfmmcDailyMarker::kFileName);
        r.Now = QDateTime(QDate(2024, 9, 2), QTime(9, 0));
        return r;
    }
    TCfmmcOpenResult run(const TCfmmcOpenRequest& r) {
        // The comma expression records the address and then yields true, so the opener always
        // reports success.
        return OpenCfmmcSite(
            r, [this](const QUrl& u) { return opened << u.toString(), true; }, [this] { ++keyQueries; });
    }
};

TEST(CfmmcOpening, AutomaticOnceADayTheButtonAlways) {
    Opening o;
    EXPECT_EQ(o.run(o.request(0)), TCfmmcOpenResult::Opened);
    EXPECT_EQ(o.run(o.request(0)), TCfmmcOpenResult::NotDue);
    EXPECT_EQ(o.run(o.request(1)), TCfmmcOpenResult::Opened);
    EXPECT_EQ(o.run(o.request(1)), TCfmmcOpenResult::Opened);
    EXPECT_EQ(o.opened.size(), 3);
    EXPECT_TRUE(o.opened[0].startsWith("https://investor.example.test/loginByKey.do?companyID=0123"));
    EXPECT_EQ(o.keyQueries, 0);
    TCfmmcOpenRequest manual = o.request(0);
    manual.AutoLogin = false;
    // On the next day the marker no longer holds the opening back, so NotDue can only come from
    // AutoLogin being off.
    manual.Now = manual.Now.addDays(1);
    EXPECT_EQ(o.run(manual), TCfmmcOpenResult::NotDue);
}

TEST(CfmmcOpening, WithoutAKeyTheButtonOpensTheRootAndAsksForTheKey) {
    Opening o;
    TCfmmcOpenRequest r = o.request(1);
    // An empty token is enough to fall back to the root, even with the key id present.
    r.Login.Token.clear();
    EXPECT_EQ(o.run(r), TCfmmcOpenResult::Opened);
    EXPECT_EQ(o.opened, QStringList{"https://investor.example.test/"});
    EXPECT_EQ(o.keyQueries, 1);
}

TEST(CfmmcOpening, ASiteThatIsNoWebAddressIsNeverOpened) {
    Opening o;
    // Button mode with a complete login, so neither the marker nor a missing key can be the cause
    // of the refusal.
    TCfmmcOpenRequest r = o.request(1);
    r.Site = QUrl("file:///usr/bin/");
    EXPECT_EQ(o.run(r), TCfmmcOpenResult::NotWebAddress);
    EXPECT_TRUE(o.opened.isEmpty());
}

} // namespace

#include "mainwin/AccountRequestHeads.h"
#include "mainwin/BillFile.h"
#include "platform/Gbk.h"

namespace {

TLoginInfo loginRecord() {
    auto l = zeroRecord<TLoginInfo>();
    setFieldText(l.FundAccount, "80001");
    setFieldText(l.Password, "111111");
    setFieldText(l.Station, "127.0.0.1;00AABBCCDDEE");
    return l;
}

TEST(AccountRequestHeads, HeadsFromTheLoginRecord) {
    auto fromDialog = zeroRecord<TAppointmentReqParam>();
    setFieldText(fromDialog.FundPassword, "222222");
    fromDialog.SerialNo = 7;
    // Two sources are merged: the fund password and serial number stay as the dialog gave them,
    // while account, password and station come from the login record. The branch number is trimmed
    // first and then cut to fit.
    const TAppointmentReqParam a = FillAppointmentHeader(fromDialog, loginRecord(), " 12345678 ");
    EXPECT_EQ(fieldText(a.FundAccount), "80001");
    EXPECT_EQ(fieldText(a.Password), "111111");
    EXPECT_EQ(fieldText(a.FundPassword), "222222");
    EXPECT_EQ(fieldText(a.Station), "127.0.0.1;00AABBCCDDEE");
    EXPECT_EQ(fieldText(a.BranchNo), "123456"); // the member's width
    EXPECT_EQ(int(a.SerialNo), 7);
    EXPECT_EQ(int(ConfirmBillInput(loginRecord(), "20240830").BillDate), 20240830);
    // A text that is no number gives date 0.
    EXPECT_EQ(int(ConfirmBillInput(loginRecord(), "x").BillDate), 0);
    // Password carries the fund password being checked, not the login password 111111.
    EXPECT_EQ(fieldText(CheckFundPassInput(loginRecord(), "222222").Password), "222222");
    const TBankReqParam bank = BankRequestHead(loginRecord());
    EXPECT_EQ(fieldText(bank.Station), "127.0.0.1;00AABBCCDDEE");
    EXPECT_EQ(fieldText(bank.OccurBalance), QString());
}

TEST(BillFile, WrittenInGbkWithCrLfAndNamedByKind) {
    QTemporaryDir dir;
    const QString path = dir.filePath(BillFile::kFileName);
    // The text mixes both line ends on purpose: a lone line feed gains a carriage return, and an
    // existing pair is not doubled.
    ASSERT_TRUE(BillFile::Write(path, "交易结算单\r\n第二行\n第三行"));
    QFile f(path);
    // Opened without the Text flag, so the bytes are compared exactly as they lie on disk.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), gbk::encode("交易结算单\r\n第二行\r\n第三行"));
    EXPECT_FALSE(BillFile::Write(dir.filePath("missing/bill.prn"), "x"));
    EXPECT_EQ(BillFile::ProposedName(false, QDate(2024, 9, 2)), "20240902日帐单.txt");
    EXPECT_EQ(BillFile::ProposedName(true, QDate(2024, 9, 2)), "202409月帐单.txt");
}

} // namespace
