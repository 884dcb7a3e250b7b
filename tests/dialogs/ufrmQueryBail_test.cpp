// The margin list: its filters over the contract list and the refresh limit of 10 seconds,
// and the list as simbroker gives it.

#include "DialogsAgainstSimbroker.h"

#include "dialogs/BailFilter.h"
#include "dialogs/DialogGrid.h"
#include "platform/grid/TGridModel.h"
#include "dialogs/ufrmQueryBail.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "support/Screenshot.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The fields in order begin with the exchange code, the contract code and its name, and end with
// the margin ratio and its percent sign. The lines are chosen so that the filters overlap: two
// contracts share an exchange, two a ratio of 10%, and three the value 10 in the fourth field.
const QStringList kLines = {
    "F1,SR501,白糖501,10,1,1,1000,8%",   "F3,rb2410,螺纹钢2410,10,1,1,500,10%",
    "F3,cu2410,铜2410,5,10,1,500,12.5%", "F4,IF2409,沪深300指数2409,300,0.2,1,20,12%",
    "F2,m2501,豆粕2501,10,1,1,1000,10%",
};

QStringList codesOf(const QList<QStringList>& rows) {
    QStringList out;
    // value(1) gives an empty string for a row that is too short, where an index would fail.
    for (const QStringList& r : rows)
        out << r.value(1);
    return out;
}

TEST(BailFilter, ExchangeAndFieldFilters) {
    TBailFilter f;
    // The filter compares Exchange with this text to see whether the exchange matters at all, and
    // "*" as the value lets every row through. The first check therefore tests the exchange alone.
    f.AllText = "全部";
    f.Exchange = "上海";
    f.Value = "*";
    EXPECT_EQ(codesOf(FilterBailLines(kLines, f)), QStringList({"rb2410", "cu2410"}));
    // The rows come back with the exchange code F3 already replaced by its name.
    EXPECT_EQ(FilterBailLines(kLines, f)[0][0], "上海");

    f.Exchange = "全部";
    // The field number leaves out the exchange column, so field 0 is the contract code at index 1
    // and field 6 the ratio at index 7. Code and name match on a part of the text: "2410" finds
    // both names that end in it. The ratio matches with or without its percent sign, while "0.20"
    // misses "0.2".
    struct Case {
        int field;
        const char* value;
        QStringList codes;
    } cases[] = {
        {0, "rb", {"rb2410"}},          // upper-cased on both sides
        {1, "2410", {"rb2410", "cu2410"}},
        {6, "10", {"rb2410", "m2501"}}, // the ratio without its "%"
        {6, "12.5%", {"cu2410"}},
        {3, "0.2", {"IF2409"}},
        {3, "0.20", {}}, // the other numbers compare as texts
        {2, "10", {"SR501", "rb2410", "m2501"}},
    };
    for (const Case& c : cases) {
        f.Field = c.field;
        f.Value = QString::fromUtf8(c.value);
        EXPECT_EQ(codesOf(FilterBailLines(kLines, f)), c.codes) << c.field << ' ' << c.value;
    }
    // An unknown exchange code gives an empty name.
    EXPECT_EQ(ExchangeName("F9"), QString());
}

// Supplies the fixed contract lines and counts the queries. The count is how the tests tell a
// refresh that was sent from one that was refused.
class BailHost : public IBillHost {
public:
    int queries = 0;
    bool IsTradeLinkUp() override { return true; }
    void ConfirmBill(std::function<void(bool, const QString&)> then) override { then(true, {}); }
    void PostLoginStep() override {}
    QStringList ContractLines() override { return kLines; }
    void QueryBailInfo() override { ++queries; }
};

TEST(MarginList, ASecondRefreshWithinTenSecondsIsRefused) {
    ScriptedPromptService prompts;
    BailHost host;
    qint64 now = 100'000;
    // The window reads its clock through this lambda, in milliseconds, so the test lets time pass
    // by adding to now.
    TfrmQueryBail window(host, [&] { return now; });
    window.show();
    // The window fills itself from the host's lines when shown, before any query.
    EXPECT_EQ(FilledRowCount(window.Grid()), kLines.size());
    auto* refresh = window.findChild<QPushButton*>("btnRefresh");
    // The filters are set so that the checks after the click can prove that a refresh resets them.
    window.findChild<QComboBox*>("cbbExchType")->setCurrentIndex(2);
    window.findChild<QLineEdit*>("edtQueryValue")->setText("m");
    QTest::mouseClick(refresh, Qt::LeftButton);
    EXPECT_EQ(host.queries, 1);
    EXPECT_EQ(window.findChild<QComboBox*>("cbbExchType")->currentIndex(), 0);
    EXPECT_TRUE(window.findChild<QLineEdit*>("edtQueryValue")->text().isEmpty());
    now += 9'000;
    QTest::mouseClick(refresh, Qt::LeftButton);
    EXPECT_EQ(host.queries, 1);
    ASSERT_EQ(prompts.prompts().size(), 1);
    EXPECT_EQ(prompts.prompts()[0].text, "请不要在短时间内频繁执行此刷新操作，请稍候重试！");
    // Ten seconds to the millisecond are enough. The refused click at nine seconds did not start
    // the wait anew, or this one, a second later, would be refused as well.
    now += 1'000;
    QTest::mouseClick(refresh, Qt::LeftButton);
    EXPECT_EQ(host.queries, 2);
}

TEST(MarginList, EnterRunsTheFilterAndBlanksCannotBeTyped) {
    BailHost host;
    TfrmQueryBail window(host);
    window.show();
    auto* value = window.findChild<QLineEdit*>("edtQueryValue");
    // The blank is dropped as it is typed, so "c u" becomes "cu". Return then runs the filter
    // without the query button, and the lower-case text finds cu2410.
    QTest::keyClicks(value, "c u");
    EXPECT_EQ(value->text(), "cu");
    QTest::keyClick(value, Qt::Key_Return);
    ASSERT_EQ(FilledRowCount(window.Grid()), 1);
    // The columns are named by their index in the contract line, so "1" is the contract code; data
    // rows start at 1 below the header.
    EXPECT_EQ(window.Grid().CellByName("1", 1), "cu2410");
}

TEST(MarginList, EveryTextHasItsTranslationKey) {
    BailHost host;
    TfrmQueryBail window(host);
    EXPECT_EQ(MissingTranslationKeys(&window, "SQuillmark"), QStringList());
    EXPECT_EQ(UnnamedTextControls(&window), QStringList());
}

class MarginListAgainstSimbroker : public DialogsAgainstSimbroker {};

TEST_F(MarginListAgainstSimbroker, ListsTheContractsSimbrokerGives) {
    ASSERT_NO_FATAL_FAILURE(loginAs(QStringLiteral("80001"), QStringLiteral("111111")));
    ASSERT_EQ(trade->SendQueryBailInfo(query()).Status, TSendStatus::Sent);
    // Sent just means the request is on its way. The window takes its rows from the session's
    // lines, so it must not be built before the list is complete.
    ASSERT_TRUE(pumpUntil([&] { return window.has("ContractListLoaded"); })) << window.calls.join('\n').toStdString();
    const QStringList lines = session.contractLines();
    ASSERT_FALSE(lines.isEmpty());
    TfrmQueryBail list(*static_cast<IBillHost*>(this));
    list.show();
    EXPECT_EQ(FilledRowCount(list.Grid()), lines.size());
    qmtest::SaveScreenshot(list, "frmQueryBail");
    // The fourth entry of the combo is the exchange that the rows below must all show.
    list.findChild<QComboBox*>("cbbExchType")->setCurrentIndex(3);
    QTest::mouseClick(list.findChild<QPushButton*>("btnQuery"), Qt::LeftButton);
    // Without this the loop below would pass on an empty list and prove nothing.
    ASSERT_GT(FilledRowCount(list.Grid()), 0);
    for (int r = 1; r <= FilledRowCount(list.Grid()); ++r)
        EXPECT_EQ(list.Grid().CellByName("0", r), "上海");
}

} // namespace
