/*
 * Turns each pushed order or deal record into a hint text, a row update, follow-up queries and a
 * sound, choosing the queries by the trade page shown. A deal also starts a single-shot timer
 * whose handler asks for funds and positions, leaving out what the page's refresh or the deal's
 * own rules bring; fundsAsked_ carries that from the deal to the timer. FundAnswer and
 * HoldGridFilled then write the figures to the entry panel.
 */
#include "ReturnHandover.h"

#include "comm/ReturnTexts.h"
#include "comm/uPushRecords.h"
#include "foundation/uTranslation.h"
#include "mainwin/EntryPanel.h"
#include "mainwin/UserPreferences.h"
#include "mainwin/uEntrustStatusRules.h"
#include "mainwin/uPriceFormat.h"
#include "platform/Gbk.h"
#include "platform/grid/TGridModel.h"

#include <cmath>

namespace {

// The order and deal pages' re-query starts from the first page.
const QString kFirstPage = QStringLiteral("99999999");

QString dictionaryWord(const QString& word) {
    return TranslateText(word, kTransDict);
}

bool orderPage(int page) {
    return page == TReturnHandover::kEntrustPage || page == TReturnHandover::kQueryEntrustPage;
}

} // namespace

TReturnHandover::TReturnHandover(Parts parts) : parts_(std::move(parts)) {
    // BusinessReturn starts the timer only when it is idle, so deals at 0, 50 and 150 ms lead to
    // one refresh at about 200 ms.
    figures_.setSingleShot(true);
    figures_.setInterval(kFiguresDelayMs);
    // The lambda may capture this because figures_ is a member: the connection ends with the
    // object.
    QObject::connect(&figures_, &QTimer::timeout, [this] { refreshFigures(); });
}

void TReturnHandover::EntrustReturn(const QByteArray& raw, const QString& recvTime) {
    const TEntrustReturn r = readEntrustReturn(raw);
    const QChar status = QChar::fromLatin1(r.EntrustStatus);
    const QString text = EntrustReturnText(
        recvTime, EntrustReturnTextFields{r.EntrustNo, r.EntrustStatus, gbk::fromField(r.LocalNo), r.WithdrawAmount},
        dictionaryWord);
    if (!text.isEmpty())
        parts_.ShowHintMsg(0, text);
    parts_.ContinueAfterEntrustReturn(raw);
    // Read once, after the continuation, so that the rules below all judge the same page.
    const int page = parts_.ShownPage();
    // Stays false off the two order pages, so a re-query follows only when an order page could not
    // update its row.
    bool missing = false;
    if (orderPage(page))
        missing = !updateOrderRow(page, r.EntrustNo, gbk::fromField(r.ConfirmNo).trimmed(), QString(), status);
    if (page == kFundPage || page == kHoldPage)
        parts_.RequestPageRefresh();
    if (page == kEntrustPage && parts_.ShowHoldTicked())
        parts_.QueryHold();
    // Only the statuses 5, 6 and D ask for funds here. The result is not kept in fundsAsked_, as
    // an order return does not start the figures timer.
    if (QStringLiteral("56D").contains(status))
        profitModuleFunds(page);
    parts_.PlayStatusSound(status);
    if (missing)
        requeryMissing(page);
}

void TReturnHandover::BusinessReturn(const QByteArray& raw, const QString& recvTime) {
    const TBusinessReturn r = readBusinessReturn(raw);
    const QChar status = QChar::fromLatin1(r.EntrustStatus);
    const QString code = gbk::fromField(r.ContractCode).trimmed();
    BusinessReturnTextFields f;
    f.EntrustNo = r.EntrustNo;
    f.FundAccount = r.FundAccount;
    f.ContractCode = code;
    f.BsName = gbk::fromField(r.EntrustBsName);
    f.KpName = gbk::fromField(r.FuturesDirectionName);
    f.PriceText = TPriceFormat::FormatPrice(parts_.ContractLines(), code, 0, r.BusinessPrice);
    f.BusinessAmount = r.BusinessAmount;
    f.LocalNo = gbk::fromField(r.LocalNo);
    f.HedgeName = gbk::fromField(r.HedgeName);
    f.BusinessNo = gbk::fromField(r.BusinessNo);
    parts_.ShowHintMsg(0, BusinessReturnText(recvTime, f, dictionaryWord));
    parts_.ContinueAfterBusinessReturn(raw);
    const int page = parts_.ShownPage();
    bool missing = false;
    // A lot count that is no whole number would fill a row with something no one sent.
    const double lots = std::isfinite(r.BusinessAmount) ? std::round(r.BusinessAmount) : 0;
    // The row gets the rounded lots: 2.6 is written as 3, and an infinite or NaN amount as 0.
    if (orderPage(page))
        missing = !updateOrderRow(page, r.EntrustNo, QString(), QString::number(qint64(lots)), status);
    // The deals page has no row for a deal that just came: it is asked for again.
    if (page == kBusinessPage)
        missing = true;
    // Only an opening deal prepares a closing order. The direction name is matched as it was sent,
    // without the dictionary.
    if (parts_.Preferences.AutoFillClosing && gbk::fromField(r.FuturesDirectionName).contains(QStringLiteral("开仓"))) {
        if (TEntryPanel* panel = parts_.Panel())
            panel->FillFromTradePush(code, gbk::fromField(r.HedgeName).trimmed(), std::llround(lots),
                                     gbk::fromField(r.ExchangeName).trimmed(), gbk::fromField(r.FuturesAccount).trimmed(),
                                     gbk::fromField(r.EntrustBsName).trimmed());
    }
    if (page == kFundPage || page == kHoldPage)
        parts_.RequestPageRefresh();
    const bool holdAsked = page == kEntrustPage && parts_.ShowHoldTicked();
    if (holdAsked)
        parts_.QueryHold();
    if (parts_.ProfitModuleLoaded()) {
        // The call stands left of the || so that it runs for each deal, even when the flag is
        // already true. An earlier deal's true is kept until the timer's handler reads it.
        fundsAsked_ = profitModuleFunds(page) || fundsAsked_;
        parts_.ProfitModuleRecalculate();
    }
    parts_.PlayStatusSound(status);
    if (missing)
        requeryMissing(page);
    // The panel's available funds and positions change with every deal; a burst of deals
    // asks once.
    if (!figures_.isActive())
        figures_.start();
}

bool TReturnHandover::updateOrderRow(int page, int entrustNo, const QString& confirmNo, const QString& amount,
                                     QChar status) {
    TGridModel* grid = parts_.OrderGrid(page);
    // A missing grid counts like a missing row, so it leads to a re-query as well.
    return grid && TEntrustStatusRules::UpdateEntrustRow(*grid, entrustNo, confirmNo, amount, status);
}

void TReturnHandover::requeryMissing(int page) {
    if (orderPage(page))
        parts_.QueryEntrust(kFirstPage);
    else if (page == kBusinessPage)
        parts_.QueryBusiness(kFirstPage);
}

bool TReturnHandover::profitModuleFunds(int page) {
    // With the trade link down nothing is sent and false is returned, so the deal does not claim a
    // funds query that never went out.
    if (!parts_.ProfitModuleLoaded() || !parts_.TradeLinkUp())
        return false;
    // Those pages' own refresh brings the funds.
    if (page == kFundPage || (page == kHoldPage && parts_.FundHold() != 0))
        return false;
    parts_.QueryFund();
    return true;
}

void TReturnHandover::refreshFigures() {
    // Copied and cleared before the early return below; otherwise a flag left from this burst
    // would suppress the funds query of the next one.
    const bool fundsAsked = fundsAsked_;
    fundsAsked_ = false;
    if (!parts_.TradeLinkUp() || !parts_.Panel())
        return;
    const int page = parts_.ShownPage();
    // On kHoldPage with FundHold 0 the funds are asked for here but not the positions; with
    // FundHold 1 neither is.
    if (!fundsAsked && page != kFundPage && !(page == kHoldPage && parts_.FundHold() != 0))
        parts_.QueryFund();
    // BusinessReturn already requests a page refresh on kHoldPage and calls QueryHold on
    // kEntrustPage with the box ticked, so neither is repeated.
    if (page != kHoldPage && !(page == kEntrustPage && parts_.ShowHoldTicked()))
        parts_.QueryHold();
}

void TReturnHandover::FundAnswer(const QString& enableBalance) {
    // An answer without the figure leaves the shown one: 0 would be a false balance.
    bool ok = false;
    const double balance = enableBalance.trimmed().toDouble(&ok);
    if (TEntryPanel* panel = parts_.Panel(); panel && ok)
        panel->ShowEnableBalance(balance);
}

void TReturnHandover::HoldGridFilled(const TGridModel& grid) {
    TEntryPanel* panel = parts_.Panel();
    if (!panel || panel->CheckedCode().isEmpty())
        return;
    const auto [buy, sell] = HoldAmountsOf(grid, panel->CheckedCode());
    panel->ShowHoldAmounts(buy, sell);
}

// Adds up the rows of the contract, since it may fill several: buy rows of 3 and 2 lots and a sell
// row of 4 give {5, 4}.
std::pair<long long, long long> TReturnHandover::HoldAmountsOf(const TGridModel& grid, const QString& code) {
    const int colCode = grid.ColumnByName(QStringLiteral("ContractCode"));
    const int colSide = grid.ColumnByName(QStringLiteral("EntrustBS"));
    const int colEnable = grid.ColumnByName(QStringLiteral("TotalEnable"));
    long long buy = 0, sell = 0;
    // A grid lacking one of the three columns gives 0 and 0, which HoldGridFilled then shows.
    if (colCode < 0 || colSide < 0 || colEnable < 0)
        return {buy, sell};
    // The side cells are compared with the translated words, so the grid has to be filled in the
    // same language.
    const QString buyWord = dictionaryWord(QStringLiteral("买"));
    const QString sellWord = dictionaryWord(QStringLiteral("卖"));
    for (int row = 1; row < grid.RowCount(); ++row) {
        if (grid.Cell(colCode, row).trimmed().compare(code, Qt::CaseInsensitive) != 0)
            continue;
        const QString side = grid.Cell(colSide, row);
        const long long lots = TPriceFormat::CellInteger(grid.Cell(colEnable, row));
        if (side.contains(buyWord))
            buy += lots;
        else if (side.contains(sellWord))
            sell += lots;
    }
    return {buy, sell};
}
