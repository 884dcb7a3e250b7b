// The price pages against simbroker: what scrolling, pinning and the combination page ask
// the push server for (its journal), quotes reaching the rows in view, the watch lists and
// "加入自选". Each page with moving quotes is saved as a screenshot.

#include "ClientAgainstSimbroker.h"
#include "PushRecordBuilder.h"

#include "comm/SubscriptionRegistry.h"
#include "comm/uHqCache.h"
#include "mainwin/PriceSubscriptions.h"
#include "mainwin/WatchLists.h"
#include "mainwin/uRCPriceGrid.h"
#include "platform/Gbk.h"
#include "platform/grid/TGridModel.h"
#include "platform/grid/TGridView.h"
#include "support/Screenshot.h"

#include <QFile>

namespace {

// Joins the parts by hand: the subscriptions send real requests to simbroker, while quotes wait in
// gui.events until a test hands them to the logic.
class PricePagesAgainstSimbroker : public LoggedInAgainstSimbroker {
protected:
    void loggedIn() override {
        // Whatever the login itself requested is removed, so the counts in the tests start from
        // zero.
        server->control().clearJournal();
        for (int page = 0; page < TRCPriceGrid::kPages; ++page)
            logic.SetGrid(page, &grids[std::size_t(page)]);
    }

    // The codes of every request of a function and sub-type since the journal was cleared.
    QStringList journalCodes(int functionNo, int subType = -1) const {
        // Codes are kept in the order they were requested, with repeats, because the tests compare
        // the full sequence and not a set. Combination rows carry their code in another field, so
        // that one is tried first.
        QStringList codes;
        for (const auto& e : server->control().requestsOf(functionNo)) {
            if (subType >= 0 && e.subType != subType)
                continue;
            for (const auto& row : e.rows)
                codes << (row.contains("arbicontract_id") ? row.value("arbicontract_id") : row.value("contract_code"));
        }
        return codes;
    }
    std::size_t count(int functionNo) const { return server->control().requestsOf(functionNo).size(); }
    // Waits for the requests and a little longer, so that a request too many would be seen.
    void settle(int functionNo, std::size_t n) {
        // A failed assertion leaves just this function; the calling test goes on and reports its
        // own comparisons too.
        ASSERT_TRUE(waitJournal(functionNo, n));
        pumpUntil([] { return false; }, 100);
    }

    std::vector<std::pair<QString, QString>> exchangeCodes(const char* exchange) const {
        std::vector<std::pair<QString, QString>> codes;
        for (const auto& c : config().contracts)
            if (c.exchange == QLatin1String(exchange))
                codes.emplace_back(c.code, c.name);
        return codes;
    }

    // Hands the quotes that reached the hand-over since event `from` to the page shown.
    void handOverQuotes(std::size_t from) {
        // The events are not removed, so a call with the same starting index hands over the
        // earlier quotes again, followed by any new ones.
        for (std::size_t i = from; i < gui.events.size(); ++i) {
            const HandOverEvent& e = gui.events[i];
            if (e.kind == HandOverEvent::Quote) {
                // The cache is filled before the logic sees the quote, since the logic was given
                // this cache and may look there.
                cache.StoreQuote(readHqRecord(e.bytes));
                logic.HandOverQuote(e.bytes);
            } else if (e.kind == HandOverEvent::ArbiQuote) {
                logic.HandOverArbiQuote(e.bytes);
            }
        }
    }

    void saveScreenshot(TGridModel& grid, const char* name, int rows) {
        TGridView view(&grid);
        // The height allows 24 pixels for the header, 19 for each row and 8 to spare, so the
        // requested rows fit in the picture.
        view.resize(1150, 24 + rows * 19 + 8);
        view.show();
        qmtest::SaveScreenshot(view, name);
    }

    bool pushUp = true;
    TSubscriptionRegistry registry;
    // The push connection is looked up on each use, so the object may be built before the
    // connection exists. The registry is held by reference and has to be declared first.
    TPriceSubscriptions subscriptions{registry, [this] { return push.get(); }, [this] { return pushUp; }};
    THqCache cache;
    TRCPriceGrid logic{&cache, [] { return 1000u; }};
    std::array<TGridModel, TRCPriceGrid::kPages> grids{
        TGridModel(QStringLiteral("AdvGridPrice_Select")), TGridModel(QStringLiteral("AdvGridPrice_ZZ")),
        TGridModel(QStringLiteral("AdvGridPrice_DL")),     TGridModel(QStringLiteral("AdvGridPrice_SH")),
        TGridModel(QStringLiteral("AdvGridPrice_ZJ")),     TGridModel(QStringLiteral("AdvGridPrice_Arbit"))};
};

TEST_F(PricePagesAgainstSimbroker, ScrollingSendsExactlyTheDifferencesAndPinnedCodesStay) {
    TGridModel& zz = grids[1];
    logic.LoadCodes(zz, 1, exchangeCodes("F1"));
    logic.SetActivePage(1);
    ASSERT_GE(zz.RowCount(), 10);
    auto code = [&](int row) { return zz.CellByName("Code", row); };

    zz.SetVisibleWindow(1, 3); // rows 1..3 fit; row 4 is half shown
    subscriptions.SubscribeVisible(zz, 1);
    // Each new view and each pin adds one 620200 request, the snapshot. The journal is not cleared
    // in between, so the awaited number rises from 1 to 6 through the test.
    settle(620200, 1);
    EXPECT_EQ(journalCodes(620001, 16), QStringList({code(1), code(2), code(3), code(4)}));
    EXPECT_EQ(journalCodes(620200), QStringList({code(1), code(2), code(3), code(4)}));

    // The view moves from rows 1 to 4 to rows 2 to 5, half-shown row included: code 1 is dropped
    // by 620002 and code 5 added by 620001, while the three in common cause no traffic.
    zz.SetVisibleWindow(2, 3);
    subscriptions.SubscribeVisible(zz, 1);
    settle(620200, 2);
    EXPECT_EQ(journalCodes(620002, 16), QStringList{code(1)});
    EXPECT_EQ(journalCodes(620001, 16), QStringList({code(1), code(2), code(3), code(4), code(5)}));
    // The snapshot asks for all four rows in view, not just for the one that is new.
    EXPECT_EQ(server->control().requestsOf(620200).back().rows.size(), 4);

    // A pinned code in view is not subscribed again; scrolled away it stays.
    subscriptions.SubscribeQuote(code(2), TQuoteKind::Contract);
    settle(620200, 3);
    // Still the two subscriptions made by the views; the pin itself added just a snapshot request.
    EXPECT_EQ(count(620001), 2u);
    // Rows 6 to 9 are now in view. Rows 3, 4 and 5 are dropped; code 2 is not, because it is
    // pinned.
    zz.SetVisibleWindow(6, 3);
    subscriptions.SubscribeVisible(zz, 1);
    settle(620200, 4);
    EXPECT_EQ(journalCodes(620002, 16), QStringList({code(1), code(3), code(4), code(5)}));
    zz.SetVisibleWindow(2, 3);
    subscriptions.SubscribeVisible(zz, 1);
    settle(620200, 5);
    // The first nine entries are 4 from the first view, 1 from the second and 4 from rows 6 to 9.
    // What follows belongs to the return to row 2, where the pinned code needs no new
    // subscription.
    EXPECT_FALSE(journalCodes(620001, 16).mid(9).contains(code(2)));
    EXPECT_TRUE(registry.IsPinned(TQuoteKind::Contract, code(2)));

    // The same view again: no subscription change, a snapshot all the same.
    const std::size_t subscribed = count(620001);
    const std::size_t dropped = count(620002);
    subscriptions.SubscribeVisible(zz, 1);
    settle(620200, 6);
    EXPECT_EQ(count(620001), subscribed);
    EXPECT_EQ(count(620002), dropped);
}

TEST_F(PricePagesAgainstSimbroker, PushLinkDownSendsNothingButKeepsTheVisibleList) {
    TGridModel& dl = grids[2];
    logic.LoadCodes(dl, 2, exchangeCodes("F2"));
    dl.SetVisibleWindow(1, 2);
    pushUp = false;
    subscriptions.SubscribeVisible(dl, 2);
    subscriptions.SubscribeQuote(QStringLiteral("cu2409"), TQuoteKind::Contract);
    pumpUntil([] { return false; }, 100);
    EXPECT_EQ(server->control().journalSize(), 0u);
    // Two full rows and the half-shown third are remembered, so the wanted view is known even
    // though nothing was sent.
    EXPECT_EQ(registry.Visible(TQuoteKind::Contract),
              QStringList({dl.CellByName("Code", 1), dl.CellByName("Code", 2), dl.CellByName("Code", 3)}));
    EXPECT_TRUE(registry.IsPinned(TQuoteKind::Contract, "cu2409"));
}

TEST_F(PricePagesAgainstSimbroker, CombinationPageSubscribesCombinationsAndTheirLegs) {
    QFile file(accountFolder.filePath("SelectArbiPriceCode.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A line holds the combination and its exchange; the two legs are taken from the code itself,
    // split at the ampersand after the leading word.
    file.write("SPD SR409&SR501|F1\r\nSP m2409&m2501|F2\r\n");
    file.close();
    TWatchLists lists(accountFolder.path());
    TGridModel& arbi = grids[5];
    lists.Load(TWatchLists::kCombinations, logic, arbi);
    logic.SetActivePage(5);
    ASSERT_EQ(arbi.RowCount(), 3);
    EXPECT_EQ(arbi.CellByName("FirstCode", 1), "SR409");
    EXPECT_EQ(arbi.CellByName("SecondCode", 2), "m2501");

    // Marked before subscribing, so that the quotes handed over later include the first ones to
    // arrive.
    const std::size_t from = gui.events.size();
    subscriptions.SubscribeVisible(arbi, 5);
    settle(620201, 1);
    // Sub-type 18 carries the combinations and 16 single contracts. The legs are subscribed as
    // contracts in their own right, in the order of the rows, and get their own snapshot.
    EXPECT_EQ(journalCodes(620001, 18), QStringList({"SPD SR409&SR501", "SP m2409&m2501"}));
    EXPECT_EQ(journalCodes(620001, 16), QStringList({"SR409", "SR501", "m2409", "m2501"}));
    EXPECT_EQ(journalCodes(620200), QStringList({"SR409", "SR501", "m2409", "m2501"}));

    // The clock has to move along with each market step; the six steps give the combinations time
    // to receive quotes.
    for (int step = 0; step < 6; ++step) {
        now_ += 500;
        server->tickMarket();
    }
    ASSERT_TRUE(pumpUntil([&] {
        handOverQuotes(gui.events.size());
        for (std::size_t i = from; i < gui.events.size(); ++i)
            if (gui.events[i].kind == HandOverEvent::ArbiQuote)
                return true;
        return false;
    }));
    handOverQuotes(from);
    // A dash is what the cell shows before a first price arrives.
    EXPECT_NE(arbi.CellByName("LastPrice", 1), "-");
    arbi.SetRow(1);
    saveScreenshot(arbi, "mainwin_price_page_combinations", 2);
}

TEST_F(PricePagesAgainstSimbroker, QuotesReachTheVisibleRowsOfEveryPage) {
    QFile file(accountFolder.filePath("SelectPriceCode.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The names are Chinese and the watch list file is read as GBK, so the text is encoded before
    // it is written.
    file.write(gbk::encode(QStringLiteral("cu2409|铜2409|F3\r\nIF2409|沪深300指数2409|F4\r\nm2409|豆粕2409|F2\r\n")));
    file.close();
    TWatchLists lists(accountFolder.path());
    lists.Load(TWatchLists::kContracts, logic, grids[0]);
    logic.LoadCodes(grids[1], 1, exchangeCodes("F1"));
    logic.LoadCodes(grids[2], 2, exchangeCodes("F2"));
    logic.LoadCodes(grids[3], 3, exchangeCodes("F3"));
    logic.LoadCodes(grids[4], 4, exchangeCodes("F4"));
    const char* names[] = {"mainwin_price_page_watch_list", "mainwin_price_page_f1", "mainwin_price_page_f2",
                           "mainwin_price_page_f3", "mainwin_price_page_f4"};
    for (int page = 0; page < 5; ++page) {
        TGridModel& grid = grids[std::size_t(page)];
        // The page is made active before its quotes are handed over, because the logic passes them
        // to the page shown.
        logic.SetActivePage(page);
        grid.SetVisibleWindow(1, 6);
        // Quotes of the pages tested before lie below this index and are not handed over again.
        const std::size_t from = gui.events.size();
        subscriptions.SubscribeVisible(grid, page);
        for (int step = 0; step < 4; ++step) {
            now_ += 500;
            server->tickMarket();
        }
        // The watch list holds 3 contracts, so 3 rows are checked there; longer pages are checked
        // down to row 6, without the half-shown row 7.
        const int last = std::min(grid.RowCount() - 1, 6); // the logic writes the rows that fit
        ASSERT_TRUE(pumpUntil([&] {
            handOverQuotes(from);
            for (int r = 1; r <= last; ++r)
                if (grid.CellByName("CurrentPrice", r) == "-")
                    return false;
            return true;
        })) << page;
        // Rows below the view get no quotes.
        if (grid.RowCount() > 9)
            EXPECT_EQ(grid.CellByName("CurrentPrice", 9), "-") << page;
        grid.SetRow(2);
        saveScreenshot(grid, names[page], grid.RowCount() - 1);
    }
    // The name comes from the file, so this also shows that the GBK text was decoded properly.
    EXPECT_EQ(grids[0].CellByName("CodeName", 1), QStringLiteral("铜2409"));
}

} // namespace
