/*
 * Answers the entry panel's requests from the objects referenced in Parts, which the host does not
 * own and which must outlive it. Selecting and reading a price row both go through priceRowOf, so
 * they see the active price page and no other. The code-completion bridge is an optional pointer,
 * tested before each use.
 */
#include "EntryPanelHost.h"

#include "ClientComm.h"
#include "MainFrame.h"

#include "comm/IMainWindowLink.h"
#include "mainwin/PriceSubscriptions.h"
#include "mainwin/UserPreferences.h"
#include "platform/grid/TGridModel.h"
#include "plugins/uAutoCode.h"

#include <QTabWidget>

TEntryPanelHost::TEntryPanelHost(Parts parts) : parts_(std::move(parts)) {}

Session& TEntryPanelHost::EntrySession() {
    return parts_.comm.session;
}

TFuturesK3Comm* TEntryPanelHost::TradeComm() {
    return parts_.comm.Trade();
}

WaitedRequest& TEntryPanelHost::Runner() {
    return parts_.comm.Runner();
}

// The value always goes to the file; for a key other than the one below, the copy in memory keeps
// its old value.
void TEntryPanelHost::WriteParamInteger(const QString& key, int value) {
    parts_.prefsFile.WriteOptionInteger(QStringLiteral("Param"), key, value);
    // The price mode is the one [Param] integer the panel writes; the loaded copy follows it.
    if (key == QLatin1String("FlashEntrustPrice"))
        parts_.writablePreferences.FlashEntrustPrice = value;
}

void TEntryPanelHost::ShowReturnMsg(int kind, const QString& text) {
    parts_.link.ShowReturnMsg(kind, text);
}

void TEntryPanelHost::WriteLog(int kind, const QString& text) {
    parts_.link.WriteLog(kind, text);
}

// Page 0 of pcTrade is the order page, here and in ShowOrderPage.
bool TEntryPanelHost::OrderPageShowing() const {
    return parts_.frame.pcTrade->currentIndex() == 0;
}

void TEntryPanelHost::ShowOrderPage() {
    parts_.frame.pcTrade->setCurrentIndex(0);
}

int TEntryPanelHost::priceRowOf(const QString& code) const {
    const int page = parts_.frame.pcPrice->currentIndex();
    // currentIndex is -1 without a page, and a page from kPricePages on has no entry in
    // PriceGrids.
    if (page < 0 || page >= TMainFrame::kPricePages || code.isEmpty())
        return -1;
    const TGridModel& grid = *parts_.frame.PriceGrids[page];
    // The search starts at row 1 and the first match wins. The cell is trimmed but the code is
    // not, so a cell " if2401 " matches "IF2401" while a code with a trailing space finds nothing.
    for (int row = 1; row < grid.RowCount(); ++row)
        if (grid.CellByName(QStringLiteral("Code"), row).trimmed().compare(code, Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

void TEntryPanelHost::SelectPriceRow(const QString& code) {
    const int row = priceRowOf(code);
    if (row < 0)
        return;
    // The view follows the grid's row.
    parts_.frame.PriceGrids[parts_.frame.pcPrice->currentIndex()]->SetRow(row);
}

// Gives trimmed copies of the cells, so the result does not follow later quotes. The values are
// passed by position and must keep the order of the fields in TPriceRowCells.
std::optional<TPriceRowCells> TEntryPanelHost::PriceRow(const QString& code) const {
    const int row = priceRowOf(code);
    if (row < 0)
        return std::nullopt;
    const TGridModel& grid = *parts_.frame.PriceGrids[parts_.frame.pcPrice->currentIndex()];
    const auto cell = [&](const char* name) {
        return grid.CellByName(QString::fromLatin1(name), row).trimmed();
    };
    return TPriceRowCells{cell("Code"),       cell("CurrentPrice"), cell("BuyPrice1"),
                          cell("SellPrice1"), cell("UpLimitPrice"), cell("DownLimitPrice")};
}

void TEntryPanelHost::SubscribeQuote(const QString& code) {
    // The check asks the communication's pin list, while the request goes through the window's
    // TPriceSubscriptions; a contract already pinned is not requested again.
    if (!IsQuoteSubscribed(code))
        parts_.subscriptions.SubscribeQuote(code, TQuoteKind::Contract);
}

bool TEntryPanelHost::IsQuoteSubscribed(const QString& code) const {
    return parts_.comm.subscriptions.IsPinned(TQuoteKind::Contract, code);
}

// Just the contract code of the answer is used, and without a callback the call does nothing.
void TEntryPanelHost::PanelContractChecked(const TContractCheckAnswer& answer) {
    if (parts_.showInDepthFrame)
        parts_.showInDepthFrame(answer.ContractCode);
}

bool TEntryPanelHost::CodeCompletionLoaded() const {
    // False both without a bridge and with one whose module is not loaded.
    return autoCode_ && autoCode_->Loaded();
}

// Tests the pointer but not Loaded(), as does HandTextToCodeCompletion; asking
// CodeCompletionLoaded first is up to the caller. The key is cut to its low 16 bits.
void TEntryPanelHost::HandKeyToCodeCompletion(int windowsKey) {
    if (autoCode_)
        autoCode_->KeyPressed(std::uint16_t(windowsKey));
}

void TEntryPanelHost::HandTextToCodeCompletion(const QString& text) {
    if (autoCode_)
        autoCode_->ContractTextChanged(text);
}
