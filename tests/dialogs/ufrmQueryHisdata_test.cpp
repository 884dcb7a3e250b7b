// The history dialog: its date rules, the rate limit, the page chain against simbroker
// with Page Down to the end, and the export read back.

#include "DialogsAgainstSimbroker.h"

#include "AnswerBuilder.h"

#include "dialogs/DialogGrid.h"
#include "mainwin/uRCCommnGrid.h"
#include "platform/grid/TGridModel.h"
#include "dialogs/HistoryChecks.h"
#include "dialogs/SaveFileQuestion.h"
#include "dialogs/uDialogSupport.h"
#include "foundation/ui/DialogRunner.h"
#include "PromptTexts.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "support/Screenshot.h"

#include <QDateEdit>
#include <QFileDialog>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

// Each row breaks a rule, or in the first row none, and names the single message expected back.
// Where two rules break at once, the row fixes which is tested first: an order query from 2
// September to 2 September has both dates on the trading day, and the start date is the one
// reported. The span is the difference in days, so 25 August to 1 September counts as 7 and
// passes, while 24 August to 1 September counts as 8 and fails.
TEST(HistoryDates, RulesInTheirOrderForEachKind) {
    const int trading = 20240902;
    const QDate d(2024, 9, 2);
    // An empty message stands for a range that is accepted.
    struct Case {
        THistoryKind kind;
        QDate start, end;
        const char* message;
    } cases[] = {
        {THistoryKind::Orders, d.addDays(-8), d.addDays(-1), ""},
        {THistoryKind::Orders, d.addDays(-9), d.addDays(-1), "查询跨度不能大于7天"},
        {THistoryKind::Orders, d.addDays(-1), d.addDays(-2), "查询起始日期不能大于结束日期"},
        {THistoryKind::Orders, d, d, "查询起始日期不能大于等于当前日期"},
        {THistoryKind::Deals, d.addDays(-1), d, "查询结束日期不能大于等于当前日期"},
        // Transfers look at the end date first.
        {THistoryKind::Transfers, d.addDays(1), d, "查询结束日期不能大于等于当前日期"},
        {THistoryKind::Transfers, d.addDays(-2), d.addDays(-3), "查询起始日期不能大于结束日期"},
        {THistoryKind::Transfers, d.addDays(-9), d.addDays(-1), "查询跨度不能大于7天"},
    };
    // The start date is printed on failure because the rows have no names of their own.
    for (const Case& c : cases)
        EXPECT_EQ(ValidateHistoryDates(c.kind, c.start, c.end, trading), QString::fromUtf8(c.message))
            << c.start.toString().toStdString();
    // Without a trading date only the span rules hold.
    EXPECT_EQ(ValidateHistoryDates(THistoryKind::Orders, d, d, 0), QString());
}

// Stands in for the main window with the link up and its own rate check open, so a query held back
// in these tests was held back by the dialog itself.
class CountingHost : public IHistoryHost {
public:
    bool IsTradeLinkUp() override { return true; }
    bool QueryRateAllowed() override { return true; }
    void QueryHisEntrust(int, int, const QString&) override { ++sent; }
    void QueryHisBusiness(int, int, const QString&) override { ++sent; }
    void QueryHisTransfer(int, int, const QString&) override { ++sent; }
    QColor StatusColor(const QString&) override { return Qt::black; }
    int ExportGrid(const TGridModel&) override { return exportResult; }
    // One counter for orders, deals and transfers together; a test that must tell them apart has
    // to override the query method.
    int sent = 0;
    // Handed back unchanged by ExportGrid, so a test can choose success (1), failure (-1) or
    // cancel (0) without a file being written.
    int exportResult = 1;
};

// The clock is a lambda over a local variable, so the test moves time itself instead of waiting.
// Clicks fall at 5000, 5999 and 6000 ms: the first is sent, the second is 999 ms later and
// refused, the third is exactly 1000 ms after the first and sent. Since the third comes just 1 ms
// after the refused click, a refusal must not restart the interval.
TEST(HistoryDialog, ASecondQueryWithinOneSecondShowsTheRateMessage) {
    ScriptedPromptService prompts;
    CountingHost host;
    qint64 now = 5'000;
    TfrmQueryHisdata dialog(host, [&] { return now; });
    dialog.SetTradingDate(20240902);
    dialog.show();
    auto* query = dialog.findChild<QPushButton*>("btnQryEntrust");
    QTest::mouseClick(query, Qt::LeftButton);
    now += 999;
    QTest::mouseClick(query, Qt::LeftButton);
    now += 1;
    QTest::mouseClick(query, Qt::LeftButton);
    EXPECT_EQ(host.sent, 2);
    EXPECT_EQ(promptTexts(prompts), QStringList{"请不要在短时间内频繁执行查历史操作，请稍候重试！"});
    // The six dates open on the day before the trading date.
    for (const char* name : {"dtpQryEntrustStart", "dtpQryBusinEnd", "dtpQryBankStart"})
        EXPECT_EQ(dialog.findChild<QDateEdit*>(name)->date(), QDate(2024, 9, 1)) << name;
}

// No query has been answered here, so the grid holds no position to continue from, and the key
// must not turn into a first-page query.
TEST(HistoryDialog, PageDownWithoutAStoredPositionDoesNothing) {
    CountingHost host;
    TfrmQueryHisdata dialog(host);
    dialog.show();
    QTest::keyClick(dialog.findChild<QTableView*>("AdvGridQueryHisEntrust"), Qt::Key_PageDown);
    EXPECT_EQ(host.sent, 0);
}

TEST(HistoryDialog, EveryTextHasItsTranslationKey) {
    CountingHost host;
    TfrmQueryHisdata dialog(host);
    EXPECT_EQ(MissingTranslationKeys(&dialog, "SQuillmark"), QStringList());
    EXPECT_EQ(UnnamedTextControls(&dialog), QStringList());
}

// Whole pages chain with Page Down on the last row: the next page goes with the stored
// position and is appended; a short page ends the chain.
TEST(HistoryDialog, WholePagesChainToTheEndWithPageDown) {
    // Records the position of each order query in place of counting it, so the inherited counter
    // stays at 0 for orders in this test.
    class PositionsHost : public CountingHost {
    public:
        QStringList positions;
        void QueryHisEntrust(int, int, const QString& p) override { positions << p; }
    } host;
    TfrmQueryHisdata dialog(host);
    dialog.SetTradingDate(20240902);
    dialog.show();
    // Row i carries order number first + i and position 900000 - first - i, so page(1, 50) runs
    // from order 1 at 899999 to order 50 at 899950. A new row is started between rows but not
    // before the first, which would otherwise leave an empty one in front.
    auto page = [](int first, int count) {
        AnswerBuilder a(1505);
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                a.row();
            a.with("init_date", "20240830").with("entrust_no", first + i).with("entrust_bs", i % 2 ? "2" : "1")
                .with("position_str", QString::number(900000 - first - i));
        }
        return a.open();
    };
    // The main window's query-grid logic fills the dialog's grid.
    TRCCommnGrid logic([] { return QStringList(); });
    // A reference to the dialog's own model: FillGrid below plays the part of the arriving answer,
    // and the dialog's key handling then sees the rows, Hint and Tag it left.
    TGridModel& orders = dialog.Grid(THistoryKind::Orders);
    auto* view = dialog.findChild<QTableView*>("AdvGridQueryHisEntrust");
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnQryEntrust"), Qt::LeftButton);
    // The first page is asked for with the fixed start position 99999999. Later entries in this
    // list come from the grid's Hint.
    ASSERT_EQ(host.positions, QStringList{"99999999"});
    // The last argument is the position to continue from, and it ends up in Hint. The answer built
    // by page() is a temporary that lives until this call returns.
    logic.FillGrid(orders, *page(1, 50), GridFill::HisEntrust, "899951");
    EXPECT_EQ(orders.Hint, "899951");
    orders.SetRow(10);
    QTest::keyClick(view, Qt::Key_PageDown); // not on the last row
    EXPECT_EQ(host.positions.size(), 1);
    // Row 0 is the header, so the 50 orders sit in rows 1 to 50 and row 50 is the last. The Down
    // key asks for the next page there just as Page Down does.
    orders.SetRow(50);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(host.positions, QStringList({"99999999", "899951"}));
    // Sending the request marks the grid as waiting for a further page and takes the position out
    // of Hint. With Hint empty, another key press has nothing to send, so the same page is not
    // fetched and appended twice.
    EXPECT_EQ(orders.Tag, TfrmQueryHisdata::kNextPageTag);
    EXPECT_TRUE(orders.Hint.isEmpty());
    // Because Tag says next page, these 20 rows go below the 50 already there, giving 70. Filling
    // also puts Tag back to the first-page value, so an answer that no page request preceded
    // replaces the rows.
    logic.FillGrid(orders, *page(51, 20), GridFill::HisEntrust, "899931");
    EXPECT_EQ(FilledRowCount(orders), 70);
    EXPECT_EQ(orders.CellByName("EntrustNo", 70), "70");
    EXPECT_EQ(orders.Tag, TfrmQueryHisdata::kFirstPageTag);
    // The page after the last one brings nothing; the chain ends there.
    orders.SetRow(70);
    // The 20-row page still brought a position, 899931, so one more request goes out; the dialog
    // does not judge the end by the number of rows.
    QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_EQ(host.positions, QStringList({"99999999", "899951", "899931"}));
    AnswerBuilder none(1505);
    none.empty({"init_date", "entrust_no", "position_str"});
    // An answer without rows and without a position leaves the 70 rows alone and Hint empty. That
    // is what stops the chain: the next Page Down finds no position and the list stays at three
    // requests.
    logic.FillGrid(orders, *none.open(), GridFill::HisEntrust, QString());
    EXPECT_EQ(FilledRowCount(orders), 70);
    QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_EQ(host.positions.size(), 3);
    // A first page replaces the rows.
    logic.FillGrid(orders, *page(1, 3), GridFill::HisEntrust, "899998");
    // Three rows rather than 73 show that the empty answer also ended the appending.
    EXPECT_EQ(FilledRowCount(orders), 3);
}

// Export reduces the host's three results to two: 1 stays 1, while -1 and 0 both become 0. The
// caller cannot tell failure from cancel by the return value; the difference is the error prompt,
// which is why three exports leave just two prompts.
TEST(HistoryDialog, ExportSaysWhatHappenedAndNothingWhenCancelled) {
    ScriptedPromptService prompts;
    CountingHost host;
    TfrmQueryHisdata dialog(host);
    EXPECT_EQ(dialog.Export(THistoryKind::Orders), 1);
    host.exportResult = -1;
    EXPECT_EQ(dialog.Export(THistoryKind::Deals), 0);
    host.exportResult = 0;
    EXPECT_EQ(dialog.Export(THistoryKind::Transfers), 0);
    EXPECT_EQ(promptTexts(prompts), QStringList({"数据导出成功！", "数据导出失败！"}));
    EXPECT_EQ(prompts.prompts()[1].kind, PromptService::Kind::Error);
}

// The fixture itself implements the host interface, so queries from the dialog travel to the
// simulated broker and their answers come back through the event loop. Tests must pump events
// before looking at the grid.
class HistoryDialogAgainstSimbroker : public DialogsAgainstSimbroker {};

TEST_F(HistoryDialogAgainstSimbroker, PagesChainedToTheEndAndExportedAsCsv) {
    ASSERT_NO_FATAL_FAILURE(loginAs(QStringLiteral("80001"), QStringLiteral("111111")));
    ScriptedPromptService prompts;
    ScriptedDialogRunner runner;
    TfrmQueryHisdata dialog(*static_cast<IHistoryHost*>(this));
    // The dialog is a local of the test, so this pointer is good for the length of the test body;
    // it is set before the first query goes out.
    historyGrids.dialog = &dialog;
    dialog.SetTradingDate(session.tradingDate().toInt());
    dialog.SetShowFareFee(true);
    dialog.show();
    // 25 August to 1 September differ by 7 days, the widest span the date rules accept.
    dialog.findChild<QDateEdit*>("dtpQryEntrustStart")->setDate(QDate(2024, 8, 25));
    dialog.findChild<QDateEdit*>("dtpQryEntrustEnd")->setDate(QDate(2024, 9, 1));

    // Seven days hold fewer orders than a page: one answer, no stored position.
    std::size_t expected = 0;
    // The expected count is read from the broker's own history for the same account and dates, so
    // the test holds no fixed number that a change of the sample data would break.
    for (const auto& day : server->services().history().days("80001", "20240825", "20240901"))
        expected += day.orders.size();
    // With no orders in the range the wait for the first filled row could not succeed, so the test
    // stops here with a clearer reason.
    ASSERT_GT(expected, 0u);

    TGridModel& orders = dialog.Grid(THistoryKind::Orders);
    auto* view = dialog.findChild<QTableView*>("AdvGridQueryHisEntrust");
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnQryEntrust"), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return FilledRowCount(orders) > 0; })) << window.calls.join('\n').toStdString();
    const auto asked = server->control().requestsOf(1505);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].field("position_str"), "99999999");
    EXPECT_EQ(asked[0].field("begin_date"), "20240825");
    EXPECT_EQ(asked[0].field("end_date"), "20240901");
    EXPECT_EQ(std::size_t(FilledRowCount(orders)), expected);
    // A short page: Page Down on its last row asks once more and gets nothing.
    orders.SetRow(orders.RowCount() - 1);
    QTest::keyClick(view, Qt::Key_PageDown);
    // The second answer changes nothing that could be waited for. The test therefore waits for the
    // request to be logged, then pumps events for a short while so that the answer can arrive
    // before the rows are counted again.
    ASSERT_TRUE(waitJournal(1505, 2));
    pumpFor(100);
    EXPECT_EQ(std::size_t(FilledRowCount(orders)), expected);
    QTest::keyClick(view, Qt::Key_PageDown);
    // Gives a wrongly sent third request time to show up; without it the count of two could pass
    // too early.
    pumpFor(50);
    EXPECT_EQ(server->control().requestsOf(1505).size(), 2u);
    qmtest::SaveScreenshot(dialog, "frmQueryHisdata");

    // The export writes the grid as shown, header first, each cell followed by ",".
    QTemporaryDir out;
    const QString path = out.filePath("orders.csv");
    // The step has to be registered before Export, which runs the save dialog inside the call. It
    // checks the suggested file name without its folder, then redirects the export to the
    // temporary directory.
    runner.expect("dlgSave", [&](QDialog& d) {
        auto& files = static_cast<QFileDialog&>(d);
        EXPECT_EQ(files.selectedFiles().value(0).section('/', -1), "历史委托查询.csv");
        files.selectFile(path);
        d.accept();
    });
    EXPECT_EQ(dialog.Export(THistoryKind::Orders), 1);
    EXPECT_EQ(promptTexts(prompts).last(), "数据导出成功！");
    const std::optional<QStringList> read = ReadGbkLines(path);
    ASSERT_TRUE(read);
    const QStringList lines = *read;
    // RowCount includes the header row, and so does the file, so the two agree without an
    // adjustment.
    ASSERT_EQ(lines.size(), orders.RowCount());
    EXPECT_TRUE(lines[0].startsWith("委托日期,委托时间,委托号,合约代码,"));
    EXPECT_TRUE(lines[1].startsWith(orders.CellByName("EntrustDate", 1) + ',' + orders.CellByName("EntrustTime", 1) + ','));
    EXPECT_TRUE(lines.last().endsWith(','));
    // A cancelled save shows nothing.
    const qsizetype shown = prompts.prompts().size();
    // No step is registered for this save dialog, so no file is accepted and the export counts as
    // cancelled.
    EXPECT_EQ(dialog.Export(THistoryKind::Orders), 0);
    EXPECT_EQ(prompts.prompts().size(), shown);

    // Transfers come in one answer and have no pages; the days before the trading date.
    auto* tabs = dialog.findChild<QTabWidget*>("pgcHisData");
    tabs->setCurrentIndex(2);
    EXPECT_FALSE(dialog.findChild<QWidget*>("lbl5")->isVisible());
    std::size_t transfers = 0;
    for (const auto& day : server->services().history().days("80001", "20240826", "20240901"))
        transfers += day.transfers.size();
    // The end date is left as SetTradingDate opened it, the day before the trading date. The sum
    // above runs to 20240901, which fits a trading date of 2 September 2024.
    dialog.findChild<QDateEdit*>("dtpQryBankStart")->setDate(QDate(2024, 8, 26));
    pumpFor(1000); // the dialog's own rate limit
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnQryBank"), Qt::LeftButton);
    ASSERT_TRUE(waitJournal(418, 1));
    TGridModel& bank = dialog.Grid(THistoryKind::Transfers);
    // The sample data may hold no transfers for these days. Then the sent request is all that can
    // be checked, as waiting for a filled row would time out.
    if (transfers > 0) {
        ASSERT_TRUE(pumpUntil([&] { return FilledRowCount(bank) > 0; }));
        EXPECT_EQ(std::size_t(FilledRowCount(bank)), transfers);
        EXPECT_FALSE(bank.CellByName("OccruBala", 1).isEmpty());
    }
}

} // namespace
