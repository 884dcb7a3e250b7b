/*
 * Drives the real client window against a simulated broker with random orders, cancels, position
 * operations and link faults, then compares what the client shows and logs with what the broker
 * holds. Run records each order sent from the panel in intents_ and each order an operation may
 * send in allowed_; usedKeys_ keeps their keys apart so a journal entry can be traced to its
 * cause. Journal size and prompt count are taken before an order goes out, so its answers can be
 * told from older ones. RestoreLinks has to succeed before Verify, whose page queries need working
 * links.
 */
#include "SoakRun.h"

#include "CommTestSupport.h"
#include "ufrmMain.h"
#include "MainMenus.h"
#include "PositionOperationsHost.h"
#include "QueryPagesHost.h"

#include "MainFrame.h"
#include "comm/LogFiles.h"
#include "dialogs/OrderLogPages.h"
#include "foundation/uBusinessToolKit.h"
#include "mainwin/EntryPanel.h"
#include "mainwin/uEntrustStatusRules.h"
#include "platform/grid/TGridModel.h"
#include "platform/grid/TGridView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QTimer>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

// kFaultKinds has to stay last: its value is the number of kinds and bounds the draw in
// InjectFault. A new kind goes before it and needs a case there, and one in EndFaults too if it
// has to be switched off again after a time.
enum FaultKind {
    DropTrade,
    DropPush,
    PauseTradeHeartbeats,
    PausePushHeartbeats,
    DelayOrders,
    SilenceOneCancel,
    SilenceOneOrder,
    RefuseTrade,
    DelayCancels,
    kFaultKinds
};

// Function numbers under which the journal files orders and cancels; the fault rules are set under
// the same numbers.
constexpr int kOrderFunc = 1004;
constexpr int kCancelFunc = 1005;

// A price in exact thousandths, as the order and the journal both write it.
qint64 thousandths(const QString& price) {
    // Rounding to whole thousandths makes differently written prices equal: 5980 and 5980.000 both
    // give 5980000. Text that is no number, an empty cell included, gives -1, so callers test for
    // a result above zero before they use a price.
    bool ok = false;
    const double value = price.trimmed().toDouble(&ok);
    return ok ? qint64(std::llround(value * 1000.0)) : -1;
}

// Money cells are written with two decimals and thousands commas; hundredths.
qint64 moneyCell(const QString& text) {
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double value = t.toDouble(&ok);
    return ok ? qint64(std::llround(value * 100.0)) : -1;
}

// A hundredth is a hundred units, and halves round away from zero: 1234567 units, or 123.4567,
// give 12346, which is what moneyCell reads from a cell showing 123.46.
qint64 unitsToHundredths(sim::Units units) {
    // Money in ten-thousandths, shown rounded to hundredths.
    return qint64(std::llround(double(units) / 100.0));
}

// The common identity of an order on both sides: a buy to open 3 lots of SR409 at 5980 gives
// SR409|1|1|5980000|3. Code case and price notation are evened out here, so keys may be compared
// as plain text. CheckJournal splits the key again and reads price and lots as parts 3 and 4, so
// the field order cannot change on its own.
QString keyOf(const QString& code, QChar bs, QChar kp, const QString& price, int amount) {
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(code.trimmed().toUpper())
        .arg(bs)
        .arg(kp)
        .arg(thousandths(price))
        .arg(amount);
}

// Blank text gives a null QChar, which equals neither side nor direction code, so a journal field
// left empty matches no intended order.
QChar firstChar(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? QChar() : t.front();
}

// Cells are trimmed here so that a cell of blanks counts as empty in the row filters below.
QString cellByName(const TGridModel& grid, const char* name, int row) {
    return grid.CellByName(QString::fromLatin1(name), row).trimmed();
}

} // namespace

// Built afresh from the fields on each call, so a change to the intent changes its key. PlaceOrder
// therefore has to settle side, price and lots before it files the key in usedKeys_.
QString TSoakIntent::Key() const {
    return keyOf(Code, Bs, Kp, Price, Amount);
}

TSoakRun::TSoakRun(TfrmMain& window, sim::SimBrokerServer& server, ScriptedPromptService& prompts,
                   ScriptedDialogRunner& dialogs, const QString& account, TSoakOptions options)
    : window_(window), server_(server), prompts_(prompts), dialogs_(dialogs), account_(account),
      options_(options), rng_(options.Seed) {
    // The hint line is overwritten by later messages, so it is sampled every 20 ms to keep a
    // history for ReportSince. The timer fires while the event loop runs, which the pump calls see
    // to. The lambda holds this with no context object, so the timer must not outlive the run.
    hintWatch_ = new QTimer;
    QObject::connect(hintWatch_, &QTimer::timeout, [this] { WatchHint(); });
    hintWatch_->start(20);
}

// Deleting the timer drops the connection whose lambda still points at this object.
TSoakRun::~TSoakRun() {
    delete hintWatch_;
}

// Keeps two pairs of parallel lists, hints with hintTimes_ and prompts with promptTimes_. A text
// is added just when it differs from the last one stored, so a message that is blanked and then
// shown again unchanged is held once. Prompts get the time at which they were noticed, not raised.
// Before Run starts the clock, the time is taken as 0.
void TSoakRun::WatchHint() {
    const QString text = window_.Frame().pnlEntrustHint->text();
    const qint64 now = clock_.isValid() ? clock_.elapsed() : 0;
    if (!text.isEmpty() && (hints_.isEmpty() || hints_.back() != text)) {
        hints_ << text;
        hintTimes_.push_back(now);
    }
    while (promptTimes_.size() < std::size_t(prompts_.prompts().size()))
        promptTimes_.push_back(now);
}

void TSoakRun::Note(const QString& text) {
    events_ << QStringLiteral("%1 ms: %2").arg(clock_.elapsed(), 6).arg(text);
}

// One action per turn, drawn by weight out of 100: 40 new orders, 15 single cancels, 3 cancel-all,
// 5 reprices, 7 position operations, 3 parkings, 3 sendings of a parked order, 4 market moves and
// 20 faults. The thresholds are running totals, so a changed weight shifts those after it. The end
// time is tested between turns, so the last action may run past it.
void TSoakRun::Run() {
    clock_.start();
    const qint64 end = qint64(options_.Seconds) * 1000;
    while (clock_.elapsed() < end) {
        // Every question the client asks is answered yes: the order confirmation, the
        // cancel question.
        for (int i = 0; i < 3; ++i)
            prompts_.answer(true);
        // Timed faults end here, between actions, and not by a timer of their own: one that falls
        // due while an action waits lasts until that action is over.
        EndFaults(false);
        const int roll = Pick(100);
        if (roll < 40)
            PlaceOrder();
        else if (roll < 55)
            CancelOneOrder();
        else if (roll < 58)
            CancelAllOrders();
        else if (roll < 63)
            RepriceOrder();
        else if (roll < 70)
            RunHoldOperation(Pick(3));
        else if (roll < 73)
            PlaceOrder(true);
        else if (roll < 76)
            SendParkedOrder();
        else if (roll < 80) {
            const int ticks = 1 + Pick(3);
            for (int i = 0; i < ticks; ++i)
                server_.tickMarket();
            Note(QStringLiteral("market moved %1 times").arg(ticks));
        } else
            InjectFault();
        // Waits 50 to 449 ms with the event loop running, so that answers, pushes and reconnects
        // are handled between actions, yet an action can still meet the unfinished business of the
        // one before.
        pumpFor(50 + Pick(400));
    }
}

// ---- actions ------------------------------------------------------------------------------

bool TSoakRun::FillPanel(const QString& code) {
    // A dialog of an operation took the activation; typing goes to the active window only.
    window_.activateWindow();
    // The activation has to be processed before the key clicks, or the focus set below would not
    // take effect in an active window.
    QApplication::processEvents();
    TEntryPanel* panel = window_.EntryPanel();
    auto* codeBox = panel->findChild<QComboBox*>(QStringLiteral("cbbEntrustCode"));
    auto* sideBox = panel->findChild<QComboBox*>(QStringLiteral("cbbEntrustBS"));
    auto* tradeCodeBox = panel->findChild<QComboBox*>(QStringLiteral("cbbFutuAccount"));
    if (!codeBox || !sideBox || !tradeCodeBox)
        return false;
    // Selecting the old text first makes the typed code replace it instead of being added to it.
    codeBox->setFocus();
    codeBox->lineEdit()->selectAll();
    QTest::keyClicks(codeBox->lineEdit(), code);
    sideBox->setFocus();
    // The contract check may meet a dropped link: then the panel stays unfilled and no order
    // is meant.
    return pumpUntil(
        [&] {
            // Both conditions count: the checked code proves the answer belongs to this contract
            // and not to the previous one, and the trade code has to be there as well. After 3
            // seconds the result is false and the caller gives the order up.
            return panel->CheckedCode().compare(code, Qt::CaseInsensitive) == 0 &&
                   !tradeCodeBox->currentText().isEmpty();
        },
        3000);
}

// Picks a contract and price from the price page, types the order as a user would, reads back what
// the panel holds and clicks send or park. An early return before the intent is stored leaves
// nothing for CheckJournal to account for. Once the intent is in intents_, the order must either
// reach the broker or be reported as failed.
void TSoakRun::PlaceOrder(bool park) {
    TEntryPanel* panel = window_.EntryPanel();
    if (!panel)
        return;
    TGridModel& page = *window_.Frame().PriceGrids[1];
    if (page.RowCount() < 2)
        return;
    // Row 0 is the header, so the choice falls on rows 1 to 4, or fewer on a short page: with 3
    // rows in the grid it is 1 or 2.
    const int row = 1 + Pick(qMin(4, page.RowCount() - 1));
    const QString code = cellByName(page, "Code", row);
    const QString down = cellByName(page, "DownLimitPrice", row);
    const QString up = cellByName(page, "UpLimitPrice", row);
    const QString bid = cellByName(page, "BuyPrice1", row);
    const QString ask = cellByName(page, "SellPrice1", row);
    // Both limits must be usable because either may serve as the resting price, the fallback when
    // the chosen best price is blank.
    if (code.isEmpty() || thousandths(down) <= 0 || thousandths(up) <= 0)
        return;

    TSoakIntent intent;
    intent.Code = code;
    intent.Bs = Pick(2) ? u'1' : u'2';
    // Mostly opening orders; a close may be refused when nothing is held, which the client
    // must say.
    intent.Kp = Pick(4) ? u'1' : u'2';
    // A buy crosses at the ask, rests at the lower limit and sits near the market at the bid; a
    // sell mirrors this with the bid, the upper limit and the ask.
    const bool buy = intent.Bs == u'1';
    const QString crossing = buy ? ask : bid; // fills at once
    const QString resting = buy ? down : up;  // waits in the book
    const QString near = buy ? bid : ask;     // may fill when the market moves
    const QString choices[] = {crossing, resting, near};
    intent.Price = choices[Pick(3)];
    if (thousandths(intent.Price) <= 0)
        intent.Price = resting;
    intent.Amount = 1 + Pick(5);
    // Each order is told apart in the journal by its contract, side, price and lots.
    for (int tries = 0; usedKeys_.contains(intent.Key()) && tries < 10; ++tries)
        intent.Amount = 1 + Pick(20);
    // The first draw gives 1 to 5 lots; if that key is taken, up to ten more draws from 1 to 20
    // look for a free one. Without a unique key a double sending could not be told from two orders
    // that were both meant, so the order is dropped.
    if (usedKeys_.contains(intent.Key()))
        return;

    if (!FillPanel(code)) {
        Note(QStringLiteral("panel not filled for %1 (link down?)").arg(code));
        return;
    }
    auto* sideBox = panel->findChild<QComboBox*>(QStringLiteral("cbbEntrustBS"));
    auto* kpBox = panel->findChild<QComboBox*>(QStringLiteral("cbbEntrustKP"));
    auto* priceEdit = panel->findChild<QLineEdit*>(QStringLiteral("edtEntrustPrice"));
    auto* amountEdit = panel->findChild<QLineEdit*>(QStringLiteral("edtEntrustAmount"));
    auto* send = panel->findChild<QPushButton*>(QStringLiteral("btnEntrust"));
    if (!sideBox || !kpBox || !priceEdit || !amountEdit || !send)
        return;
    sideBox->setCurrentIndex(buy ? 0 : 1);
    kpBox->setCurrentIndex(intent.Kp == u'1' ? 0 : 1);
    // Side and direction are set before price and lots are typed, and all four are read back
    // afterwards, so the intent describes the final state of the panel.
    priceEdit->setFocus();
    priceEdit->selectAll();
    QTest::keyClicks(priceEdit, intent.Price);
    amountEdit->setFocus();
    amountEdit->clear();
    QTest::keyClicks(amountEdit, QString::number(intent.Amount));
    // What the panel will send is what it shows now: the side and open/close boxes may have
    // followed the contract's position.
    intent.Bs = sideBox->currentIndex() == 0 ? u'1' : u'2';
    intent.Price = priceEdit->text();
    intent.Amount = amountEdit->text().toInt();
    // The values read back may form a different key from the one tested earlier, so the test is
    // repeated on what will really be sent.
    if (usedKeys_.contains(intent.Key()) || intent.Amount <= 0)
        return;
    if (park) {
        // Parked, nothing goes out; the key is kept for the order the page will send.
        auto* parkButton = panel->findChild<QPushButton*>(QStringLiteral("btnPreEntrust"));
        if (!parkButton || !parkButton->isVisible() || !parkButton->isEnabled())
            return;
        // The value -1 reserves a key without an intent behind it. Ordinary orders keep off such a
        // key, while SendParkedOrder accepts it, since it turns away just those keys whose value
        // is an index of 0 or more.
        usedKeys_.insert(intent.Key(), -1);
        Note(QStringLiteral("park %1").arg(intent.Key()));
        QTest::mouseClick(parkButton, Qt::LeftButton);
        return;
    }
    if (!send->isEnabled()) {
        Note(QStringLiteral("send button disabled"));
        return;
    }
    // These three marks are taken before the click because the click itself may raise prompts or
    // send the order; taken later, they would hide the very answer ClassifyLastIntent looks for.
    const std::size_t journalBefore = server_.control().journalSize();
    const int promptsBefore = int(prompts_.prompts().size());
    const QString hintBefore = window_.Frame().pnlReturnMsg->text() + window_.Frame().pnlEntrustHint->text();
    // The size before the push is the index of the new intent: with 7 intents stored, the key gets
    // 7. The two lines must stay in this order.
    usedKeys_.insert(intent.Key(), int(intents_.size()));
    intents_.push_back(intent);
    Note(QStringLiteral("order %1").arg(intent.Key()));
    QTest::mouseClick(send, Qt::LeftButton);
    ClassifyLastIntent(journalBefore, promptsBefore, hintBefore);
}

// Sends one parked order from its page. The intent is read from the row itself, not from the
// earlier parking, so it states what the page is about to send. All check marks are cleared first,
// because a mark left over from an earlier round would send a second order that no intent covers.
void TSoakRun::SendParkedOrder() {
    TMainFrame& frame = window_.Frame();
    if (!frame.AdvGridPreEntrust || !frame.btnSendPreEntrust || !frame.tsPreEntrust)
        return;
    frame.pcTrade->setCurrentWidget(frame.tsPreEntrust);
    TGridModel& grid = *frame.AdvGridPreEntrust;
    const int selected = grid.ColumnByName(QStringLiteral("Selected"));
    std::vector<int> rows;
    for (int r = 1; r < grid.RowCount(); ++r) {
        // Only the one row chosen below goes out.
        grid.SetCheckState(selected, r, false);
        if (!cellByName(grid, "ContractCode", r).isEmpty())
            rows.push_back(r);
    }
    if (rows.empty() || !frame.btnSendPreEntrust->isEnabled())
        return;
    const int row = rows[std::size_t(Pick(int(rows.size())))];
    TSoakIntent intent;
    intent.Code = cellByName(grid, "ContractCode", row);
    intent.Bs = TBusinessToolKit::GetBSCode(cellByName(grid, "EntrustBS", row)).front();
    const QString kp = TBusinessToolKit::GetKPCode(cellByName(grid, "EntrustKP", row));
    // A row whose open/close text has no code cannot be keyed, so it is left where it is.
    if (kp.isEmpty())
        return;
    intent.Kp = kp.front();
    intent.Price = cellByName(grid, "EntrustPrice", row);
    intent.Amount = cellByName(grid, "EntrustAmount", row).toInt();
    // A parked order the page sent and kept after a refusal is not meant a second time.
    if (intent.Amount <= 0 || usedKeys_.value(intent.Key(), -1) >= 0)
        return;
    grid.SetCheckState(selected, row, true);
    const std::size_t journalBefore = server_.control().journalSize();
    const int promptsBefore = int(prompts_.prompts().size());
    const QString hintBefore = frame.pnlReturnMsg->text() + frame.pnlEntrustHint->text();
    // Replaces the -1 stored at parking by the intent's index, which is what stops the same row
    // from being meant again if it stays on the page.
    usedKeys_.insert(intent.Key(), int(intents_.size()));
    intents_.push_back(intent);
    Note(QStringLiteral("send parked %1").arg(intent.Key()));
    QTest::mouseClick(frame.btnSendPreEntrust, Qt::LeftButton);
    ClassifyLastIntent(journalBefore, promptsBefore, hintBefore);
}

// Returns the first sign that the order failed, or an empty string. Prompts come first; the order
// confirmation is passed over since it appears for good orders too. Then the two status texts are
// tried, joined in the same order as in hintBefore, and only if they changed, so that an old
// failure still on display is not blamed on this order.
QString TSoakRun::FailureSince(int promptsBefore, const QString& hintBefore) const {
    const auto& prompts = prompts_.prompts();
    for (int i = promptsBefore; i < prompts.size(); ++i) {
        const auto& p = prompts[i];
        if (p.kind == PromptService::Kind::Question && p.caption == QStringLiteral("下单确认"))
            continue;
        return p.caption + QLatin1Char(':') + p.text;
    }
    const QString hint = window_.Frame().pnlReturnMsg->text() + window_.Frame().pnlEntrustHint->text();
    if (hint != hintBefore &&
        (hint.contains(QStringLiteral("失败")) || hint.contains(QStringLiteral("断开")) ||
         hint.contains(QStringLiteral("错误")) || hint.contains(QStringLiteral("超时")) ||
         hint.contains(QStringLiteral("不"))))
        return hint;
    return {};
}

// Waits until the newest intent is seen in the journal or a failure is shown, then stores the
// outcome in it. It works on intents_.back() through a reference, so nothing that runs while it
// pumps may add to intents_. The caller has to pass marks taken before its click.
void TSoakRun::ClassifyLastIntent(std::size_t journalBefore, int promptsBefore, const QString& hintBefore) {
    TSoakIntent& intent = intents_.back();
    const auto reached = [&] {
        const auto journal = server_.control().journal();
        // The scan starts at the mark, so earlier orders cannot answer for this one.
        for (std::size_t i = journalBefore; i < journal.size(); ++i) {
            const sim::JournalEntry& e = journal[i];
            if (e.functionNo != kOrderFunc)
                continue;
            // The journal's fields go through the same keyOf as the intent, which evens out
            // padding, case and price notation on both sides.
            const QString key = keyOf(e.field(QStringLiteral("contract_code")),
                                      firstChar(e.field(QStringLiteral("entrust_bs"))),
                                      firstChar(e.field(QStringLiteral("futures_direction"))),
                                      e.field(QStringLiteral("futu_entrust_price")),
                                      e.field(QStringLiteral("entrust_amount")).toInt());
            if (key == intent.Key())
                return true;
        }
        return false;
    };
    pumpUntil([&] { return reached() || !FailureSince(promptsBefore, hintBefore).isEmpty(); }, 6000);
    // The journal is asked once more because the wait may have ended on a failure message or on
    // the 6 second limit. Arrival outweighs any message: Report is filled just for an order that
    // was not seen. An order that arrives later still is found by CheckJournal, which matches
    // against the whole journal.
    intent.Reached = reached();
    if (!intent.Reached)
        intent.Report = FailureSince(promptsBefore, hintBefore);
    // Neither sent nor explained is what CheckJournal will complain about, so the status texts and
    // all prompts, the confirmation included, are noted while they can still be read.
    if (!intent.Reached && intent.Report.isEmpty()) {
        QStringList said;
        for (int i = promptsBefore; i < prompts_.prompts().size(); ++i)
            said << prompts_.prompts()[i].caption + u':' + prompts_.prompts()[i].text;
        Note(QStringLiteral("  status line [%1] [%2], prompts: %3")
                 .arg(window_.Frame().pnlReturnMsg->text(), window_.Frame().pnlEntrustHint->text(),
                      said.join(QStringLiteral(" / "))));
    }
    Note(intent.Reached ? QStringLiteral("  reached simbroker")
                        : QStringLiteral("  not sent: %1").arg(intent.Report.isEmpty() ? QStringLiteral("(nothing said)")
                                                                                         : intent.Report));
}

// Picks an order whose status contains neither the character for cancelled nor the one for filled,
// and double-clicks its status cell. No outcome is recorded here: the cancel shows up later, when
// CompareOrders sets the page's status against the broker's.
void TSoakRun::CancelOneOrder() {
    window_.Frame().pcTrade->setCurrentIndex(0);
    const TQueryPage& page = window_.Frame().TradePages[0];
    std::vector<int> rows;
    for (int r = 1; r < page.Grid->RowCount(); ++r) {
        const QString status = cellByName(*page.Grid, "Status", r);
        if (!cellByName(*page.Grid, "EntrustNo", r).isEmpty() && !status.contains(QStringLiteral("撤")) &&
            !status.contains(QStringLiteral("成")))
            rows.push_back(r);
    }
    if (rows.empty())
        return;
    const int row = rows[std::size_t(Pick(int(rows.size())))];
    const QString entrustNo = cellByName(*page.Grid, "EntrustNo", row);
    // The view's rows do not count the grid's header row.
    const QModelIndex index =
        page.View->model()->index(row - 1, page.Grid->ColumnByName(QStringLiteral("Status")));
    // The row must be scrolled into view and the events processed before its rectangle is read, or
    // the clicks would land outside the viewport.
    page.View->scrollTo(index);
    QApplication::processEvents();
    const QRect cell = page.View->visualRect(index);
    Note(QStringLiteral("cancel %1").arg(entrustNo));
    QTest::mouseClick(page.View->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(page.View->viewport(), Qt::LeftButton, {}, cell.center());
}

// Goes through the menu action and honours its enabled state, so the command is given just when a
// user could give it. Its question is answered by the replies Run queued for this turn.
void TSoakRun::CancelAllOrders() {
    QAction* item = window_.Menus().Action(QStringLiteral("mniNWithDrawAll"));
    if (!item || !item->isEnabled())
        return;
    Note(QStringLiteral("cancel all"));
    item->trigger();
}

// ---- operations of the grids --------------------------------------------------------------

bool TSoakRun::ClickRow(int page, int row) {
    window_.Frame().pcTrade->setCurrentIndex(page);
    const TQueryPage& p = window_.Frame().TradePages[page];
    // Row 0 is the header and a refill may have shortened the page, so both ends are checked
    // before the view index is formed.
    if (row < 1 || row >= p.Grid->RowCount())
        return false;
    // The view's rows do not count the grid's header row.
    const QModelIndex index = p.View->model()->index(row - 1, 0);
    p.View->scrollTo(index);
    QApplication::processEvents();
    QTest::mouseClick(p.View->viewport(), Qt::LeftButton, {}, p.View->visualRect(index).center());
    // The click counts only if the grid now stands on that row; callers go by this before they
    // send a key or open the menu.
    return p.Grid->Row() == row;
}

bool TSoakRun::OpenPopupItem(int page, int row, const char* item) {
    // The row as the caller chose it: an answer that refills the page while the soak clicks
    // may put another contract or order under that row, and the command acts on what the
    // trader sees at that moment, not on the soak's choice.
    const TQueryPage& p = window_.Frame().TradePages[page];
    // A row is recognised by its first two cells. A row out of range gives an empty string, so a
    // page that shrank under the click also compares as changed.
    const auto identity = [&p](int r) {
        return r >= 1 && r < p.Grid->RowCount() ? p.Grid->Cell(0, r) + QLatin1Char('|') + p.Grid->Cell(1, r)
                                                 : QString();
    };
    const QString chosen = identity(row);
    if (!ClickRow(page, row))
        return false;
    const QPoint at = p.View->visualRect(p.View->model()->index(row - 1, 0)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, p.View->viewport()->mapToGlobal(at));
    QApplication::sendEvent(p.View->viewport(), &event);
    QMenu* menu = window_.QueryPages().Popup();
    // The item is looked up after the popup has appeared, so its visible and enabled state belongs
    // to the row just clicked. The popup is then hidden and the action triggered directly, without
    // a search for the item's place in the menu.
    if (!pumpUntil([&] { return menu->isVisible(); }, 3000))
        return false;
    QAction* action = window_.PositionOperations().Action(QString::fromLatin1(item));
    menu->hide();
    if (!action || !action->isVisible() || !action->isEnabled())
        return false;
    // The comparison uses the grid's current row, on which the command will act, and comes last
    // before the trigger to keep the time for another refill short.
    if (identity(p.Grid->Row()) != chosen) {
        Note(QStringLiteral("  the page was refilled under the click; left alone"));
        return false;
    }
    action->trigger();
    return true;
}

void TSoakRun::RunDialog(const QString& name, const std::function<void(QDialog&)>& step) {
    // Overwrites a step left from an earlier command of the same dialog name, so an old
    // expectation still waiting will run the new step.
    dialogSteps_[name] = step;
    // A dialog the command did not open (link down, a refusal) leaves its step queued for the
    // next one of its name: one queued step per name runs whatever step is current.
    if (stepQueued_.contains(name))
        return;
    stepQueued_.insert(name);
    dialogs_.expect(name, [this, name](QDialog& d) {
        // Both entries are cleared before the step runs: the expectation is spent, and the next
        // RunDialog must queue a new one. If the caller has already withdrawn its step, take gives
        // an empty function and the dialog is left alone.
        stepQueued_.remove(name);
        const auto step = dialogSteps_.take(name);
        if (step)
            step(d);
    });
}

// Looks for what the client said about an operation between two marks and a deadline: first any
// prompt that is not a question, then a hint with one of the failure words. Unlike FailureSince it
// reads the recorded history, so it works long after the message has gone, and it also takes the
// word for cancelled as an answer. Times are stored in rising order, so the first one past the
// deadline ends the search.
QString TSoakRun::ReportSince(int promptsBefore, int hintsBefore, qint64 untilMs) const {
    const auto& prompts = prompts_.prompts();
    for (int i = promptsBefore; i < prompts.size(); ++i) {
        if (std::size_t(i) < promptTimes_.size() && promptTimes_[std::size_t(i)] > untilMs)
            break;
        if (prompts[i].kind != PromptService::Kind::Question)
            return prompts[i].caption + QLatin1Char(':') + prompts[i].text;
    }
    for (int i = hintsBefore; i < hints_.size(); ++i) {
        if (hintTimes_[std::size_t(i)] > untilMs)
            break;
        const QString& hint = hints_[i];
        if (hint.contains(QStringLiteral("失败")) || hint.contains(QStringLiteral("断开")) ||
            hint.contains(QStringLiteral("错误")) || hint.contains(QStringLiteral("超时")) ||
            hint.contains(QStringLiteral("不")) || hint.contains(QStringLiteral("取消")))
            return hint;
    }
    return {};
}

// Changes the price of a waiting order through its popup item. The broker then sees a new order,
// which is entered in allowed_ and not in intents_, because the client sends it by itself later
// on. Rows without a positive price are left out.
void TSoakRun::RepriceOrder() {
    const TGridModel& orders = *window_.Frame().TradePages[0].Grid;
    std::vector<int> rows;
    for (int r = 1; r < orders.RowCount(); ++r) {
        const QString status = cellByName(orders, "Status", r);
        if (!cellByName(orders, "EntrustNo", r).isEmpty() && !status.contains(QStringLiteral("撤")) &&
            !status.contains(QStringLiteral("成")) && cellByName(orders, "EntrustPrice", r).toDouble() > 0)
            rows.push_back(r);
    }
    if (rows.empty())
        return;
    const int row = rows[std::size_t(Pick(int(rows.size())))];
    const QString code = cellByName(orders, "ContractCode", row);
    const QString entrustNo = cellByName(orders, "EntrustNo", row);
    const QChar bs = TBusinessToolKit::GetBSCode(cellByName(orders, "EntrustBS", row)).front();
    const QString kpCode = TBusinessToolKit::GetKPCode(cellByName(orders, "EntrustKP", row));
    if (kpCode.isEmpty())
        return;
    // A new price among the contract's own: the limits and the best prices.
    const TGridModel& prices = *window_.Frame().PriceGrids[1];
    QStringList choices;
    for (int r = 1; r < prices.RowCount(); ++r)
        if (cellByName(prices, "Code", r).compare(code, Qt::CaseInsensitive) == 0)
            for (const char* column : {"DownLimitPrice", "UpLimitPrice", "BuyPrice1", "SellPrice1"})
                if (thousandths(cellByName(prices, column, r)) > 0)
                    choices << cellByName(prices, column, r);
    // No usable price is found if the contract is not on the price page or its cells are blank.
    if (choices.isEmpty())
        return;
    const QString price = choices[Pick(int(choices.size()))];

    TSoakOperation op;
    op.Name = QStringLiteral("reprice %1").arg(entrustNo);
    bool accepted = false;
    RunDialog(QStringLiteral("frmModiPrice"), [&](QDialog& d) {
        auto* priceEdit = d.findChild<QLineEdit*>(QStringLiteral("edtEntrustPrice"));
        auto* amountEdit = d.findChild<QLineEdit*>(QStringLiteral("edtEntrustAmount"));
        auto* ok = d.findChild<QPushButton*>(QStringLiteral("btnOK"));
        if (!priceEdit || !amountEdit || !ok)
            return;
        priceEdit->setText(price);
        // The lots are taken from the dialog, as they may be fewer than the order's original ones.
        // The journal size at this moment becomes the earliest place where the new order may be
        // found, so an older order of the same kind is not taken for it.
        TSoakAllowed next{code, bs, kpCode.front(), price, amountEdit->text().toInt(), server_.control().journalSize()};
        const QString key = keyOf(code, bs, next.Kp, price, next.Amount);
        if (next.Amount <= 0 || usedKeys_.contains(key))
            return; // told apart from every other order, or not at all
        usedKeys_.insert(key, -1);
        op.JournalBefore = next.JournalFrom;
        op.PromptsBefore = int(prompts_.prompts().size());
        op.HintsBefore = int(hints_.size());
        op.StartMs = clock_.elapsed();
        // Index of the entry pushed on the next line. An index is kept because a pointer into
        // allowed_ would not survive the vector growing.
        op.First = int(allowed_.size());
        allowed_.push_back(next);
        Note(QStringLiteral("reprice %1 to %2").arg(entrustNo, key));
        QTest::mouseClick(ok, Qt::LeftButton);
        // A dialog still open after OK has turned the input down. The key then stays reserved and
        // the allowed_ entry stays too, which does no harm: CheckJournal demands nothing for an
        // entry without an operation.
        accepted = !d.isVisible();
        if (!accepted)
            Note(QStringLiteral("  the dialog refused the price"));
    });
    if (!OpenPopupItem(0, row, TPositionOperationsHost::kModifyPrice)) {
        // The step holds references to op, price and accepted, which die with this call. It must
        // be withdrawn on both ways out, or a dialog opened later would run it on dead variables.
        dialogSteps_.remove(QStringLiteral("frmModiPrice"));
        return;
    }
    dialogSteps_.remove(QStringLiteral("frmModiPrice"));
    // Being listed here is what makes CheckJournal insist on an order or a report; allowed_ by
    // itself merely permits an order.
    if (accepted)
        operations_.push_back(op);
}

// Runs one of three commands on a held position; which indexes items and names alike, so it must
// be 0 to 2 and both arrays must keep the same order. Each command first closes the position; 0
// and 1 then open the same lots on the closing side. All work on the dialog happens in the queued
// step, which fills op before OpenPopupItem returns.
void TSoakRun::RunHoldOperation(int which) {
    static const char* const items[] = {TPositionOperationsHost::kReverseOpen, TPositionOperationsHost::kMarketReverse,
                                        TPositionOperationsHost::kQuickClose};
    static const char* const names[] = {"reverse open", "market reverse", "quick close"};
    // The position page fills when it is shown.
    window_.Frame().pcTrade->setCurrentIndex(4);
    window_.RefreshShownData();
    const TGridModel& holds = *window_.Frame().TradePages[4].Grid;
    pumpUntil([&] { return holds.RowCount() > 1 && !cellByName(holds, "ContractCode", 1).isEmpty(); }, 2000);
    std::vector<int> rows;
    // Rows without a code or side are subtotals, and a position with no closable lots cannot be
    // used.
    for (int r = 1; r < holds.RowCount(); ++r)
        if (!cellByName(holds, "ContractCode", r).isEmpty() && !cellByName(holds, "EntrustBS", r).isEmpty() &&
            cellByName(holds, "TotalEnable", r).toInt() > 0)
            rows.push_back(r);
    if (rows.empty())
        return;
    const int row = rows[std::size_t(Pick(int(rows.size())))];
    const QString code = cellByName(holds, "ContractCode", row);
    // A position is closed from the other side: a bought one by a sell, code 2, a sold one by a
    // buy, code 1.
    const QChar closeBs = cellByName(holds, "EntrustBS", row).contains(QStringLiteral("买")) ? u'2' : u'1';

    TSoakOperation op;
    op.Name = QStringLiteral("%1 %2").arg(QString::fromLatin1(names[which]), code);
    bool accepted = false;
    RunDialog(QStringLiteral("frmHoldDone"), [&](QDialog& d) {
        auto* priceEdit = d.findChild<QLineEdit*>(QStringLiteral("edtEntrustPrice"));
        auto* amountEdit = d.findChild<QLineEdit*>(QStringLiteral("edtEntrustAmount"));
        auto* ok = d.findChild<QPushButton*>(QStringLiteral("btnOK"));
        auto* cancel = d.findChild<QPushButton*>(QStringLiteral("btnCancel"));
        if (!priceEdit || !amountEdit || !ok || !cancel)
            return;
        // The contract check's answer brings the price; it may meet a dropped link.
        pumpUntil([&] { return !priceEdit->text().trimmed().isEmpty(); }, 3000);
        const QString price = priceEdit->text().trimmed();
        const int amount = amountEdit->text().toInt();
        // Close and open differ in the direction code alone. Both keys must be free, even for the
        // quick close that sends no open, and an empty price or zero lots end in a cancel so the
        // dialog does not stay open.
        const QString closeKey = keyOf(code, closeBs, u'2', price, amount);
        const QString openKey = keyOf(code, closeBs, u'1', price, amount);
        if (price.isEmpty() || amount <= 0 || usedKeys_.contains(closeKey) || usedKeys_.contains(openKey)) {
            QTest::mouseClick(cancel, Qt::LeftButton);
            return;
        }
        const std::size_t journal = server_.control().journalSize();
        op.JournalBefore = journal;
        op.PromptsBefore = int(prompts_.prompts().size());
        op.HintsBefore = int(hints_.size());
        op.StartMs = clock_.elapsed();
        // First and FollowUp index allowed_: with 4 entries stored, the close becomes 4 and the
        // open 5. The quick close sets no FollowUp, and CheckJournal skips the second half of its
        // test for it.
        op.First = int(allowed_.size());
        // The close may close today's lots on an exchange that tells them apart.
        allowed_.push_back({code, closeBs, QChar(), price, amount, journal});
        usedKeys_.insert(closeKey, -1);
        // The null direction above lets the close match any code but open. Here an empty price
        // marks an order whose price cannot be known beforehand; CheckJournal matches it last, by
        // contract, side, direction and lots.
        if (which != 2) {
            op.FollowUp = int(allowed_.size());
            // A market close fills at a price the client learns from the fill.
            allowed_.push_back({code, closeBs, u'1', which == 0 ? price : QString(), amount, journal});
            usedKeys_.insert(openKey, -1);
        }
        Note(QStringLiteral("%1: %2").arg(op.Name, closeKey));
        QTest::mouseClick(ok, Qt::LeftButton);
        accepted = !d.isVisible();
        if (!accepted)
            Note(QStringLiteral("  the dialog refused it"));
    });
    if (!OpenPopupItem(4, row, items[which])) {
        dialogSteps_.remove(QStringLiteral("frmHoldDone"));
        return;
    }
    dialogSteps_.remove(QStringLiteral("frmHoldDone"));
    // A command whose dialog was cancelled or refused sent nothing, so no outcome is asked for.
    if (accepted)
        operations_.push_back(op);
}

// ---- faults -------------------------------------------------------------------------------

void TSoakRun::InjectFault() {
    // Faults may overlap, since nothing waits for an earlier one to end.
    const int kind = Pick(kFaultKinds);
    const qint64 now = clock_.elapsed();
    sim::ServerControl& control = server_.control();
    switch (kind) {
    case DropTrade:
        // A single drop needs no entry in ends_: nothing stays switched on, and the client is free
        // to connect again at once.
        server_.dropConnections(sim::Channel::Trade);
        Note(QStringLiteral("fault: trade link dropped"));
        break;
    case DropPush:
        server_.dropConnections(sim::Channel::Push);
        Note(QStringLiteral("fault: push link dropped"));
        break;
    case PauseTradeHeartbeats:
    case PausePushHeartbeats: {
        const auto channel = kind == PauseTradeHeartbeats ? sim::Channel::Trade : sim::Channel::Push;
        server_.setHeartbeatsPaused(channel, true);
        // The pause lasts 2 to just under 8 seconds and is lifted by EndFaults.
        ends_.push_back({now + 2000 + Pick(6000), kind});
        Note(QStringLiteral("fault: %1 heartbeats paused").arg(kind == PauseTradeHeartbeats ? "trade" : "push"));
        break;
    }
    case DelayOrders:
    case DelayCancels: {
        sim::FunctionRule rule;
        // Answers come 300 to 2799 ms late, for the next one to three requests. RestoreLinks waits
        // 3500 ms for stragglers, so a longer delay here needs a longer wait there.
        rule.delayMs = 300 + Pick(2500);
        rule.times = 1 + Pick(3);
        control.setRule(kind == DelayOrders ? kOrderFunc : kCancelFunc, rule);
        Note(QStringLiteral("fault: next %1 answers of %2 delayed %3 ms")
                 .arg(rule.times)
                 .arg(kind == DelayOrders ? kOrderFunc : kCancelFunc)
                 .arg(rule.delayMs));
        break;
    }
    case SilenceOneCancel:
    case SilenceOneOrder: {
        sim::FunctionRule rule;
        // One request gets no answer, so the client has nothing but its own waiting time to go by
        // and must still tell the user what happened.
        rule.silent = true;
        rule.times = 1;
        control.setRule(kind == SilenceOneOrder ? kOrderFunc : kCancelFunc, rule);
        Note(QStringLiteral("fault: next %1 silenced").arg(kind == SilenceOneOrder ? kOrderFunc : kCancelFunc));
        break;
    }
    case RefuseTrade:
        // Refusal is switched on before the drop. The other way round, a quick reconnect could
        // slip in between and the link would stay up through the whole fault.
        server_.setRefuseConnections(sim::Channel::Trade, true);
        server_.dropConnections(sim::Channel::Trade);
        ends_.push_back({now + 1500 + Pick(4000), kind});
        Note(QStringLiteral("fault: trade connections refused"));
        break;
    default:
        break;
    }
}

// Lifts the timed faults that are due, or every one of them if all is true. If two pauses of one
// channel overlap, the first to end already resumes the heartbeats and the second merely repeats
// it.
void TSoakRun::EndFaults(bool all) {
    const qint64 now = clock_.elapsed();
    for (auto it = ends_.begin(); it != ends_.end();) {
        if (!all && it->AtMs > now) {
            ++it;
            continue;
        }
        switch (it->Kind) {
        case PauseTradeHeartbeats:
            server_.setHeartbeatsPaused(sim::Channel::Trade, false);
            break;
        case PausePushHeartbeats:
            server_.setHeartbeatsPaused(sim::Channel::Push, false);
            break;
        case RefuseTrade:
            server_.setRefuseConnections(sim::Channel::Trade, false);
            break;
        default:
            break;
        }
        Note(QStringLiteral("fault %1 ended").arg(it->Kind));
        // erase returns the element after the removed one, so the loop header leaves the iterator
        // alone and the other branch advances it.
        it = ends_.erase(it);
    }
}

// Brings the system to rest before Verify: ends timed faults, clears the answer rules and resets
// each switch whatever its state. It returns false if the two links are not both up within a
// minute, and comparing pages would then say nothing about the client. The final wait outlasts the
// longest answer delay of 2799 ms.
bool TSoakRun::RestoreLinks() {
    EndFaults(true);
    server_.control().clearRules();
    server_.setHeartbeatsPaused(sim::Channel::Trade, false);
    server_.setHeartbeatsPaused(sim::Channel::Push, false);
    server_.setRefuseConnections(sim::Channel::Trade, false);
    server_.setRefuseConnections(sim::Channel::Push, false);
    Note(QStringLiteral("links restored"));
    if (!pumpUntil([&] { return window_.IsLinkUp(TLinkKind::Trade) && window_.IsLinkUp(TLinkKind::Push); },
                   60000))
        return false;
    // Answers delayed before the restore arrive, and the market has stopped.
    pumpFor(3500);
    return true;
}

// Shows a page and asks for its data anew. The result says that some request was journalled within
// 5 seconds, not that the answer came; the grid gets a fixed 1.5 seconds to fill.
bool TSoakRun::RefreshPage(int page) {
    window_.Frame().pcTrade->setCurrentIndex(page);
    pumpFor(300);
    // Taken after a short wait, so that requests set off by the page change itself are less likely
    // to be counted as the refresh.
    const std::size_t before = server_.control().journalSize();
    window_.Menus().Action(QStringLiteral("mnuFlash"))->trigger();
    // The query is journalled, then its answer fills the grid.
    const bool asked = pumpUntil([&] { return server_.control().journalSize() > before; }, 5000);
    pumpFor(1500);
    // The function numbers and any body errors go into the event list, where they help to explain
    // a page that stayed empty.
    QStringList functions;
    const auto journal = server_.control().journal();
    for (std::size_t i = before; i < journal.size(); ++i)
        functions << QString::number(journal[i].functionNo) + journal[i].bodyError;
    Note(QStringLiteral("page %1 refreshed: %2 rows; asked %3; status line [%4] [%5]")
             .arg(page)
             .arg(window_.Frame().TradePages[page].Grid->RowCount())
             .arg(functions.join(u' '), window_.Frame().pnlReturnMsg->text(), window_.Frame().pnlEntrustHint->text()));
    return asked;
}

// ---- verification -------------------------------------------------------------------------

QStringList TSoakRun::Verify() {
    // The journal is checked first, from records already complete; each comparison after it
    // refreshes its own page and adds queries to the journal. The findings are gathered without
    // stopping, and an empty list means both sides agree.
    QStringList out = CheckJournal();
    out += CompareOrders();
    out += CompareDeals();
    out += ComparePositions();
    out += CompareFunds();
    return out;
}

// Pairs the orders the broker received with those that were meant, one for one, and reports what
// is left over on either side: orders nobody asked for, orders sent twice, and orders that
// vanished without a word. It ends by counting the lines of the client's order log.
QStringList TSoakRun::CheckJournal() {
    QStringList out;
    struct Sent {
        QString key;
        QString code;
        QChar bs, kp;
        std::size_t at = 0;
        int marker = 0;
        bool matched = false;
    };
    std::vector<Sent> sent;
    const auto journal = server_.control().journal();
    for (std::size_t i = 0; i < journal.size(); ++i) {
        const sim::JournalEntry& e = journal[i];
        if (e.functionNo != kOrderFunc)
            continue;
        Sent s;
        s.code = e.field(QStringLiteral("contract_code")).trimmed().toUpper();
        s.bs = firstChar(e.field(QStringLiteral("entrust_bs")));
        s.kp = firstChar(e.field(QStringLiteral("futures_direction")));
        s.key = keyOf(s.code, s.bs, s.kp, e.field(QStringLiteral("futu_entrust_price")),
                      e.field(QStringLiteral("entrust_amount")).toInt());
        // The journal position is kept so that an operation can claim only orders that came after
        // it was started.
        s.at = i;
        s.marker = e.routeMarker;
        sent.push_back(s);
    }
    // Each order meant or allowed takes one order simbroker received: the panel's by their
    // keys, then the operations' with a price, then those whose price the client picks.
    const auto take = [&](const std::function<bool(const Sent&)>& fits) -> bool {
        // Each received order can be claimed once. If one intent meets two orders with its key,
        // the second stays unmatched and is reported below as sent twice.
        for (Sent& s : sent)
            if (!s.matched && fits(s)) {
                s.matched = true;
                return true;
            }
        return false;
    };
    std::vector<bool> intentSent(intents_.size(), false);
    // The panel's orders go first because their keys are exact. Were the looser allowances served
    // first, one without a price could claim a panel order and make it look lost.
    for (std::size_t i = 0; i < intents_.size(); ++i)
        intentSent[i] = take([&](const Sent& s) { return s.key == intents_[i].Key(); });
    // An operation's order may go out split (today's lots and earlier ones apart): its lots
    // are a budget the orders it sent share.
    for (const bool anyPrice : {false, true})
        for (TSoakAllowed& a : allowed_) {
            // The first pass takes the entries with a known price, the second those without, for
            // the same reason: the less an entry fixes, the later it may choose.
            if (a.Price.isEmpty() != anyPrice)
                continue;
            const qint64 price = thousandths(a.Price);
            // With 5 lots allowed, orders of 3 and 2 lots are both claimed and the budget is
            // spent; a further one of 1 lot stays unmatched and is reported.
            int left = a.Amount;
            for (Sent& s : sent) {
                if (s.matched || s.at < a.JournalFrom || s.code != a.Code.trimmed().toUpper() || s.bs != a.Bs)
                    continue;
                // A null direction takes any close but refuses an open; otherwise the code has to
                // be equal.
                if (a.Kp.isNull() ? s.kp == u'1' : s.kp != a.Kp)
                    continue;
                const QStringList parts = s.key.split(u'|');
                const int amount = parts[4].toInt();
                if ((!anyPrice && parts[3].toLongLong() != price) || amount > left)
                    continue;
                s.matched = true;
                // Set by the first order claimed, even if part of the budget stays unused.
                a.Reached = true;
                left -= amount;
                if (left == 0)
                    break;
            }
        }
    for (const Sent& s : sent) {
        if (s.matched)
            continue;
        // A matched order with the same key shows that the order was meant once, so this one is a
        // repeat; without it, nothing asked for the order at all.
        const bool again = std::any_of(sent.begin(), sent.end(), [&](const Sent& o) { return o.matched && o.key == s.key; });
        out << (again ? QStringLiteral("order sent twice: %1 (marker %2)").arg(s.key).arg(s.marker)
                      : QStringLiteral("order nobody asked for reached simbroker: %1 (marker %2)").arg(s.key).arg(s.marker));
    }
    // Counts the orders the log must account for: one per intent, one per operation and one per
    // follow-up. A split close counts once here, though it may have several lines.
    int reached = 0;
    for (std::size_t i = 0; i < intents_.size(); ++i) {
        reached += intentSent[i] ? 1 : 0;
        if (!intentSent[i] && intents_[i].Report.isEmpty())
            out << QStringLiteral("order neither sent nor reported as failed: %1").arg(intents_[i].Key());
    }
    const auto orders = server_.broker().orders(account_);
    for (const TSoakOperation& op : operations_) {
        const TSoakAllowed& first = allowed_[std::size_t(op.First)];
        reached += first.Reached ? 1 : 0;
        // The client says what became of an operation within its waiting time (six seconds,
        // scanned every few), not whenever some later order fails.
        const QString report = ReportSince(op.PromptsBefore, op.HintsBefore, op.StartMs + 15000);
        if (!first.Reached && report.isEmpty())
            out << QStringLiteral("%1: its order neither sent nor reported as failed").arg(op.Name);
        // A follow-up is judged just when there is one and its close went out; with no close, the
        // open has no cause.
        if (op.FollowUp < 0 || !first.Reached)
            continue;
        const TSoakAllowed& follow = allowed_[std::size_t(op.FollowUp)];
        reached += follow.Reached ? 1 : 0;
        // The open follows only a close that filled whole.
        const bool closeFilled = std::any_of(orders.begin(), orders.end(), [&](const sim::SimOrder& o) {
            // Looks for a close of this contract and side, no larger than the position closed,
            // with all its lots filled. Equality of lots is not asked for, since the close may
            // have gone out in parts.
            return o.contractCode.compare(first.Code, Qt::CaseInsensitive) == 0 && o.entrustBs == first.Bs &&
                   o.futuresDirection != u'1' && o.entrustAmount <= first.Amount &&
                   o.businessAmount == o.entrustAmount;
        });
        if (closeFilled && !follow.Reached && report.isEmpty())
            out << QStringLiteral("%1: the close filled, its open neither sent nor reported").arg(op.Name);
    }
    // Every order that went out has its line in the order log.
    TOrderLogPages log;
    log.Load(log_files::EntrustLogPath(window_.AccountFolder(), QDate::currentDate()));
    int lines = 0;
    // The pages are reached in turn, First and then Next, because MoveTo changes the current page
    // that PageLines reads.
    for (int page = 0; page < log.PageCount(); ++page) {
        if (page == 0)
            log.MoveTo(TOrderLogPages::Move::First);
        else
            log.MoveTo(TOrderLogPages::Move::Next);
        for (const QString& line : log.PageLines())
            // The panel's orders, and the orders an operation sends after a cancel or a fill.
            if (line.contains(QStringLiteral("委托单")) ||
                (line.contains(QStringLiteral("发送新委托")) && !line.contains(QStringLiteral("发送新委托取消"))))
                ++lines;
    }
    // More lines than orders are accepted, as a split order or one that never arrived may have a
    // line too; fewer mean that an order went out without a record.
    if (lines < reached)
        out << QStringLiteral("order log holds %1 order lines for %2 orders sent").arg(lines).arg(reached);
    return out;
}

QStringList TSoakRun::CompareOrders() {
    QStringList out;
    if (!RefreshPage(1))
        return {QStringLiteral("order query was not sent")};
    const TGridModel& grid = *window_.Frame().TradePages[1].Grid;
    // The order query comes a page at a time; the down key at the last row asks for the next.
    const TQueryPage& page = window_.Frame().TradePages[1];
    // A hint text on the grid means there is more to fetch. The loop ends when the text is gone,
    // when the last row cannot be clicked, when no rows are added within 5 seconds, or after 100
    // rounds at the latest.
    for (int pages = 0; !grid.Hint.trimmed().isEmpty() && pages < 100; ++pages) {
        const int rows = grid.RowCount();
        pumpFor(300); // the window refuses pages asked too fast
        if (!ClickRow(1, rows - 1))
            break;
        page.View->setFocus();
        QTest::keyClick(page.View, Qt::Key_Down);
        if (!pumpUntil([&] { return grid.RowCount() > rows; }, 5000))
            break;
    }
    Note(QStringLiteral("order page holds %1 rows").arg(grid.RowCount() - 1));
    // Maps the order number to its row. Rows without a number are left out, and a number listed
    // twice takes one place, so the size compared below counts distinct orders.
    std::map<int, int> rowOf;
    for (int r = 1; r < grid.RowCount(); ++r) {
        const int no = cellByName(grid, "EntrustNo", r).toInt();
        if (no > 0)
            rowOf[no] = r;
    }
    const auto orders = server_.broker().orders(account_);
    // The loop below walks the broker's orders and would not notice an extra one on the page; the
    // count brings that to light.
    if (int(orders.size()) != int(rowOf.size()))
        out << QStringLiteral("order page shows %1 orders, simbroker holds %2").arg(rowOf.size()).arg(orders.size());
    for (const sim::SimOrder& o : orders) {
        const auto it = rowOf.find(o.entrustNo);
        if (it == rowOf.end()) {
            out << QStringLiteral("order %1 missing from the order page").arg(o.entrustNo);
            continue;
        }
        const int r = it->second;
        // The page shows a status name while the broker holds a code, so the name is translated
        // back before comparing.
        const QString status = TEntrustStatusRules::StatusNameToCode(cellByName(grid, "Status", r));
        if (status != QString(o.status))
            out << QStringLiteral("order %1 status %2 on the page, %3 at simbroker").arg(o.entrustNo).arg(status).arg(o.status);
        if (cellByName(grid, "RealAmount", r).toInt() != o.businessAmount)
            out << QStringLiteral("order %1 filled %2 on the page, %3 at simbroker")
                       .arg(o.entrustNo)
                       .arg(cellByName(grid, "RealAmount", r))
                       .arg(o.businessAmount);
        if (cellByName(grid, "EntrustAmount", r).toInt() != o.entrustAmount)
            out << QStringLiteral("order %1 lots differ").arg(o.entrustNo);
        if (cellByName(grid, "ContractCode", r).compare(o.contractCode, Qt::CaseInsensitive) != 0)
            out << QStringLiteral("order %1 contract differs").arg(o.entrustNo);
    }
    return out;
}

QStringList TSoakRun::CompareDeals() {
    QStringList out;
    if (!RefreshPage(2))
        return {QStringLiteral("deal query was not sent")};
    const TGridModel& grid = *window_.Frame().TradePages[2].Grid;
    // Lots are added up per deal number on both sides, so a deal listed as 2 and 3 lots in two
    // rows equals one of 5. Comparing the whole maps catches deals that are absent, extra or of a
    // different size, all under one message.
    std::map<QString, int> lots;
    for (int r = 1; r < grid.RowCount(); ++r) {
        const QString no = cellByName(grid, "RealNo", r);
        if (!no.isEmpty())
            lots[no] += cellByName(grid, "RealAmount", r).toInt();
    }
    const auto deals = server_.broker().deals(account_);
    std::map<QString, int> expected;
    for (const sim::SimDeal& d : deals)
        expected[d.businessNo.trimmed()] += d.amount;
    if (lots != expected)
        out << QStringLiteral("deal page shows %1 deals, simbroker holds %2 (or their lots differ)")
                   .arg(lots.size())
                   .arg(expected.size());
    return out;
}

// Compares lots per contract and side in both directions: what the broker holds must be on the
// page with equal figures, and what the page shows must be held.
QStringList TSoakRun::ComparePositions() {
    QStringList out;
    if (!RefreshPage(4))
        return {QStringLiteral("position query was not sent")};
    const TGridModel& grid = *window_.Frame().TradePages[4].Grid;
    struct Held {
        int total = 0, enable = 0, today = 0;
        // Compares all three figures, so a new member is included without further work.
        bool operator==(const Held&) const = default;
    };
    std::map<QString, Held> shown, held;
    for (int r = 1; r < grid.RowCount(); ++r) {
        const QString code = cellByName(grid, "ContractCode", r);
        const QString bs = cellByName(grid, "EntrustBS", r);
        if (code.isEmpty() || bs.isEmpty())
            continue; // the subtotal rows
        // The key must be formed as on the broker's side, for instance SR409|1 for a bought
        // position. Several rows of one position are added up.
        Held& h = shown[code.toUpper() + (bs.contains(QStringLiteral("买")) ? "|1" : "|2")];
        h.total += cellByName(grid, "TotalHold", r).toInt();
        h.enable += cellByName(grid, "TotalEnable", r).toInt();
        h.today += cellByName(grid, "TodayOpen", r).toInt();
    }
    for (const sim::SimPositionRow& p : server_.broker().positions(account_)) {
        // A position closed to zero may still have a row at the broker; it is not expected on the
        // page.
        if (p.realAmount == 0)
            continue;
        Held& h = held[p.code.trimmed().toUpper() + u'|' + p.bs];
        h.total += p.realAmount;
        h.enable += p.enableAmount;
        h.today += p.todayOpenAmount;
    }
    for (const auto& [key, h] : held) {
        const auto it = shown.find(key);
        // A position absent from the page is printed as -1/-1/-1, which sets it apart from one
        // shown with zero lots.
        if (it == shown.end() || !(it->second == h))
            out << QStringLiteral("position %1: page %2/%3/%4, simbroker %5/%6/%7")
                       .arg(key)
                       .arg(it == shown.end() ? -1 : it->second.total)
                       .arg(it == shown.end() ? -1 : it->second.enable)
                       .arg(it == shown.end() ? -1 : it->second.today)
                       .arg(h.total)
                       .arg(h.enable)
                       .arg(h.today);
    }
    for (const auto& [key, h] : shown)
        if (!held.count(key) && h.total != 0)
            out << QStringLiteral("position %1 shown but not held").arg(key);
    return out;
}

QStringList TSoakRun::CompareFunds() {
    QStringList out;
    if (!RefreshPage(3))
        return {QStringLiteral("fund query was not sent")};
    const TGridModel& grid = *window_.Frame().TradePages[3].Grid;
    const auto funds = server_.broker().funds(account_);
    if (!funds)
        return {QStringLiteral("simbroker has no funds for the account")};
    // This page has no contract rows: each figure has a fixed place, given as column and then row,
    // so a changed layout of the page has to be followed here.
    const struct {
        const char* what;
        int col, row;
        sim::Units units;
    } cells[] = {
        {"可用资金", 1, 3, funds->enable},
        {"持仓保证金", 3, 3, funds->margin},
        {"挂单冻结", 3, 4, funds->frozen},
    };
    for (const auto& c : cells) {
        const qint64 shown = moneyCell(grid.Cell(c.col, c.row));
        // Both sides are brought to hundredths first, as the page rounds away the last two digits
        // of the broker's units. A cell that cannot be read gives -1 and so differs from any
        // amount of zero or more.
        if (shown != unitsToHundredths(c.units))
            out << QStringLiteral("%1: page %2, simbroker %3")
                       .arg(QString::fromUtf8(c.what))
                       .arg(grid.Cell(c.col, c.row))
                       .arg(double(c.units) / 10000.0, 0, 'f', 2);
    }
    return out;
}
