/*
 * Feeds built answers for the contract list (1510), combination contracts (1533), the contract
 * check (1002) and the price check (1003) through the receive path and compares the recorded
 * window calls, the session's contract lines and the files in the test folder. The list grows in
 * the session page by page and reaches its file once complete. The price check reads the trading
 * unit out of those same comma-separated lines, so the order of their fields ties the two groups
 * together. The flags in w.state decide which window an answer reaches and must be set before
 * run().
 */
#include "TradeAnswerFakes.h"

#include "comm/uContractList.h"

#include <QFile>

namespace {

// The marker text keeps a file that does not exist apart from an empty one. It holds no CR LF, so
// the paging test counts 0 lines for a file not yet written.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// One contract row of the contract list answer.
AnswerBuilder& contractRow(AnswerBuilder& a, const QString& code, const char* step = "1",
                           const QString& name = QStringLiteral("白糖"), const char* cursor = "") {
    // Exchange and name carry blanks that the finished line must not show. A caller may set a
    // field again afterwards, as the format test does with hold_unit, and the later value counts.
    // The paging cursor travels in futu_position_str of the row.
    return a.with("futu_exch_type", " F1 ")
        .with("contract_code", code)
        .with("contract_name", " " + name + " ")
        .with("amount_per_hand", "10")
        .with("futu_price_step", step)
        .with("hold_unit", "1")
        .with("limited_amount", "1000")
        .with("open_bail_ratio", "0.08")
        .with("drop_unit", "1")
        .with("futu_position_str", cursor);
}

// ---- contract line format -------------------------------------------------------------

struct LineCase {
    const char* step;
    const char* hold;
    const char* ratio;
    QString name;
    QString line;
};

// A line holds exchange, code, name, amount per hand, price step, hold unit, limited amount, bail
// ratio in percent, drop unit and the number of decimals of the step. Numbers lose trailing zeros
// first: step 0.2000 becomes 0.2 with 1 decimal, 0.05 gives 2, and ratio 0.125 becomes 12.5%.
class ContractLineFormat : public TradeAnswerTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ContractLineFormat, RowBecomesTheLineAndTheFileHoldsItInGbkWithCrLf) {
    const LineCase& c = GetParam();
    AnswerBuilder a = answer(1510);
    contractRow(a, "SR501", c.step, c.name).with("hold_unit", c.hold).with("open_bail_ratio", c.ratio);
    ASSERT_TRUE(run(a));
    ASSERT_EQ(session.contractLines(), QStringList{c.line});
    // Readers find a field by its position, so a name with a comma must not add an eleventh part.
    EXPECT_EQ(c.line.split(u',').size(), 10);
    EXPECT_EQ(readFile(ContractList::bailInfoPath(folder.path())), gbk::encode(c.line) + "\r\n");
    EXPECT_TRUE(w.has("ContractListLoaded"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContractLineFormat,
    ::testing::Values(LineCase{"0.2", "1", "0.08", "白糖", "F1,SR501,白糖,10,0.2,1,1000,8%,1,1"},
                      LineCase{"1", "5", "0.08", "白糖", "F1,SR501,白糖,10,1,5,1000,8%,1,0"},
                      LineCase{"0.05", "1", "0.125", "白糖", "F1,SR501,白糖,10,0.05,1,1000,12.5%,1,2"},
                      LineCase{"0.2000", "2.50", "0.1", "白糖", "F1,SR501,白糖,10,0.2,2.5,1000,10%,1,1"},
                      // A comma in the name becomes the full-width comma: the fields stay in place.
                      LineCase{"1", "1", "0.08", "白糖,一号", "F1,SR501,白糖，一号,10,1,1,1000,8%,1,0"}));

TEST_F(TradeAnswerTest, ContractLineWithAValueThatIsNoNumberEndsTheListWithAReason) {
    AnswerBuilder a = answer(1510);
    contractRow(a, "SR501").row();
    contractRow(a, "SR505").with("futu_price_step", "abc");
    ASSERT_TRUE(run(a));
    // The good row before the bad one stays in the session, but the list does not count as loaded:
    // no file is written and the window is not told that it is complete.
    EXPECT_EQ(session.contractLines().size(), 1);
    EXPECT_TRUE(w.has("status(0,『查询合约保证金信息』失败：合约SR505的futu_price_step不是数字)"))
        << w.calls.join('\n').toStdString();
    EXPECT_FALSE(w.has("ContractListLoaded"));
    EXPECT_FALSE(QFile::exists(ContractList::bailInfoPath(folder.path())));
}

// ---- paging ---------------------------------------------------------------------------

AnswerBuilder page(int rows, int first, const char* cursor) {
    // Only the last row gets the given cursor, the others get "x", so a handler that took the
    // cursor from another row would ask for the wrong page. Codes count up from first, which keeps
    // them distinct across pages.
    AnswerBuilder a = answer(1510);
    for (int i = 0; i < rows; ++i) {
        // row() starts a further row, so it belongs between rows; calling it for the first one as
        // well would give one row too many.
        if (i > 0)
            a.row();
        contractRow(a, QStringLiteral("C%1").arg(first + i), "1", "n", i == rows - 1 ? cursor : "x");
    }
    return a;
}

TEST_F(TradeAnswerTest, ContractListPaging) {
    struct Step {
        int rows;
        const char* cursor;
        QStringList expected; // calls of the main window for this page
    };
    // A page of 200 rows is full and asks for the next one with its last cursor; a shorter or
    // empty page ends the list. Cursors are compared as text with the earlier ones, not just the
    // last: A, B, A stops at the third page. When paging stops this way the rows received are kept
    // and the list still counts as loaded, so 3 pages give 600 lines.
    const struct {
        const char* name;
        std::vector<Step> pages;
        int lines;
    } cases[] = {
        {"short page ends the list", {{150, "150", {"ContractListLoaded"}}}, 150},
        {"full page asks the next one", {{200, "200", {"QueryBailInfo(200)"}}}, 200},
        {"exactly 200 then an empty page",
         {{200, "200", {"QueryBailInfo(200)"}}, {0, "", {"ContractListLoaded"}}},
         200},
        {"full pages advance",
         {{200, "200", {"QueryBailInfo(200)"}},
          {200, "400", {"QueryBailInfo(400)"}},
          {3, "403", {"ContractListLoaded"}}},
         403},
        {"cursor that does not advance stops paging",
         {{200, "200", {"QueryBailInfo(200)"}},
          {200,
           "200",
           {"log(0)", "status(0,合约列表分页位置未前进，列表到此结束：200)", "ContractListLoaded"}}},
         400},
        {"cursor that returns to an earlier one stops paging",
         {{200, "A", {"QueryBailInfo(A)"}},
          {200, "B", {"QueryBailInfo(B)"}},
          {200, "A", {"log(0)", "status(0,合约列表分页位置未前进，列表到此结束：A)", "ContractListLoaded"}}},
         600},
        {"full page without cursor stops paging",
         {{200, "", {"log(0)", "status(0,合约列表分页位置未前进，列表到此结束：)", "ContractListLoaded"}}},
         200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An emptied list must also start without remembered cursors: the second case ends with
        // cursor 200 still open and the third begins with 200 again, which has to count as
        // progress.
        session.clearContractLines();
        QFile::remove(ContractList::bailInfoPath(folder.path()));
        int first = 0;
        for (const Step& s : c.pages) {
            w.calls.clear();
            // A page without rows still needs its field names, or it would not look like an answer
            // of this query.
            AnswerBuilder a = s.rows ? page(s.rows, first, s.cursor)
                                     : answer(1510).empty({"futu_exch_type", "contract_code"});
            first += s.rows;
            ASSERT_TRUE(run(a));
            EXPECT_EQ(w.calls, s.expected);
        }
        EXPECT_EQ(session.contractLines().size(), c.lines);
        // The file is written once, when the list is complete.
        const bool complete = c.pages.back().expected.contains("ContractListLoaded");
        // A list still waiting for its next page must have left no file, hence the count of 0 for
        // a case such as the single full page.
        EXPECT_EQ(readFile(ContractList::bailInfoPath(folder.path())).count("\r\n"), complete ? c.lines : 0);
    }
}

TEST_F(TradeAnswerTest, FailedContractPageKeepsTheListAndAsksNothing) {
    session.appendContractLine("F1,A,n,10,1,1,1,8%,1,0");
    ASSERT_TRUE(run(answer(1510).fails("-61", "  系统忙  ")));
    EXPECT_EQ(w.calls, QStringList{"status(0,『查询合约保证金信息』失败：系统忙)"});
    EXPECT_EQ(session.contractLines().size(), 1);
}

// ---- combination contracts -------------------------------------------------------------

TEST_F(TradeAnswerTest, CombinationContractsGoToTheFileOfTheirExchange) {
    // Blanks around the id and the exchange are removed while the one inside "SP a2501&a2505"
    // stays. Both rows name F2 once trimmed, so they share one file in the order of the answer.
    ASSERT_TRUE(run(answer(1533)
                        .with("arbicontract_id", " SP a2501&a2505 ")
                        .with("futu_exch_type", "F2")
                        .row()
                        .with("arbicontract_id", "SPC a2501&m2501")
                        .with("futu_exch_type", " F2 ")));
    EXPECT_EQ(readFile(folder.filePath("F2AC.dat")), QByteArray("SP a2501&a2505\r\nSPC a2501&m2501\r\n"));
    EXPECT_EQ(w.calls, (QStringList{"status(0,)", "RefreshArbiContracts"}));
}

TEST_F(TradeAnswerTest, CombinationAnswerWithoutRowsLeavesTheFile) {
    // The exchange is known from the rows alone. An answer without rows names no file, so the list
    // saved earlier must keep its contents.
    QFile f(folder.filePath("F1AC.dat"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old\r\n");
    f.close();
    ASSERT_TRUE(run(answer(1533).empty({"arbicontract_id", "futu_exch_type"})));
    EXPECT_EQ(readFile(folder.filePath("F1AC.dat")), QByteArray("old\r\n"));
}

TEST_F(TradeAnswerTest, ExchangeCodeThatIsNoExchangeNamesNoFile) {
    // The exchange code becomes part of a file name, as in F2AC.dat, so it has to match a known
    // code exactly. "../F1" would otherwise lead out of the folder and "F1/x" into a subfolder;
    // lower case and the empty code are refused too.
    for (const char* exch : {"F5", "../F1", "f1", "F1/x", ""}) {
        SCOPED_TRACE(exch);
        w.calls.clear();
        // With a receive time, which this answer never shows.
        ASSERT_TRUE(run(answer(1533).with("arbicontract_id", "SP x").with("futu_exch_type", exch),
                        QStringLiteral("09:30:00 001 ->")));
        EXPECT_TRUE(w.has(QStringLiteral("hint(-1,『查询组合合约代码』失败：交易所代码无效：") +
                          QString(exch).trimmed() + ")"))
            << w.calls.join('\n').toStdString();
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{});
    }
    EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath("../F1AC.dat")));
}

// ---- contract check routing ------------------------------------------------------------

struct RouteCase {
    const char* name;
    std::function<void(TOrderWindowsState&)> state;
    const char* contract; // of the answer; nullptr: a failed answer without contract
    QStringList expected;
};

class ContractCheckRouting : public TradeAnswerTest, public ::testing::WithParamInterface<RouteCase> {};

// The panel's contract is set first and each case changes the state on top of it, so SR501 stays
// in the panel unless the case clears it. An answer whose contract differs from that of the window
// in charge is dropped, which keeps a late answer from filling in another contract's prices.
TEST_P(ContractCheckRouting, AnswerGoesOnlyToTheWindowOfItsContract) {
    const RouteCase& c = GetParam();
    w.state.PanelContract = "SR501";
    c.state(w.state);
    AnswerBuilder a = answer(1002);
    if (c.contract)
        a.with("contract_code", c.contract)
            .with("futu_exch_type", "F3")
            .with("futu_price_step", "0.2")
            .with("uplimited_price", "5000")
            .with("downlimited_price", "4000.50")
            .with("buy_high_price", "4500")
            .with("sale_low_price", "4501");
    else
        a.fails("-1", "无此合约");
    ASSERT_TRUE(run(a));
    QStringList calls = w.calls;
    // The log entry says nothing about the routing, so it is taken out before the comparison.
    calls.removeAll("log(0)");
    EXPECT_EQ(calls, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContractCheckRouting,
    ::testing::Values(RouteCase{"panel", [](auto&) {}, "SR501", {"PanelCheck(SR501,F3,200)"}},
                      RouteCase{"panel other case", [](auto&) {}, "sr501", {"PanelCheck(sr501,F3,200)"}},
                      RouteCase{"panel other contract", [](auto&) {}, "CF501", {}},
                      RouteCase{"panel empty box", [](auto& s) { s.PanelContract.clear(); }, "CF501", {}},
                      RouteCase{"panel failure",
                                [](auto&) {},
                                nullptr,
                                {"PanelCheckFailed", "status(0,『检查合约代码』失败：无此合约)"}},
                      RouteCase{"mini",
                                [](auto& s) {
                                    s.MiniEntrustShowing = true;
                                    s.MiniContract = "CF501";
                                },
                                "CF501",
                                {"MiniCheck(1,CF501)"}},
                      RouteCase{"mini, panel's contract",
                                [](auto& s) {
                                    // The panel does hold SR501, but an open compact window takes
                                    // over the checks, so the answer is not passed back to the
                                    // panel.
                                    s.MiniEntrustShowing = true;
                                    s.MiniContract = "CF501";
                                },
                                "SR501",
                                {}},
                      RouteCase{"mini failure",
                                [](auto& s) {
                                    s.MiniEntrustShowing = true;
                                    s.MiniContract = "CF501";
                                },
                                nullptr,
                                {"MiniCheck(0,)"}},
                      RouteCase{"cancel-and-reprice",
                                [](auto& s) {
                                    s.ModiPriceShowing = true;
                                    s.ModiPriceContract = "m2501";
                                },
                                "m2501",
                                {"ModiLimits(5000,4000.5,0.2)"}},
                      RouteCase{"cancel-and-reprice, panel's contract",
                                [](auto& s) {
                                    s.ModiPriceShowing = true;
                                    s.ModiPriceContract = "m2501";
                                },
                                "SR501",
                                {}},
                      RouteCase{"reverse open buy",
                                [](auto& s) {
                                    s.ReverseOpenPending = true;
                                    s.ReverseOpenContract = "cu2501";
                                    // Side 1 buys and takes sale_low_price, 4501; side 2 sells and
                                    // takes buy_high_price, 4500. The lock cases choose their
                                    // price the same way.
                                    s.ReverseOpenSide = 1;
                                },
                                "cu2501",
                                {"ReverseOpen(4501,5000,4000.5)"}},
                      RouteCase{"reverse open sell",
                                [](auto& s) {
                                    s.ReverseOpenPending = true;
                                    s.ReverseOpenContract = "cu2501";
                                    s.ReverseOpenSide = 2;
                                },
                                "cu2501",
                                {"ReverseOpen(4500,5000,4000.5)"}},
                      RouteCase{"reverse open, late answer of the panel",
                                [](auto& s) {
                                    // The panel asked for SR501 before the reverse open began. Its
                                    // late answer must not supply the price of the cu2501 order.
                                    s.ReverseOpenPending = true;
                                    s.ReverseOpenContract = "cu2501";
                                    s.ReverseOpenSide = 2;
                                },
                                "SR501",
                                {}},
                      RouteCase{"lock sell",
                                [](auto& s) {
                                    s.LockPending = true;
                                    s.LockContract = "cu2501";
                                    s.LockSide = 2;
                                },
                                "cu2501",
                                {"Lock(4500,F3,200)"}},
                      RouteCase{"lock, other contract",
                                [](auto& s) {
                                    s.LockPending = true;
                                    s.LockContract = "cu2501";
                                    s.LockSide = 1;
                                },
                                "cu2505",
                                {}},
                      RouteCase{"exchange lookup",
                                [](auto& s) {
                                    // The lookup comes before the open compact window: the
                                    // exchange alone is handed over and no MiniCheck follows.
                                    s.ExchangeLookup = true;
                                    s.LookupContract = "cu2501";
                                    s.MiniEntrustShowing = true;
                                },
                                "cu2501",
                                {"Lookup(F3)"}}),
    [](const auto& info) {
        // GoogleTest accepts letters, digits and underscores in these names, so "mini, panel's
        // contract" becomes mini__panel_s_contract. Names must stay different after the
        // replacement. The cast is needed because isalnum is undefined for a negative char.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

// ---- price check --------------------------------------------------------------------------

TEST_F(TradeAnswerTest, PossibleAmountIsRoundedDownToTheTradingUnit) {
    // Direction 1 opens and uses the hold unit, the sixth field of the line; the other directions
    // use the drop unit, the ninth. 17 lots at unit 5 give 17 / 5 = 3 whole units, so 15. A unit
    // that is zero, negative or no integer counts as 1, as does a contract missing from the list,
    // and leaves 17.
    const struct {
        const char* name;
        const char* line; // the contract's line in the list, or nullptr
        const char* direction;
        long long available;
        QString shown;
    } cases[] = {
        {"opening unit 5", "F1,SR501,n,10,1,5,1000,8%,1,0", "1", 17, "PanelAmounts(15,40)"},
        {"closing unit 1", "F1,SR501,n,10,1,5,1000,8%,1,0", "2", 17, "PanelAmounts(17,40)"},
        {"closing unit 3", "F1,SR501,n,10,1,5,1000,8%,3,0", "4", 17, "PanelAmounts(15,40)"},
        {"unit 0 counts as 1", "F1,SR501,n,10,1,0,1000,8%,1,0", "1", 17, "PanelAmounts(17,40)"},
        {"negative unit counts as 1", "F1,SR501,n,10,1,-5,1000,8%,1,0", "1", 17, "PanelAmounts(17,40)"},
        {"unit that is no integer", "F1,SR501,n,10,1,2.5,1000,8%,1,0", "1", 17, "PanelAmounts(17,40)"},
        {"contract not in the list", nullptr, "1", 17, "PanelAmounts(17,40)"},
        {"code in another case", "F1,sr501,n,10,1,5,1000,8%,1,0", "1", 17, "PanelAmounts(15,40)"},
        {"nothing available", "F1,SR501,n,10,1,5,1000,8%,1,0", "1", 0, "PanelAmounts(0,40)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse one code with different units, so a line left from the case before could
        // be the one found.
        session.clearContractLines();
        if (c.line)
            session.appendContractLine(c.line);
        w.calls.clear();
        w.state.PanelContract = "SR501";
        w.state.PanelDirection = c.direction;
        // The largest order amount passes through without rounding: with unit 3 it stays 40, where
        // rounding would give 39.
        ASSERT_TRUE(
            run(answer(1003).with("enable_amount", qint64(c.available)).with("max_entrust_amount", 40LL)));
        EXPECT_EQ(w.calls, (QStringList{"status(1,『检查委托价格』返回成功)", c.shown}));
    }
}

TEST_F(TradeAnswerTest, PossibleAmountGoesToTheCompactWindowWithItsOwnContract) {
    session.appendContractLine("F1,SR501,n,10,1,5,1000,8%,1,0");
    // The units differ so that the result tells whose line was used: unit 2 of CF501 makes 17 into
    // 16, while the panel's unit 5 would give 15.
    session.appendContractLine("F1,CF501,n,5,5,2,1000,8%,1,0");
    w.state.PanelContract = "SR501";
    w.state.PanelDirection = "1";
    w.state.MiniEntrustShowing = true;
    w.state.MiniContract = "CF501";
    w.state.MiniDirection = "1";
    ASSERT_TRUE(run(answer(1003).with("enable_amount", "17").with("max_entrust_amount", "40")));
    EXPECT_EQ(w.calls, (QStringList{"status(1,『检查委托价格』返回成功)", "MiniAmounts(16,40)"}));
}

TEST_F(TradeAnswerTest, FailedPriceCheckReportsWhereTheUserLooks) {
    ASSERT_TRUE(run(answer(1003).fails("-3", " 价格超出涨跌停 ")));
    EXPECT_EQ(w.calls, QStringList{"status(0,『检查委托价格』失败：价格超出涨跌停)"});
    w.calls.clear();
    // With the compact window open the reason goes there alone, without the status line's prefix.
    w.state.MiniEntrustShowing = true;
    ASSERT_TRUE(run(answer(1003).fails("-3", " 价格超出涨跌停 ")));
    EXPECT_EQ(w.calls, QStringList{"MiniHint(0,价格超出涨跌停)"});
}

TEST_F(TradeAnswerTest, PriceCheckWithAmountsThatAreNoNumbersShowsNothingWrong) {
    w.state.PanelContract = "SR501";
    // One unreadable amount turns the whole answer into a failure; the readable 40 is not shown
    // alone, and no success is reported first.
    ASSERT_TRUE(run(answer(1003).with("enable_amount", "x").with("max_entrust_amount", "40")));
    EXPECT_EQ(w.calls, QStringList{"status(0,『检查委托价格』失败：应答中的可下单量不是整数)"});
}

} // namespace

namespace {

// The contract file's bytes written out by hand: code page 936, CR LF after every line.
TEST_F(TradeAnswerTest, ContractFileGoldenBytes) {
    // These expected bytes do not pass through gbk::encode, as those of the format test do, so a
    // mistake in the encoder cannot cancel itself out here. The steps 0.5 and 10 also give the
    // last field its values 1 and 0.
    AnswerBuilder a = answer(1510);
    contractRow(a, "SR501", "0.5", QStringLiteral("白糖")).row();
    contractRow(a, "cu2501", "10", QStringLiteral("铜"));
    ASSERT_TRUE(run(a));
    EXPECT_EQ(readFile(ContractList::bailInfoPath(folder.path())),
              QByteArray("F1,SR501,\xB0\xD7\xCC\xC7,10,0.5,1,1000,8%,1,1\r\n"
                         "F1,cu2501,\xCD\xAD,10,10,1,1000,8%,1,0\r\n"));
}

} // namespace
