// Parked orders and the compact order window in the real main window against simbroker:
// orders parked from the window's panel land on the page "预埋挂单" and in the account's store,
// are edited, deleted and sent from there; the compact window opens from its menu entry,
// places an order and hands its order back to the panel when it closes.

#include "MainWindowRig.h"

#include "MainMenus.h"
#include "foundation/uPreEntrust.h"
#include "mainwin/EntryPanel.h"
#include "mainwin/ufrmMiniEntrust.h"
#include "platform/grid/TGridModel.h"
#include "platform/grid/TGridView.h"
#include "support/Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

using namespace mainwintest;

// Widgets are looked up by object name under a root, so the same typing helpers serve the main
// panel and the compact window. The tests judge traffic by the broker's request journal: they note
// the number of requests of a kind, act, and compare the number again. Request 1002 is the
// contract check that follows a typed code, 1004 an order.
class MainWindowParkedOrders : public MainWindowRig {
protected:
    void SetUp() override {
        // Set ahead of the base SetUp, which can act only on what is already in place when it
        // runs.
        runMarket = true;
        MainWindowRig::SetUp();
        // A failed ASSERT leaves just the function it stands in, so the base SetUp returns here
        // even after a fatal failure. Without this test the code below would go on to write into a
        // program folder that may not be ready.
        if (HasFatalFailure())
            return;
        // The account's preferences come from the program's defaults at its first login.
        IniFile defaults(programFolder() + QStringLiteral("/Default.ini"));
        // Both values must be on disk before loginAndShow, since a change to the defaults after
        // the first login would no longer reach the account. The first one gives the panel its
        // park button and the trade pages their extra tab, which the first test checks.
        defaults.writeBool("Param", "UsePreEntrust", true);
        defaults.writeBool("Param", "ConfirmEntrust", false);
    }

    // Returns void because ASSERT needs it. A failure in here does not stop the test by itself, so
    // callers wrap the call in ASSERT_NO_FATAL_FAILURE. After it has passed, they may dereference
    // window->EntryPanel() without a further check.
    void loginAndShow() {
        ASSERT_NO_FATAL_FAILURE(showLoggedIn());
        ASSERT_NE(window->EntryPanel(), nullptr);
    }

    // Searches all levels below root. EXPECT is used because ASSERT cannot stand in a function
    // that returns a value: a missing name is recorded as a failure and null comes back, which
    // typeContract tests for before it goes on.
    template <class W> static W* in(QWidget& root, const char* name) {
        W* w = root.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Types the contract into the panel under root and leaves the box; waits for its check's
    // answer (exchange, trading code and limits in place).
    void typeContract(QWidget& root, TEntryPanel& panel, const QString& code) {
        // The two parameters name the same object when the main panel is typed into. For the
        // compact window root is the dialog, where the boxes are found, and panel is the entry
        // panel inside it, which is asked for the exchange.
        auto* box = in<QComboBox>(root, "cbbEntrustCode");
        auto* tradeCodes = in<QComboBox>(root, "cbbFutuAccount");
        auto* upLimit = in<QLineEdit>(root, "lbledtUpLimit");
        ASSERT_TRUE(box && tradeCodes && upLimit);
        // Taken before the first key, so that a check sent for an earlier contract cannot satisfy
        // the wait below.
        const std::size_t checks = server->control().requestsOf(1002).size();
        // As the user does: a click into the box, its focus arrived, before the typing.
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        // Focus can arrive later than the click. Events still queued behind it are run as well, so
        // that nothing they do to the box comes after the selection made next.
        ASSERT_TRUE(pumpUntil([&] { return box->hasFocus(); }));
        QApplication::processEvents();
        // With the old text selected the first key replaces it; otherwise the new code would be
        // typed into the old one, such as m2409 into SR409.
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), code);
        // Moving the focus to another box is what leaves the code box and sets off the contract
        // check.
        in<QComboBox>(root, "cbbEntrustBS")->setFocus();
        // First wait: the request has reached the broker. That says nothing about the answer yet,
        // so a second wait follows.
        ASSERT_TRUE(pumpUntil([&] { return server->control().requestsOf(1002).size() > checks; }, 8000))
            << box->currentText().toStdString() << " focus "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("none"));
        // Second wait: all four conditions must hold in the same pass. Callers depend on it,
        // because typeOrder takes its price from the limit boxes and the tests read the trading
        // code straight afterwards. Case is ignored when the code is compared.
        ASSERT_TRUE(pumpUntil(
            [&] {
                return panel.ExchangeCode() != QString() &&
                       box->currentText().compare(code, Qt::CaseInsensitive) == 0 &&
                       !tradeCodes->currentText().isEmpty() && !upLimit->text().isEmpty();
            },
            8000))
            << panel.ExchangeCode().toStdString() << " trade code " << tradeCodes->currentText().toStdString();
    }

    // Side 0 buy / 1 sell, open/close item, price at the contract's lower limit, amount.
    static QString typeOrder(QWidget& root, int side, int kp, const QString& amount) {
        // The indexes are not the codes that go out. Side 0 becomes "1" and side 1 becomes "2";
        // open/close item 0 becomes direction "1", item 1 becomes "2", and item 3 of the longer
        // list becomes "6".
        in<QComboBox>(root, "cbbEntrustBS")->setCurrentIndex(side);
        in<QComboBox>(root, "cbbEntrustKP")->setCurrentIndex(kp);
        // Needs typeContract to have finished, or the limit box may be empty or still hold another
        // contract's value. Taking the limit gives a price inside the allowed range without fixing
        // a number in the test. It is returned so that the caller can compare it with the listed
        // or sent price later, when the panel may show another contract.
        const QString price = in<QLineEdit>(root, "lbledtDownLimit")->text().trimmed();
        in<QLineEdit>(root, "edtEntrustPrice")->setText(price);
        in<QLineEdit>(root, "edtEntrustAmount")->setText(amount);
        return price;
    }

    TGridModel& parkedGrid() { return *window->Frame().AdvGridPreEntrust; }
    // One store for each account, in the account's own folder. Tests read this file with a store
    // object of their own, so they check what was written to disk and not just what the grid
    // shows.
    QString storeFile() const {
        return programFolder() + QLatin1Char('/') + kAccount + QStringLiteral("/PreEntrust.xml");
    }
    // The listed row of a contract; -1 for none.
    int rowOf(const QString& code) {
        // Rows are counted from 1, as row 0 is not an order row. If a contract is parked twice the
        // first row wins. A row number holds just until the list changes, so the tests ask again
        // after an edit or a send.
        TGridModel& grid = parkedGrid();
        for (int row = 1; row < grid.RowCount(); ++row)
            if (grid.CellByName(QStringLiteral("ContractCode"), row).trimmed().compare(code, Qt::CaseInsensitive) == 0)
                return row;
        return -1;
    }
    // Counts rows that carry a contract code instead of trusting RowCount, so a blank row is not
    // taken for an order: a grid of RowCount 2 whose row 1 is blank gives 0.
    int listed() {
        int n = 0;
        for (int row = 1; row < parkedGrid().RowCount(); ++row)
            if (!parkedGrid().CellByName(QStringLiteral("ContractCode"), row).trimmed().isEmpty())
                ++n;
        return n;
    }
    // Sets the check mark in the model directly, without a click on the cell. The send and delete
    // buttons work on ticked rows, whereas the edit action works on the current row.
    void tick(int row) {
        TGridModel& grid = parkedGrid();
        grid.SetCheckState(grid.ColumnByName(QStringLiteral("Selected")), row, true);
    }
    QString cell(const char* name, int row) { return parkedGrid().CellByName(QString::fromLatin1(name), row).trimmed(); }
};

// SR409 is parked, edited and sent while m2409 stays behind to be deleted. Two orders are needed
// to show that each action touches just the chosen one. The steps build on one another: the count
// in orders is taken once and compared up to the last line.
TEST_F(MainWindowParkedOrders, ParkedFromThePanelEditedDeletedAndSentFromThePage) {
    ASSERT_NO_FATAL_FAILURE(loginAndShow());
    TMainFrame& frame = window->Frame();
    TEntryPanel& panel = *window->EntryPanel();
    // The page is looked up by its widget, not by a fixed number. An index at or beyond
    // kTradePages means it was added behind the existing pages.
    const int pageIndex = frame.pcTrade->indexOf(frame.tsPreEntrust);
    EXPECT_GE(pageIndex, TMainFrame::kTradePages) << "the trade pages keep their numbers";
    EXPECT_TRUE(frame.pcTrade->isTabVisible(pageIndex));
    auto* park = in<QPushButton>(panel, "btnPreEntrust");
    ASSERT_TRUE(park);
    EXPECT_TRUE(park->isVisible());

    // Two orders parked from the panel: nothing goes to the broker.
    const std::size_t orders = server->control().requestsOf(1004).size();
    ASSERT_NO_FATAL_FAILURE(typeContract(panel, panel, QStringLiteral("SR409")));
    // Price and trading code are kept now because the next typeContract overwrites them in the
    // panel, while the checks on SR409 come after that.
    const QString srPrice = typeOrder(panel, 0, 0, QStringLiteral("1"));
    const QString srTradeCode = in<QComboBox>(panel, "cbbFutuAccount")->currentText();
    QTest::mouseClick(park, Qt::LeftButton);
    // No wait is needed: parking is finished when the simulated click returns.
    ASSERT_EQ(listed(), 1) << window->Frame().pnlReturnMsg->text().toStdString();
    EXPECT_EQ(frame.pcTrade->currentWidget(), frame.tsPreEntrust);
    ASSERT_NO_FATAL_FAILURE(typeContract(panel, panel, QStringLiteral("m2409")));
    const QString mPrice = typeOrder(panel, 1, 0, QStringLiteral("2"));
    QTest::mouseClick(park, Qt::LeftButton);
    ASSERT_EQ(listed(), 2);
    // Compared after both orders, so neither of the two clicks has sent anything.
    EXPECT_EQ(server->control().requestsOf(1004).size(), orders);

    // Looked up by contract, so the test does not depend on the order in which the grid lists its
    // rows.
    const int sr = rowOf(QStringLiteral("SR409")), m = rowOf(QStringLiteral("m2409"));
    ASSERT_GE(sr, 1);
    ASSERT_GE(m, 1);
    EXPECT_EQ(cell("EntrustBS", sr), QStringLiteral("买入"));
    EXPECT_EQ(cell("EntrustKP", sr), QStringLiteral("开仓"));
    EXPECT_EQ(cell("EntrustPrice", m).toDouble(), mPrice.toDouble());
    EXPECT_EQ(cell("EntrustAmount", m), QStringLiteral("2"));
    // The panel's box may show more text than the bare code, so the check is that it contains the
    // grid's value, not that the two are equal.
    EXPECT_TRUE(srTradeCode.contains(cell("FutuAccount", sr)));
    const TPreEntrustStore store;
    EXPECT_EQ(store.LoadPreEntrustList(storeFile(), QStringLiteral(",0,")).size(), 2);
    qmtest::SaveScreenshot(*window, QStringLiteral("mainwin_parked_orders_page"));

    // "修改" is offered while the grid has the focus and edits the current row.
    QAction* edit = window->findChild<QAction*>(QStringLiteral("mniPreMody"));
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->isVisible()) << "not while the focus is elsewhere";
    // The action's visibility follows the focus, and the change is seen once the queued events
    // have run.
    frame.AdvGridPreEntrustView->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(edit->isVisible());
    // Makes SR409 the current row for the edit. Nothing is ticked at this point.
    parkedGrid().SetRow(sr);
    // The order's number is read before the edit and identifies it afterwards in the store,
    // wherever its row may end up.
    const QString srId = cell("PreEntrustNo", sr);
    // Must be registered before the trigger. The dialog opens and closes inside edit->trigger(),
    // and this function runs in between; by the time trigger() returns it is too late to prepare
    // an answer. That pending() is 0 afterwards shows that the dialog did come.
    dialogs.expect(QStringLiteral("frmPreMody"), [&](QDialog& d) {
        EXPECT_EQ(in<QLineEdit>(d, "edtEntrustCode")->text(), QStringLiteral("SR409"));
        in<QLineEdit>(d, "edtEntrustAmount")->setText(QStringLiteral("3"));
        d.adjustSize();
        qmtest::SaveScreenshot(d, QStringLiteral("mainwin_parked_order_edit"));
        QTest::mouseClick(in<QPushButton>(d, "btnOk"), Qt::LeftButton);
    });
    edit->trigger();
    EXPECT_EQ(dialogs.pending(), 0);
    // Read by number from the file: the amount went from 1 to 3, and the direction, which the
    // dialog was not asked to change, is still "1".
    const auto edited = store.ReadPreEntrust(storeFile(), srId);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->Amount, QStringLiteral("3"));
    EXPECT_EQ(edited->FuturesDirection, QStringLiteral("1"));

    // The ticked order goes out with its parked values and leaves the list.
    ASSERT_TRUE(pumpUntil([&] { return rowOf(QStringLiteral("SR409")) >= 1; }));
    // The row is looked up afresh because the list may have been rebuilt after the edit.
    tick(rowOf(QStringLiteral("SR409")));
    QTest::mouseClick(frame.btnSendPreEntrust, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return server->control().requestsOf(1004).size() > orders; }, 8000))
        << frame.pnlEntrustHint->text().toStdString() << " / " << frame.pnlReturnMsg->text().toStdString();
    // The last journal entry is the order just sent. Its amount of 3 shows that the edited value
    // went out, not the 1 first parked, and its price is the one noted at parking although the
    // panel has shown m2409 since.
    const sim::JournalEntry sent = server->control().requestsOf(1004).back();
    EXPECT_EQ(sent.field("contract_code"), QStringLiteral("SR409"));
    EXPECT_EQ(sent.field("entrust_bs"), QStringLiteral("1"));
    EXPECT_EQ(sent.field("futures_direction"), QStringLiteral("1"));
    EXPECT_EQ(sent.field("futu_entrust_price").toDouble(), srPrice.toDouble());
    EXPECT_EQ(sent.field("entrust_amount").toDouble(), 3.0);
    EXPECT_EQ(sent.field("fund_account"), kAccount);
    // Just m2409 is left. The send button is usable again and the select-all box is clear, so the
    // next action starts from a clean state.
    EXPECT_EQ(listed(), 1);
    EXPECT_EQ(rowOf(QStringLiteral("SR409")), -1);
    EXPECT_TRUE(frame.btnSendPreEntrust->isEnabled());
    EXPECT_FALSE(frame.chkSelectAll->isChecked());

    // "删除选中" after its question.
    tick(rowOf(QStringLiteral("m2409")));
    // The answer is prepared before the click, because the question is asked and answered while
    // the click is being handled.
    prompts.answer(true);
    QTest::mouseClick(frame.btnDeletePreEntrust, Qt::LeftButton);
    EXPECT_EQ(prompts.prompts().back().caption, QStringLiteral("删除确认"));
    EXPECT_EQ(listed(), 0);
    EXPECT_TRUE(store.LoadPreEntrustList(storeFile(), QStringLiteral(",0,")).isEmpty());
    // The condition can never come true, so this simply keeps events running for the given time.
    // An order sent late by mistake would then be in the journal, and the count below would exceed
    // the single one expected.
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(server->control().requestsOf(1004).size(), orders + 1) << "nothing more went out";
}

// Parking needs no trade link: with the link down no contract check can come back, and the
// order is kept with the exchange of the contract list; it is checked when it is sent.
TEST_F(MainWindowParkedOrders, ParkingWorksWithTheTradeLinkDown) {
    ASSERT_NO_FATAL_FAILURE(loginAndShow());
    TEntryPanel& panel = *window->EntryPanel();
    // Refusing comes before dropping. The other way round, the program could connect again in the
    // gap and the link would be up after all.
    server->setRefuseConnections(sim::Channel::Trade, true);
    server->dropConnections(sim::Channel::Trade);
    // The window learns of the loss through its event loop, so the test goes on once the window
    // itself reports the link as down.
    ASSERT_TRUE(pumpUntil([&] { return !window->IsLinkUp(TLinkKind::Trade); }, 8000));

    // The code is typed by hand here, as typeContract waits for a check to reach the broker and
    // would run into its time limit with the link down.
    auto* box = in<QComboBox>(panel, "cbbEntrustCode");
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return box->hasFocus(); }));
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("m2409"));
    in<QComboBox>(panel, "cbbEntrustBS")->setFocus();
    QApplication::processEvents();
    // The trading code is in place although no answer can have arrived.
    EXPECT_EQ(in<QComboBox>(panel, "cbbFutuAccount")->currentText(), QStringLiteral("02080001"));
    in<QComboBox>(panel, "cbbEntrustBS")->setCurrentIndex(1);
    in<QComboBox>(panel, "cbbEntrustKP")->setCurrentIndex(0);
    // A fixed price instead of typeOrder, which takes it from the limit box: the limits belong to
    // the check's answer, and that is not coming.
    in<QLineEdit>(panel, "edtEntrustPrice")->setText(QStringLiteral("3300"));
    in<QLineEdit>(panel, "edtEntrustAmount")->setText(QStringLiteral("2"));
    // Noted just before parking, so the comparison further down covers the click on the park
    // button.
    const std::size_t checks = server->control().requestsOf(1002).size();

    QTest::mouseClick(in<QPushButton>(panel, "btnPreEntrust"), Qt::LeftButton);
    ASSERT_EQ(listed(), 1) << window->Frame().pnlReturnMsg->text().toStdString();
    const int m = rowOf(QStringLiteral("m2409"));
    ASSERT_GE(m, 1);
    EXPECT_EQ(cell("EntrustBS", m), QStringLiteral("卖出"));
    EXPECT_EQ(cell("EntrustPrice", m).toDouble(), 3300.0);
    EXPECT_EQ(cell("EntrustAmount", m), QStringLiteral("2"));
    EXPECT_EQ(cell("FutuAccount", m), QStringLiteral("02080001"));
    EXPECT_TRUE(QFileInfo::exists(storeFile()));
    // Parking did not make a check reach the broker either.
    EXPECT_EQ(server->control().requestsOf(1002).size(), checks);

    // A contract the list does not know is not parked on a guess.
    box->setFocus();
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("zz9999"));
    in<QComboBox>(panel, "cbbEntrustBS")->setFocus();
    in<QLineEdit>(panel, "edtEntrustPrice")->setText(QStringLiteral("3300"));
    in<QLineEdit>(panel, "edtEntrustAmount")->setText(QStringLiteral("2"));
    QTest::mouseClick(in<QPushButton>(panel, "btnPreEntrust"), Qt::LeftButton);
    // Still the one m2409 order: the refused contract added no row. Price and amount were filled
    // in, so the contract is what stopped it, as the message says.
    EXPECT_EQ(listed(), 1);
    EXPECT_EQ(window->Frame().pnlReturnMsg->text(),
              QStringLiteral("获取交易编码失败,请检查输入的合约代码是否正确!"));
}

// The way back of a failed send: the order has to be in the grid again and in the file as well,
// and the server's reason has to reach the hint line.
TEST_F(MainWindowParkedOrders, AnOrderTheServerRefusesGoesBackIntoTheListWithTheReason) {
    ASSERT_NO_FATAL_FAILURE(loginAndShow());
    TMainFrame& frame = window->Frame();
    TEntryPanel& panel = *window->EntryPanel();
    ASSERT_NO_FATAL_FAILURE(typeContract(panel, panel, QStringLiteral("SR409")));
    typeOrder(panel, 0, 0, QStringLiteral("1"));
    QTest::mouseClick(in<QPushButton>(panel, "btnPreEntrust"), Qt::LeftButton);
    ASSERT_EQ(listed(), 1);
    // The session the order was sent in is gone on the server.
    server->control().setRule(
        1004, {0, false, 1001, QStringLiteral("客户未登录或会话已失效，请重新登录"), 0, {}, 1});
    // Parking has sent nothing to this count, so the first request above it is the refused send.
    const std::size_t orders = server->control().requestsOf(1004).size();
    tick(rowOf(QStringLiteral("SR409")));
    QTest::mouseClick(frame.btnSendPreEntrust, Qt::LeftButton);
    // This shows just that the request arrived. The refusal travels back afterwards and the row
    // may be out of the list meanwhile, hence the separate wait for the row.
    ASSERT_TRUE(pumpUntil([&] { return server->control().requestsOf(1004).size() > orders; }, 8000));
    EXPECT_TRUE(pumpUntil([&] { return rowOf(QStringLiteral("SR409")) >= 1; }, 8000))
        << "the refused order is parked still";
    EXPECT_TRUE(frame.pnlEntrustHint->text().contains(QStringLiteral("会话已失效")))
        << frame.pnlEntrustHint->text().toStdString();
    // Exactly one entry in the file: the order was neither lost nor stored a second time.
    const TPreEntrustStore store;
    EXPECT_EQ(store.LoadPreEntrustList(storeFile(), QStringLiteral(",0,")).size(), 1);
}

TEST_F(MainWindowParkedOrders, DoubleClickFillsThePanelAndYesterdaysOrdersAreNeverListed) {
    ASSERT_NO_FATAL_FAILURE(loginAndShow());
    TMainFrame& frame = window->Frame();
    TEntryPanel& panel = *window->EntryPanel();
    ASSERT_NO_FATAL_FAILURE(typeContract(panel, panel, QStringLiteral("m2409")));
    // Chosen to differ from the SR409 order typed below in contract, side, open/close item and
    // amount (1, 1 and 4 against 0, 0 and 1), so each value checked after the double click must
    // have come from the parked order.
    typeOrder(panel, 1, 1, QStringLiteral("4"));
    QTest::mouseClick(in<QPushButton>(panel, "btnPreEntrust"), Qt::LeftButton);
    ASSERT_EQ(listed(), 1);

    // Another order in the panel, then the parked one copied back into it.
    ASSERT_NO_FATAL_FAILURE(typeContract(panel, panel, QStringLiteral("SR409")));
    typeOrder(panel, 0, 0, QStringLiteral("1"));
    const int row = rowOf(QStringLiteral("m2409"));
    // The grid's own row numbers start at 1 and those of the Qt model at 0, so grid row 1 is model
    // row 0.
    const QModelIndex index = frame.AdvGridPreEntrustView->model()->index(
        row - 1, parkedGrid().ColumnByName(QStringLiteral("ContractCode")));
    // The cell must be scrolled into view before its rectangle is taken, or the clicks could land
    // outside the visible part of the grid.
    frame.AdvGridPreEntrustView->scrollTo(index);
    QApplication::processEvents();
    const QRect at = frame.AdvGridPreEntrustView->visualRect(index);
    // Mouse events go to the viewport, whose coordinates visualRect uses. A plain click comes
    // before the double click, as with a real mouse.
    QTest::mouseClick(frame.AdvGridPreEntrustView->viewport(), Qt::LeftButton, {}, at.center());
    QTest::mouseDClick(frame.AdvGridPreEntrustView->viewport(), Qt::LeftButton, {}, at.center());
    // The exchange is the value to wait for, because the contract copied in is checked again and
    // the answer takes time. "F2" is what the panel reports for m2409.
    ASSERT_TRUE(pumpUntil([&] { return panel.ExchangeCode() == QStringLiteral("F2"); }, 8000))
        << row << " " << at.x() << "," << at.y() << " " << at.width() << "x" << at.height() << " code " << in<QComboBox>(panel, "cbbEntrustCode")->currentText().toStdString()
        << " shown " << frame.pcTrade->currentWidget()->objectName().toStdString();
    EXPECT_EQ(in<QComboBox>(panel, "cbbEntrustCode")->currentText(), QStringLiteral("m2409"));
    EXPECT_EQ(panel.SideCode(), QStringLiteral("2"));
    EXPECT_EQ(panel.DirectionCode(), QStringLiteral("2"));
    EXPECT_EQ(in<QLineEdit>(panel, "edtEntrustAmount")->text(), QStringLiteral("4"));
    EXPECT_TRUE(in<QComboBox>(panel, "cbbFutuAccount")->currentText().contains(cell("FutuAccount", row)));

    // A store last written yesterday is dropped, never listed.
    QFile file(storeFile());
    // Qt can set a file time just on an open file. The content stays as it is; the age alone
    // decides.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    file.close();
    // Leaving the page and coming back makes the tab change really happen. Selecting the page that
    // is already current would signal nothing, and the list would not be loaded again.
    frame.pcTrade->setCurrentIndex(0);
    frame.pcTrade->setCurrentWidget(frame.tsPreEntrust);
    EXPECT_EQ(listed(), 0);
    EXPECT_FALSE(QFileInfo::exists(storeFile()));
}

// The account holds 4 short lots of cu2409 opened before today: a parked "平今+平仓" buy goes
// through the window's split by the positions, as a plain close.
TEST_F(MainWindowParkedOrders, CombinedCloseIsSplitByThePositionsWhenSent) {
    // Written before the login for the same reason as the values in SetUp. It gives the open/close
    // box its fourth item, which the count of 4 below confirms before index 3 is used.
    IniFile(programFolder() + QStringLiteral("/Default.ini")).writeBool("Param", "OpenDropTodayAndHis", true);
    ASSERT_NO_FATAL_FAILURE(loginAndShow());
    TMainFrame& frame = window->Frame();
    TEntryPanel& panel = *window->EntryPanel();
    ASSERT_NO_FATAL_FAILURE(typeContract(panel, panel, QStringLiteral("cu2409")));
    ASSERT_EQ(in<QComboBox>(panel, "cbbEntrustKP")->count(), 4);
    typeOrder(panel, 0, 3, QStringLiteral("2"));
    ASSERT_EQ(panel.DirectionCode(), QStringLiteral("6"));
    QTest::mouseClick(in<QPushButton>(panel, "btnPreEntrust"), Qt::LeftButton);
    ASSERT_EQ(listed(), 1) << frame.pnlReturnMsg->text().toStdString();
    // The order is parked as typed; the split waits until it is sent.
    EXPECT_EQ(cell("EntrustKP", 1), QStringLiteral("平今+平仓"));

    const std::size_t orders = server->control().requestsOf(1004).size();
    tick(1);
    QTest::mouseClick(frame.btnSendPreEntrust, Qt::LeftButton);
    // Waits for the list to empty, not for the first request, so that the count below is taken
    // when the send is done. One request more means the close was not broken into two orders.
    ASSERT_TRUE(pumpUntil([&] { return listed() == 0; }, 8000))
        << frame.pnlEntrustHint->text().toStdString() << " / " << frame.pnlReturnMsg->text().toStdString();
    const auto sent = server->control().requestsOf(1004);
    ASSERT_EQ(sent.size(), orders + 1);
    EXPECT_EQ(sent.back().field("contract_code"), QStringLiteral("cu2409"));
    EXPECT_EQ(sent.back().field("entrust_bs"), QStringLiteral("1"));
    // Parked as "6", sent as "2". The 2 lots asked for fit into the 4 older ones, so nothing is
    // left over for a close of today's lots.
    EXPECT_EQ(sent.back().field("futures_direction"), QStringLiteral("2"));
    EXPECT_EQ(sent.back().field("entrust_amount").toDouble(), 2.0);
    EXPECT_TRUE(frame.btnSendPreEntrust->isEnabled());
}

// Adds nothing of its own: it puts the compact window's tests under a separate suite name while
// they keep the same SetUp and helpers.
class MainWindowCompactOrders : public MainWindowParkedOrders {};

// The compact window starts at a fixed price whatever the main panel's mode: a price that
// moved with the market while the trader looked at the new window would be an order he did
// not type.
TEST_F(MainWindowCompactOrders, StartsAtAFixedPriceWhileThePanelFollowsTheMarket) {
    IniFile(programFolder() + QStringLiteral("/Default.ini")).writeInteger("Param", "FlashEntrustPrice", 1);
    ASSERT_NO_FATAL_FAILURE(loginAndShow());
    TEntryPanel& panel = *window->EntryPanel();
    // Confirms that the setting took effect, without which the fixed price in the compact window
    // would prove nothing.
    EXPECT_EQ(in<QLabel>(panel, "lblEntrustPrice")->text(), QStringLiteral("跟随价"));
    ASSERT_NO_FATAL_FAILURE(typeContract(panel, panel, QStringLiteral("SR409")));
    typeOrder(panel, 0, 0, QStringLiteral("1"));
    // The checks inside the function count for nothing if the window never opens, so the flag is
    // tested after the trigger.
    bool ran = false;
    dialogs.expect(QStringLiteral("frmMiniEntrust"), [&](QDialog& d) {
        ran = true;
        EXPECT_EQ(in<QLabel>(d, "lblEntrustPrice")->text(), QStringLiteral("固定价"));
        auto* price = in<QLineEdit>(d, "edtEntrustPrice");
        price->setText(QStringLiteral("5999"));
        price->selectAll();
        // Quotes of the contract arrive (the ask box follows them); the price stays.
        auto* ask = in<QLineEdit>(d, "lbledtSellPrice");
        // Emptied first, so that any text in it afterwards must come from a quote that arrived
        // since. The further wait gives later quotes a chance to move the price too.
        ask->clear();
        EXPECT_TRUE(pumpUntil([&] { return !ask->text().isEmpty(); }, 8000));
        pumpUntil([] { return false; }, 300);
        EXPECT_EQ(price->text(), QStringLiteral("5999"));
        d.close();
    });
    window->Menus().Action(QStringLiteral("mniMiniEntrust"))->trigger();
    EXPECT_TRUE(ran);
    EXPECT_EQ(in<QLabel>(panel, "lblEntrustPrice")->text(), QStringLiteral("跟随价"))
        << "the panel keeps its mode";
}

TEST_F(MainWindowCompactOrders, OpensFromTheMenuPlacesAnOrderAndHandsItsOrderBack) {
    ASSERT_NO_FATAL_FAILURE(loginAndShow());
    TEntryPanel& panel = *window->EntryPanel();
    ASSERT_NO_FATAL_FAILURE(typeContract(panel, panel, QStringLiteral("SR409")));
    typeOrder(panel, 0, 0, QStringLiteral("1"));
    QAction* item = window->Menus().Action(QStringLiteral("mniMiniEntrust"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    QAction* refresh = window->Menus().Action(QStringLiteral("mnuFlash"));
    // Noted beforehand, because the shortcut is empty while the compact window is open and must
    // come back unchanged.
    const QKeySequence refreshKey = refresh->shortcut();

    const std::size_t orders = server->control().requestsOf(1004).size();
    bool ran = false;
    dialogs.expect(QStringLiteral("frmMiniEntrust"), [&](QDialog& d) {
        ran = true;
        // The expected dialog name makes the cast valid; it is needed to reach Panel(), which
        // QDialog does not have.
        auto& mini = static_cast<TfrmMiniEntrust&>(d);
        d.activateWindow();
        // A box can hold the keyboard focus just in an active window, and typeContract waits for
        // that focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        EXPECT_FALSE(window->isVisible()) << "the main window steps aside";
        EXPECT_TRUE(refresh->shortcut().isEmpty()) << "its keys are off meanwhile";
        EXPECT_EQ(in<QComboBox>(d, "cbbEntrustCode")->currentText(), QStringLiteral("SR409"));
        // Real quotes in the bid and ask boxes.
        EXPECT_TRUE(pumpUntil(
            [&] {
                const QString bid = in<QLineEdit>(d, "lbledtBuyPrice")->text();
                // A dash also fills the box without being a price, so text alone is not enough.
                return !bid.isEmpty() && bid != QStringLiteral("-");
            },
            8000));
        qmtest::SaveScreenshot(d, QStringLiteral("mainwin_compact_order_window"));

        // A new contract typed here, an order placed from here.
        ASSERT_NO_FATAL_FAILURE(typeContract(d, mini.Panel(), QStringLiteral("m2409")));
        const QString price = typeOrder(d, 1, 0, QStringLiteral("2"));
        QTest::mouseClick(in<QPushButton>(d, "btnEntrust"), Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] { return server->control().requestsOf(1004).size() > orders; }, 8000))
            << in<QLabel>(d, "lblHint")->text().toStdString();
        const sim::JournalEntry sent = server->control().requestsOf(1004).back();
        EXPECT_EQ(sent.field("contract_code"), QStringLiteral("m2409"));
        EXPECT_EQ(sent.field("entrust_bs"), QStringLiteral("2"));
        EXPECT_EQ(sent.field("futu_entrust_price").toDouble(), price.toDouble());
        EXPECT_EQ(sent.field("entrust_amount").toDouble(), 2.0);
        EXPECT_TRUE(pumpUntil([&] { return !in<QLabel>(d, "lblHint")->text().isEmpty(); }, 8000))
            << "the answer shows in the window's hint line";
        // The order the window hands back.
        typeOrder(d, 1, 1, QStringLiteral("5"));
        // What is in the boxes at closing goes back. Close and 5 lots differ from the open and 2
        // lots just sent, so the checks below can tell the last typed order from the one already
        // placed.
        d.close();
    });
    item->trigger();
    ASSERT_TRUE(ran);
    EXPECT_TRUE(window->isVisible());
    // The panel pointer taken before the window opened is still good, and the panel sits in its
    // usual place in the frame.
    EXPECT_TRUE(window->Frame().pnlEntrust->isAncestorOf(&panel));
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(refresh->shortcut(), refreshKey) << "the keys came back";

    EXPECT_EQ(in<QComboBox>(panel, "cbbEntrustCode")->currentText(), QStringLiteral("m2409"));
    // Both codes come from index 1 in their boxes, as chosen just before the window closed.
    EXPECT_EQ(panel.SideCode(), QStringLiteral("2"));
    EXPECT_EQ(panel.DirectionCode(), QStringLiteral("2"));
    EXPECT_EQ(in<QLineEdit>(panel, "edtEntrustAmount")->text(), QStringLiteral("5"));
    // The stored place of the window.
    IniFile prefs(programFolder() + QLatin1Char('/') + kAccount + QStringLiteral("/MyTrade.ini"));
    // A missing entry reads as 0, so a sum other than 0 shows that at least one coordinate was
    // stored.
    EXPECT_NE(prefs.readInteger("Position", "MiniX", 0) + prefs.readInteger("Position", "MiniY", 0), 0);
}

// After a new contract was typed in the compact window, the trading-code box came back empty.
TEST_F(MainWindowCompactOrders, HandBackAfterANewContractKeepsTheTradingCode) {
    ASSERT_NO_FATAL_FAILURE(loginAndShow());
    TEntryPanel& panel = *window->EntryPanel();
    ASSERT_NO_FATAL_FAILURE(typeContract(panel, panel, QStringLiteral("SR409")));
    // Declared out here because the dialog's boxes are read while it is open and compared after it
    // has closed.
    QString miniTradeCode;
    dialogs.expect(QStringLiteral("frmMiniEntrust"), [&](QDialog& d) {
        auto& mini = static_cast<TfrmMiniEntrust&>(d);
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        ASSERT_NO_FATAL_FAILURE(typeContract(d, mini.Panel(), QStringLiteral("m2409")));
        typeOrder(d, 0, 0, QStringLiteral("1"));
        miniTradeCode = in<QComboBox>(d, "cbbFutuAccount")->currentText();
        d.close();
    });
    window->Menus().Action(QStringLiteral("mniMiniEntrust"))->trigger();
    // Two empty texts would compare as equal, so the comparison is worth something just when the
    // compact window had a trading code.
    ASSERT_FALSE(miniTradeCode.isEmpty());
    auto* tradeCodes = in<QComboBox>(panel, "cbbFutuAccount");
    // Checked once straight after the return and again after a further wait, since a late answer
    // could clear or replace a box that was right at first.
    EXPECT_EQ(tradeCodes->currentText(), miniTradeCode);
    // Still so once the answers still on their way are in.
    pumpUntil([] { return false; }, 500);
    EXPECT_EQ(tradeCodes->currentText(), miniTradeCode);
    EXPECT_EQ(panel.ExchangeCode(), QStringLiteral("F2"));

    // And the order as handed back goes out as it stands.
    const std::size_t orders = server->control().requestsOf(1004).size();
    // Nothing is typed again before the click, so contract and trading code in the request are
    // those the compact window handed back.
    QTest::mouseClick(in<QPushButton>(panel, "btnEntrust"), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return server->control().requestsOf(1004).size() > orders; }, 8000))
        << window->Frame().pnlReturnMsg->text().toStdString();
    EXPECT_EQ(server->control().requestsOf(1004).back().field("contract_code"), QStringLiteral("m2409"));
    EXPECT_TRUE(miniTradeCode.contains(server->control().requestsOf(1004).back().field("futures_account")));
}

} // namespace
