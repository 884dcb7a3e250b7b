/*
 * Ties the batch-order page to its plug-in. LoadPlugin checks the operator's right, the language
 * and the library file, starts the module, then sends shortcuts, status colours and lists. Host
 * events afterwards go out through SendToPlugin, each told apart by its code and flag. In the
 * other direction onCallback serves the plug-in's notices and passes its raw requests to the bus,
 * and Answer delivers a reply with its function number as the code. The text of the last subscribe
 * call decides whether quotes are forwarded.
 */
#include "uBatch.h"

#include "comm/CommRouting.h"
#include "comm/IPluginBridges.h"
#include "foundation/uTranslation.h"
#include "foundation/ui/ResizeNotices.h"
#include "platform/Gbk.h"

#include <QEvent>
#include <QWidget>

TBatchOrder::TBatchOrder(QString folder, IModuleWindow& window, IPluginBus& bus, TCommRouting& routing,
                         TModuleStartRecord& start)
    : TModuleBridge(QStringLiteral("pl_bulk"), std::move(folder), window, bus, routing, start) {}

TBatchOrder::~TBatchOrder() {
    // The watch's callback calls into this bridge, so it ends before the other members and the
    // base are destroyed.
    resizeWatch_.reset();
}

void TBatchOrder::publishLoaded(bool loaded) {
    routing_.BatchOrderLoaded = loaded;
}

void TBatchOrder::LoadPlugin() {
    if (Loaded())
        return;
    if (!window_.OperatorRecord().RightBatchOrder || window_.Language() == kEnglishLType) {
        window_.SetBatchTabVisible(false);
        return;
    }
    // Checked apart from the load so that a missing file hides the page and is logged with its own
    // message, while a file that fails to load gets the other text.
    if (!fileExists()) {
        window_.SetBatchTabVisible(false);
        window_.WriteLog(0, TranslateText(QString::fromUtf8(kMissing), kTransMsg));
        return;
    }
    if (loadLibrary(QString::fromUtf8(kLoadFailed)) != LoadStep::Bound)
        return;
    QWidget* panel = window_.ModulePanel(TModulePanel::Batch);
    startModule(panel, QStringLiteral("BatchOrder"), false);
    // The start may end with the library no longer loaded, so this is asked again before the
    // resize watch and the start data.
    if (!Loaded())
        return;
    if (panel) {
        // The plug-in lays its window out again (code -1) once per turn of a burst of resizes.
        auto notices = std::make_unique<TResizeNotices>(
            [this](const QList<QWidget*>&) { SendToPlugin(nullptr, 0, module::kResized, 0); });
        notices->Watch(panel);
        resizeWatch_ = std::move(notices);
    }
    CodeShortcutsChanged();
    ProductShortcutsChanged();
    SendStatusColors();
    // Both lists go out under the same code: flag 0 marks the trade codes, flag 1 the contract
    // lines.
    SendToPlugin(window_.TradeCodes(), 0, module::kLists, 0);
    SendToPlugin(window_.ContractLines(), 0, module::kLists, 1);
}

void TBatchOrder::SendStatusColors() {
    const TOrderStatusColours colours = window_.OrderStatusColours();
    SendToPlugin(colours.data(), std::int32_t(colours.size()), module::kStatusColours, 0);
}

void TBatchOrder::ForwardQuote(const QByteArray& record) {
    // Any non-empty request text opens the flow of quotes, and an empty one from a later subscribe
    // call stops it again.
    if (!quoteRequestText_.isEmpty())
        SendToPlugin(record.constData(), std::int32_t(record.size()), module::kQuote, 0);
}

void TBatchOrder::ReturnsArrived(int status) {
    SendToPlugin(nullptr, 0, module::kReturn, status);
}

void TBatchOrder::TradePageChanged(bool batchPageActive) {
    routing_.BatchPageShown = batchPageActive;
    // The flag is inverted against the argument: 0 means the batch page is active, 1 that another
    // page is.
    SendToPlugin(nullptr, 0, module::kBatchPage, batchPageActive ? 0 : 1);
}

void TBatchOrder::OnTopChanged(bool onTop) {
    SendToPlugin(nullptr, 0, module::kOnTop, onTop ? 1 : 0);
}

void TBatchOrder::LinkChanged(int code, bool up) {
    SendToPlugin(nullptr, 0, code, up ? 1 : 0);
}

void TBatchOrder::Refresh() {
    SendToPlugin(nullptr, 0, module::kRefresh, 0);
}

void TBatchOrder::SettingsAccepted() {
    if (!Loaded())
        return;
    // The operator copy is refreshed first; the lists stay as the last loader left them.
    TDLLInitSource source = window_.InitSource();
    // The three lists are taken from the current start record, so they must be read before Refresh
    // rebuilds it from this source. Everything else in the source is fresh from the window.
    source.TradeCodeList = start_.Init()->TradeCodeList;
    source.ContractList = start_.Init()->ContractList;
    source.AuthProductList = start_.Init()->AuthProductList;
    const TDLLInitParam* init = start_.Refresh(source);
    SendToPlugin(init, start_.InitSize(), module::kSettingsAccepted, 0);
}

void TBatchOrder::PriceRowDoubleClicked(const QString& priceRowText) {
    const QByteArray text = gbk::encode(priceRowText);
    SendToPlugin(text.constData(), std::int32_t(text.size()), module::kPriceRow, 0);
}

void TBatchOrder::CodeShortcutsChanged() {
    SendToPlugin(window_.CodeShortcuts(), 0, module::kShortcuts, 0);
}

void TBatchOrder::ProductShortcutsChanged() {
    SendToPlugin(window_.ProductShortcuts(), 0, module::kShortcuts, 1);
}

void TBatchOrder::Answer(const QByteArray& body, int funcNo, int status) {
    SendToPlugin(body.constData(), std::int32_t(body.size()), funcNo, status);
}

QString TBatchOrder::lookUpContract(const QString& text) const {
    if (text.size() < batch::kContractLookupMinLength)
        return text;
    // The commas on both sides force a whole-field match: "ab12" becomes ",AB12,", which finds
    // "x,ab12,y" but not "x,ab123,y". A field at the very start or end of a line lacks one comma
    // and is not found. The first matching line is returned in its original case, and without a
    // match the caller gets its own text back.
    const QString needle = QLatin1Char(',') + text.toUpper() + QLatin1Char(',');
    if (const TPluginTextList* lines = window_.ContractLines())
        for (const QString& line : *lines)
            if (line.toUpper().contains(needle))
                return line;
    return text;
}

void TBatchOrder::onCallback(void* data, std::int32_t len, std::int32_t code, std::intptr_t flag) {
    switch (code) {
    case batch::kCallContractLookup: {
        // The answer returns under the code of the question, from inside the plug-in's own
        // callback.
        lookupAnswer_ = gbk::encode(lookUpContract(ReadPluginText(data, len)));
        SendToPlugin(lookupAnswer_.constData(), std::int32_t(lookupAnswer_.size()),
                     batch::kCallContractLookup, 0);
        return;
    }
    case module::kCallOnTop:
        window_.ToggleOnTop();
        return;
    case module::kCallSubscribeCodes: {
        const QString text = ReadPluginText(data, len);
        // The quotes-only text subscribes to nothing, yet it is stored below like any other, so
        // quotes are forwarded from then on.
        if (text != QLatin1String(batch::kQuotesOnly) && !text.trimmed().isEmpty())
            window_.SubscribeQuote(text.trimmed());
        quoteRequestText_ = text;
        return;
    }
    case module::kCallSelectCode: {
        const QString code = ReadPluginText(data, len).trimmed();
        window_.SelectPriceRow(code);
        if (routing_.GeneralOrdering)
            window_.ShowInDepthFrame(code);
        return;
    }
    case module::kCallHint:
        // The flag picks the outlet: -1 and 1 show a hint of kind -1 or 0, 0 writes to the log,
        // and other values are dropped.
        if (flag == -1)
            window_.ShowHintMsg(-1, ReadPluginText(data, len));
        else if (flag == 0)
            window_.WriteLog(1, ReadPluginText(data, len));
        else if (flag == 1)
            window_.ShowHintMsg(0, ReadPluginText(data, len));
        return;
    case module::kCallRefresh:
        window_.RefreshTradePage();
        return;
    case module::kCallInformation:
        window_.ShowReturnMsg(1, ReadPluginText(data, len));
        return;
    case module::kCallError:
        window_.ShowReturnMsg(0, ReadPluginText(data, len));
        return;
    default:
        break;
    }
    // A positive code not handled above is a function number for the server; unknown negative
    // codes end here. A zero length is still sent, a null pointer or negative length is not. Any
    // flag other than 0 goes out as 1.
    if (code > 0 && data && len >= 0)
        bus_.SendPluginRequest(QByteArrayView(static_cast<const char*>(data), len), code, flag == 0 ? 0 : 1,
                               kMarkerBatchOrder);
}
