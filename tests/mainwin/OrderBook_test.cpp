// The order book against simbroker: marks by click, Ctrl-click and keys, cancelling one, the
// marked and all orders, with every question; and the grid's sorting and colours.

#include "ClientAgainstSimbroker.h"

#include "foundation/ui/PromptService.h"
#include "mainwin/OrderBook.h"
#include "mainwin/uHoldTotals.h"
#include "mainwin/uRCCommnGrid.h"
#include "platform/grid/TGridModel.h"
#include "platform/grid/TGridView.h"
#include "support/Screenshot.h"

#include <QTest>

namespace {

// Accepts every cancel and keeps the numbers in sending order; requests to cancel everything at
// the server are only counted.
struct RecordingCancels : ICancelSender {
    bool SendWithdraw(const TEntrustReqParam& order) override {
        const std::int32_t number = order.EntrustNo; // a packed field: read by value
        numbers.push_back(number);
        return true;
    }
    bool SendWithdrawAll() override {
        ++all;
        return true;
    }
    std::vector<std::int32_t> numbers;
    int all = 0;
};

// Covers all prompts since the service was created, plain notices as well as questions.
QStringList promptTexts(const ScriptedPromptService& prompts) {
    QStringList out;
    for (const auto& p : prompts.prompts())
        out << p.text;
    return out;
}

// A pending-order grid with rows (number, status, code, side).
void fillRows(TGridModel& grid, const QList<QStringList>& rows) {
    // One row more than the data, because row 0 is the header; entry i lands in grid row i + 1.
    grid.SetRowCount(int(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i) {
        grid.SetCellByName("EntrustNo", i + 1, rows[i][0]);
        grid.SetCellByName("Status", i + 1, rows[i][1]);
        // value() gives an empty text for a missing entry, so rows may consist of just a number
        // and a status.
        grid.SetCellByName("ContractCode", i + 1, rows[i].value(2));
        grid.SetCellByName("EntrustBS", i + 1, rows[i].value(3));
        grid.SetCellByName("EntrustKP", i + 1, QStringLiteral("开仓"));
    }
}

// Runs the book without a server: cancels end in a recorder, and the link and the ask-first
// preference are plain members that a test can flip halfway.
class OrderBookTest : public ::testing::Test {
protected:
    void SetUp() override {
        TRCCommnGrid::SetUpGrid(grid);
        TRCCommnGrid::SetUpGrid(query);
        book.SetGrid(0, &grid);
        book.SetGrid(1, &query);
    }
    Session session;
    // Declared before the book, which takes its address during construction.
    RecordingCancels cancels;
    bool linkUp = true;
    bool ask = true;
    QStringList log;
    TGridModel grid{QStringLiteral("AdvGridEntrust")};
    TGridModel query{QStringLiteral("AdvGridQueryEntrust")};
    // The clock stands at 09:30:01.005 so that log lines can be compared in full. The link and ask
    // functions read their members at each call. The functions left empty are not needed by the
    // tests on this book.
    TOrderBook book{{&session, &cancels, [this] { return linkUp; },
                     [this](const QString& line) { log << line; }, [] { return QTime(9, 30, 1, 5); },
                     [this] { return ask; }, [] { return false; }, {}, {}}};
};

TEST_F(OrderBookTest, OrderNumbersThatAreNoPositiveNumberAreNeverCancelled) {
    // The long number exceeds the 32-bit range, whose top is 2147483647, so it must be refused
    // rather than wrapped into some other order's number.
    for (const char* bad : {"", "0", "-1", "12a", "1.5", "99999999999", " "})
        EXPECT_FALSE(book.WithdrawEntrust(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(cancels.numbers.empty());
    EXPECT_TRUE(log.isEmpty());
    // Spaces around a valid number are allowed.
    EXPECT_TRUE(book.WithdrawEntrust(QStringLiteral(" 17 ")));
    EXPECT_EQ(cancels.numbers, std::vector<std::int32_t>{17});
    // The milliseconds are padded to three digits, 5 becoming 005.
    EXPECT_EQ(log, QStringList{QStringLiteral("09:30:01 005 ->委托撤单，委托号：17")});
}

TEST_F(OrderBookTest, DeleteAndCancelAllSkipRowsWithoutAPositiveNumber) {
    ScriptedPromptService prompts;
    prompts.answer(true);
    fillRows(grid, {{"-3", "已报"}, {"5", "已报"}, {"x", "部成"}});
    // A plain click marks just its row and the two Ctrl-clicks add theirs, so all three orders are
    // marked.
    book.ClickRow(0, 1, false);
    book.ClickRow(0, 2, true);
    book.ClickRow(0, 3, true);
    // The current row is one that cannot be cancelled; Delete still works on the marked orders,
    // and of those only 5 has a usable number.
    grid.SetRow(1);
    EXPECT_TRUE(book.KeyDown(0, Qt::Key_Delete));
    EXPECT_EQ(cancels.numbers, std::vector<std::int32_t>{5});

    cancels.numbers.clear();
    // With type 1 the cancel looks for the last cancellable order, and neither remaining row
    // qualifies.
    session.updateOperator([](TROperator& op) { op.WithDrawAllType = 1; });
    fillRows(grid, {{"-3", "已报"}, {"x", "部成"}});
    prompts.answer(true);
    book.CancelAll(); // no order with a positive number: nothing is sent
    EXPECT_TRUE(cancels.numbers.empty());
}

TEST_F(OrderBookTest, MarksFollowClicksCtrlClicksAndKeys) {
    fillRows(grid, {{"1", "已报"}, {"2", "已报"}, {"3", "已报"}, {"4", "已报"}});
    // Two visible rows make the page size that the PageUp and PageDown cases below rely on.
    grid.SetVisibleWindow(1, 2);
    book.ClickRow(0, 2, false);
    EXPECT_EQ(book.Marks(0), QStringList{"2"});
    book.ClickRow(0, 4, true);
    EXPECT_EQ(book.Marks(0), QStringList({"2", "4"}));
    // Ctrl-click on a marked row takes its mark away and leaves the others.
    book.ClickRow(0, 2, true);
    EXPECT_EQ(book.Marks(0), QStringList{"4"});
    book.RightClickRow(0, 4); // marked already: kept as it is
    EXPECT_EQ(book.Marks(0), QStringList{"4"});
    book.RowChanging(0, 1, true); // with Ctrl the marks stay
    EXPECT_EQ(book.Marks(0), QStringList{"4"});
    // Without Ctrl a row change replaces all marks by the new row.
    book.RowChanging(0, 1, false);
    EXPECT_EQ(book.Marks(0), QStringList{"1"});

    struct Case {
        int from;
        int key;
        int to;
    };
    // Left and Right act like Up and Down, and the page keys move by the two visible rows. Targets
    // stay within the data rows: PageUp from 4 gives 2, but from 2 it stops at 1, and PageDown
    // from 3 stops at 4.
    for (const Case c : {Case{1, Qt::Key_Up, 1}, Case{1, Qt::Key_Down, 2}, Case{4, Qt::Key_Right, 4},
                         Case{3, Qt::Key_Left, 2}, Case{4, Qt::Key_PageUp, 2}, Case{2, Qt::Key_PageUp, 1},
                         Case{1, Qt::Key_PageDown, 3}, Case{3, Qt::Key_PageDown, 4}}) {
        // Each case sets its own starting row, so none depends on where the previous key led.
        grid.SetRow(c.from);
        EXPECT_EQ(TOrderBook::TargetRow(c.key, grid), c.to) << c.from << " " << c.key;
        book.KeyDown(0, c.key);
        EXPECT_EQ(book.Marks(0), QStringList{QString::number(c.to)});
    }
    // A key that does not move the row gives -1.
    EXPECT_EQ(TOrderBook::TargetRow(Qt::Key_A, grid), -1);
}

TEST_F(OrderBookTest, CancelQuestionsAndRefusals) {
    ScriptedPromptService prompts;
    fillRows(grid, {{"7", "已成"}, {"8", "已报"}, {"9", ""}});
    book.DoubleClickRow(0, 3); // no status: nothing
    // A filled order is refused with a notice, so no answer has to be prepared for it.
    book.DoubleClickRow(0, 1);
    prompts.answer(false);
    book.DoubleClickRow(0, 2);
    EXPECT_TRUE(cancels.numbers.empty());
    prompts.answer(true);
    book.DoubleClickRow(0, 2);
    EXPECT_EQ(cancels.numbers, std::vector<std::int32_t>{8});
    // This cancel adds the second 8 to the numbers but no prompt to the list.
    ask = false;
    book.DoubleClickRow(0, 2); // no question without the preference
    linkUp = false;
    // With the link down, all three ways to cancel show the same message and send nothing.
    book.DoubleClickRow(0, 2);
    book.CancelMarked(0);
    book.CancelAll();
    EXPECT_EQ(cancels.numbers, std::vector<std::int32_t>({8, 8}));
    // Six prompts in order: the refusal, the question answered no, the same question answered yes,
    // and three times the lost link.
    EXPECT_EQ(promptTexts(prompts),
              QStringList({"委托状态为已成时不可撤单！", "真的要撤消委托号为[8]的委托单吗？",
                           "真的要撤消委托号为[8]的委托单吗？", "交易服务器断开连接，请稍候重试！",
                           "交易服务器断开连接，请稍候重试！", "交易服务器断开连接，请稍候重试！"}));
    EXPECT_EQ(prompts.prompts()[0].caption, "操作提示");
    EXPECT_EQ(prompts.prompts()[1].caption, "撤单确认");
}

TEST_F(OrderBookTest, CancelAllByEachType) {
    ScriptedPromptService prompts;
    int entrustQueries = 0;
    // A book of its own, with the position display switched on and both query functions counted.
    // The order query counts only when it is called with the cursor "99999999".
    TOrderBook all{{&session, &cancels, [] { return true; }, {}, {}, [] { return true; }, [] { return true; },
                    [&](const QString& cursor) { entrustQueries += cursor == "99999999"; },
                    [&] { ++entrustQueries; }}};
    all.SetGrid(0, &grid);
    all.SetGrid(1, &query);
    // Only the filled order 12 is never picked; the other three statuses count as cancellable
    // here.
    fillRows(grid, {{"11", "已报"}, {"12", "已成"}, {"13", "部成"}, {"14", "撤废"}});
    struct Case {
        int type;
        const char* question;
        std::vector<std::int32_t> cancelled;
        int server;
    };
    // Type 0 takes every cancellable row, type 1 just the last of them, type 2 the marked one.
    // Type 3 sends a single request to the server instead of separate cancels, and type 4 does
    // nothing.
    const Case cases[] = {
        {0, "真的要撤消当前全部可见委托单吗？", {11, 13, 14}, 0},
        {1, "真的撤销委托界面最后一次发出的可撤委托吗？", {14}, 0},
        {2, "真的要撤消所选委托吗？", {13}, 0},
        {3, "真的要撤销全部可撤委托吗？", {}, 1},
        {4, nullptr, {}, 0},
    };
    for (const Case& c : cases) {
        cancels.numbers.clear();
        cancels.all = 0;
        session.updateOperator([&](TROperator& op) { op.WithDrawAllType = std::uint8_t(c.type); });
        // Marks order 13 anew for each type: type 2 needs it, and the others show that the marks
        // are gone afterwards.
        all.ClickRow(0, 3, false);
        // The prompts pile up over the loop, so the count before the call is the index of this
        // type's question.
        const qsizetype before = prompts.prompts().size();
        // Type 4 asks nothing and leaves this answer unused, which does no harm as it is the last
        // case.
        prompts.answer(true);
        all.CancelAll();
        EXPECT_EQ(cancels.numbers, c.cancelled) << c.type;
        EXPECT_EQ(cancels.all, c.server) << c.type;
        EXPECT_TRUE(all.Marks(0).isEmpty()) << c.type;
        if (c.question)
            EXPECT_EQ(prompts.prompts().value(before).text, QString::fromUtf8(c.question)) << c.type;
        else
            EXPECT_EQ(prompts.prompts().size(), before) << c.type;
    }
    EXPECT_EQ(entrustQueries, 2); // type 0: the orders and, with "显示持仓", the positions
}

TEST_F(OrderBookTest, HeaderClicksStepTheDirectionAndKeepTheLastOrder) {
    // The numbers are chosen so that sorting as text would show: descending text would give 2, 10,
    // 1 instead of 10, 2, 1.
    fillRows(grid, {{"2", "已报"}, {"10", "已报"}, {"1", "已报"}});
    const int col = grid.ColumnByName("EntrustNo");
    auto numbers = [&] {
        QStringList out;
        for (int r = 1; r < grid.RowCount(); ++r)
            out << grid.CellByName("EntrustNo", r);
        return out;
    };
    TOrderBook::HeaderClick(grid, col);
    EXPECT_EQ(grid.SortDirection, 1);
    EXPECT_EQ(numbers(), QStringList({"10", "2", "1"}));
    TOrderBook::HeaderClick(grid, col);
    EXPECT_EQ(grid.SortDirection, 2);
    EXPECT_EQ(numbers(), QStringList({"1", "2", "10"}));
    // The third click switches the sorting off without restoring the original sequence; the rows
    // stay as the second click left them.
    TOrderBook::HeaderClick(grid, col);
    EXPECT_EQ(grid.SortDirection, 0);
    EXPECT_EQ(numbers(), QStringList({"1", "2", "10"}));
    // Another column starts again at direction 1, whatever the previous column had reached.
    TOrderBook::HeaderClick(grid, grid.ColumnByName("Status"));
    EXPECT_EQ(grid.SortColumn, grid.ColumnByName("Status"));
    EXPECT_EQ(grid.SortDirection, 1);

    // A new grid has no sort column, so -1 afterwards shows that the click was ignored.
    TGridModel one(QStringLiteral("AdvGridQueryEntrust"));
    TRCCommnGrid::SetUpGrid(one);
    TOrderBook::HeaderClick(one, 0); // one data row: not sorted
    EXPECT_EQ(one.SortColumn, -1);
}

TEST_F(OrderBookTest, SortingAPositionGridKeepsItsTotalsOnTop) {
    TGridModel hold(QStringLiteral("AdvGridQueryHold"));
    TRCCommnGrid::SetUpGrid(hold);
    hold.SetRowCount(4);
    const char* codes[] = {"a2409", "c2409", "b2409"};
    for (int r = 1; r <= 3; ++r) {
        hold.SetCellByName("ContractCode", r, QString::fromLatin1(codes[r - 1]));
        hold.SetCellByName("EntrustBS", r, QStringLiteral("买"));
        hold.SetCellByName("TotalHold", r, QString::number(r));
    }
    // Adds a buy and a sell subtotal above the three contracts; the sell one appears although all
    // rows are buys.
    THoldTotals::AddHoldTotals(hold);
    ASSERT_EQ(hold.CellByName("ContractCode", 1), "买持小计");
    // The last argument makes the sort leave the subtotals out. A first click sorts descending, so
    // the contracts below them run c, b, a.
    TOrderBook::HeaderClick(hold, hold.ColumnByName("ContractCode"), true);
    QStringList order;
    for (int r = 1; r < hold.RowCount(); ++r)
        order << hold.CellByName("ContractCode", r);
    EXPECT_EQ(order, QStringList({"买持小计", "卖持小计", "c2409", "b2409", "a2409"}));
}

TEST_F(OrderBookTest, CellColoursByTagStatusAndMark) {
    // These values hold blue in the high byte and red in the low one, so 0x0000FF is expected
    // further down as pure red.
    book.StatusColours[9] = 0x00FF00;  // ColorAllOver
    book.StatusColours[3] = 0x0000FF;  // ColorReported
    fillRows(grid, {{"1", "已成", "SR409", "买入"}, {"2", "已报", "SR409", "卖出"}, {"3", "废", "SR409", "-"}});
    auto colours = [&](int row, const char* column) {
        // Starts from empty colours each time, so a brush the book does not set stays invalid and
        // can be tested for.
        TCellColors c;
        book.GetCellColor(grid, row, grid.ColumnByName(column), c);
        return c;
    };
    EXPECT_EQ(colours(1, "Status").FontColor, QColor(0, 0xFF, 0));
    EXPECT_EQ(colours(2, "Status").FontColor, QColor(0xFF, 0, 0));
    // A status without a colour of its own falls back to black, as does a side that is neither buy
    // nor sell.
    EXPECT_EQ(colours(3, "Status").FontColor, QColor(Qt::black));
    EXPECT_EQ(colours(1, "EntrustBS").FontColor, QColor(0x80, 0, 0));
    EXPECT_EQ(colours(2, "EntrustBS").FontColor, QColor(0, 0x80, 0));
    EXPECT_EQ(colours(3, "EntrustBS").FontColor, QColor(Qt::black));
    // Even rows get a light grey background; odd rows get none.
    EXPECT_EQ(colours(2, "ContractCode").Brush, QColor(0xF5, 0xF5, 0xF5));
    EXPECT_FALSE(colours(1, "ContractCode").Brush.isValid());
    book.ClickRow(0, 1, false);
    // The mark's colour takes the place of the row's usual background.
    EXPECT_EQ(colours(1, "ContractCode").Brush, grid.ActiveRowColor);
}

// ---- against simbroker ----------------------------------------------------------------------

class OrderBookAgainstSimbroker : public LoggedInAgainstSimbroker {
protected:
    void loggedIn() override {
        TRCCommnGrid::SetUpGrid(grid);
        book.SetGrid(0, &grid);
    }
    // Gives the order numbers of the single cancels (1005) in the order simbroker received them; a
    // cancel of everything travels as 1059 and is not included.
    std::vector<int> cancelledNumbers() const {
        std::vector<int> out;
        for (const auto& e : server->control().requestsOf(1005))
            out.push_back(e.field(QStringLiteral("entrust_no")).toInt());
        return out;
    }
    TGridModel grid{QStringLiteral("AdvGridEntrust")};
    // Takes a function instead of a pointer, so trade is looked up when a cancel is sent and not
    // when the fixture is constructed.
    TBusCancelSender bus{[this] { return trade.get(); }};
    // Asks before every cancel and follows the real link state.
    TOrderBook book{{&session, &bus, [this] { return routing.Links.IsLinkUp(0); }, {}, {}, [] { return true; },
                     [] { return false; }, {}, {}}};
};

TEST_F(OrderBookAgainstSimbroker, DoubleClickCtrlClickDeleteAndCancelAll) {
    ScriptedPromptService prompts;
    const int filled = placeOrder(order("SR409", "1", "1", "6360", "2"));
    const int a = placeOrder(order("CF501", "2", "1", "15525", "3"));
    const int b = placeOrder(order("CF501", "2", "1", "15520", "1"));
    const int c = placeOrder(order("CF501", "2", "1", "15515", "1"));
    ASSERT_GT(filled, 0);
    ASSERT_GT(c, 0);
    // The statuses are written by hand, not read from simbroker, so the refusal below depends on
    // this table alone.
    fillRows(grid, {{QString::number(filled), "已成", "SR409", "买入"},
                    {QString::number(a), "已报", "CF501", "卖出"},
                    {QString::number(b), "已报", "CF501", "卖出"},
                    {QString::number(c), "已报", "CF501", "卖出"}});

    book.DoubleClickRow(0, 1); // filled: refused with its status
    prompts.answer(true);
    book.DoubleClickRow(0, 2);
    // The cancel crosses the bus, so the journal has to be awaited before its numbers are
    // compared.
    ASSERT_TRUE(waitJournal(1005, 1));
    EXPECT_EQ(cancelledNumbers(), std::vector<int>{a});

    // The double click left row 2 marked. The Ctrl-clicks therefore add rows 3 and 4 and remove
    // row 2, and order a is not cancelled twice.
    book.ClickRow(0, 3, true);
    book.ClickRow(0, 4, true);
    book.ClickRow(0, 2, true); // un-marked again
    grid.SetRow(3);
    prompts.answer(true);
    book.KeyDown(0, Qt::Key_Delete);
    // The count covers the whole journal: the first cancel and the two new ones.
    ASSERT_TRUE(waitJournal(1005, 3));
    EXPECT_EQ(cancelledNumbers(), std::vector<int>({a, b, c}));
    // One question covers both marked orders.
    EXPECT_EQ(promptTexts(prompts), QStringList({"委托状态为已成时不可撤单！",
                                                 QStringLiteral("真的要撤消委托号为[%1]的委托单吗？").arg(a),
                                                 "真的要撤消所选委托吗？"}));

    session.updateOperator([](TROperator& op) { op.WithDrawAllType = 3; });
    prompts.answer(true);
    book.CancelAll();
    ASSERT_TRUE(waitJournal(1059, 1));
    // Cancelling everything adds no single cancels, so their number is still three.
    EXPECT_EQ(server->control().requestsOf(1005).size(), 3u);
}

TEST_F(OrderBookAgainstSimbroker, ScreenshotWithMarkedRowsAndASortedHeader) {
    QList<QStringList> rows;
    const char* codes[] = {"CF501", "SR409", "m2409", "CF501", "SR409"};
    const char* prices[] = {"15525", "5700", "3400", "14000", "6300"};
    for (int i = 0; i < 5; ++i) {
        // Even entries sell and odd ones buy, matching the side texts put into the rows below.
        const int no = placeOrder(order(codes[i], i % 2 ? "1" : "2", "1", prices[i], "1"));
        ASSERT_GT(no, 0);
        rows << QStringList{QString::number(no), "已报", codes[i], i % 2 ? "买入" : "卖出"};
    }
    fillRows(grid, rows);
    for (int r = 1; r < grid.RowCount(); ++r) {
        grid.SetCellByName("EntrustPrice", r, QString::fromLatin1(prices[r - 1]));
        grid.SetCellByName("EntrustAmount", r, QStringLiteral("1"));
        grid.SetCellByName("RealAmount", r, QStringLiteral("0"));
    }
    // The view paints through the model, so the book's colours reach the picture by this hook.
    grid.OnGetCellColor = [this](TGridModel& g, int row, int pos, TCellColors& c) { book.GetCellColor(g, row, pos, c); };
    // Sorted before the clicks, so that the marks go to rows at their final places.
    TOrderBook::HeaderClick(grid, grid.ColumnByName("EntrustPrice"));
    book.ClickRow(0, 2, false);
    book.ClickRow(0, 4, true);
    EXPECT_EQ(book.Marks(0).size(), 2);
    TGridView view(&grid);
    // The height allows 19 pixels for each of the five orders: 24 + 95 + 8 = 127.
    view.resize(1000, 24 + 5 * 19 + 8);
    view.show();
    // The picture is saved but not compared here; only the number of marks is checked.
    qmtest::SaveScreenshot(view, "mainwin_order_book_marked_sorted");
}

} // namespace
