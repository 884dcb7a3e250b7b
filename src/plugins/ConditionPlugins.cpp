/*
 * Decides which plug-in receives each event of the main window and the bus. Window events go
 * mainly to the plug-in that active() picks, trigger_ ahead of guard_, and are dropped when
 * neither is active. Bus traffic is addressed instead: it goes to trigger_, to guard_ or to the
 * module bridges, depending on the function called or the target given. The start functions have
 * to run first, since it is they that can make a plug-in active.
 */
#include "ConditionPlugins.h"

#include "foundation/uTranslation.h"

#include <cstring>

namespace {

// The packed size of the record of a kind of function 5; 0 for a whole bus message.
qsizetype recordSize(int kind) {
    switch (kind) {
    case cond::kDataQuote:
        return sizeof(THqRecord);
    case cond::kDataArbiQuote:
        return sizeof(TArbiHqRecord);
    case cond::kDataEntrustReturn:
        return sizeof(TEntrustReturn);
    case cond::kDataBusinessReturn:
        return sizeof(TBusinessReturn);
    default:
        return 0;
    }
}

} // namespace

TConditionPlugins::TConditionPlugins(const QString& folder, IConditionHost& host, IPluginBus& bus,
                                     TCommRouting& routing, IPluginBridges* modules)
    : host_(host), modules_(modules), trigger_(folder, host, bus, routing), guard_(folder, host, bus, routing) {}

TConditionPlugins::~TConditionPlugins() {
    // After an explicit Unload this runs the same two frees again, so they must bear being
    // repeated.
    Unload();
}

void TConditionPlugins::StartConditionPlugin() {
    // The language check holds for trigger_ alone; StartConditionServer makes none.
    if (host_.Language() == kEnglishLType)
        return;
    // Whatever fails in the start leaves the plug-in off and the post-login steps going.
    try {
        trigger_.InitConditionPlugin();
    } catch (...) {
    }
}

void TConditionPlugins::StartConditionServer() {
    guard_.Start();
}

void TConditionPlugins::NotifyAllLoaded() {
    if (trigger_.Active())
        trigger_.ProcessFunc(cond::kAllLoaded, nullptr);
}

void TConditionPlugins::Unload() {
    trigger_.FreeConditionDll();
    guard_.UnloadPlugin();
}

TConditionBinding* TConditionPlugins::active() {
    if (trigger_.Active())
        return &trigger_;
    if (guard_.Active())
        return &guard_;
    return nullptr;
}

QWidget* TConditionPlugins::SettingsDialogOpened(QWidget* pnlStopConfig) {
    TConditionBinding* target = active();
    if (!target)
        return nullptr;
    QWidget* form = target->LoadForm(pnlStopConfig, cond::kFormSettings);
    // Sent whether or not a form came back. For guard_ the same notice comes from
    // SettingsPageShown.
    if (target == &trigger_)
        trigger_.ProcessFunc(cond::kSettingsShown, nullptr);
    return form;
}

void TConditionPlugins::SettingsPageShown() {
    // Compares with active() instead of asking guard_ alone, so nothing is sent while trigger_ is
    // active too.
    if (active() != &guard_)
        return;
    guard_.ProcessFunc(cond::kStarted, nullptr);
    guard_.ProcessFunc(cond::kSettingsShown, nullptr);
}

void TConditionPlugins::SettingsPanelResized() {
    if (TConditionBinding* target = active()) {
        // 1 is the number LoadForm gives the settings form's panel; it is passed by address as a
        // 32-bit integer.
        std::int32_t page = 1;
        target->ProcessFunc(cond::kResized, &page);
    }
}

void TConditionPlugins::SettingsAccepted() {
    if (TConditionBinding* target = active()) {
        // The operator record goes first, so the plug-in has been given the current one before it
        // handles the acceptance.
        target->SendOperator();
        target->ProcessFunc(cond::kSettingsAccepted, nullptr);
    }
}

void TConditionPlugins::ShortcutsChanged() {
    if (TConditionBinding* target = active()) {
        // At the start these two functions carry list blocks; here they go out with a null pointer
        // and no data.
        target->ProcessFunc(cond::kCodeShortcuts, nullptr);
        target->ProcessFunc(cond::kProductShortcuts, nullptr);
    }
}

void TConditionPlugins::OnTopChanged(bool onTop) {
    if (TConditionBinding* target = active()) {
        std::int32_t value = onTop ? 1 : 0;
        target->ProcessFunc(cond::kOnTop, &value);
    }
}

void TConditionPlugins::PriceRowDoubleClicked(const QString& priceRowText) {
    TConditionBinding* target = active();
    if (!target)
        return;
    // The plug-in gets a bare pointer without a length, so the end of the text is marked only by
    // the zero byte QByteArray keeps behind its data.
    const QByteArray text = gbk::encode(ConditionPriceRowText(priceRowText));
    target->ProcessFunc(cond::kPriceRow, text.constData());
}

bool TConditionPlugins::StopLossFromPosition(const TStopLossPosition& position) {
    TConditionBinding* target = active();
    if (!target)
        return false;
    bool ok = false;
    const double available = position.TotalAvailable.trimmed().toDouble(&ok);
    // An empty text, "-" or "1,200" fails the conversion and "0.00" gives zero, so all of these
    // return false; " 3 " is trimmed and goes through.
    if (!ok || available == 0)
        return false;
    const QByteArray text = gbk::encode(StopLossText(position));
    target->ProcessFunc(cond::kStopLoss, text.constData());
    return true;
}

void TConditionPlugins::TradingPageRefreshed(bool serverConditionPage) {
    // guard_ hears of the refresh only while trigger_ is not active, the same precedence as in
    // active().
    if (!trigger_.Active() && guard_.Active())
        guard_.ProcessFunc(cond::kPageShown, nullptr, serverConditionPage ? 1 : 0);
}

void TConditionPlugins::HandOverConditionRecord(const QByteArray& record) {
    // Passed on without asking Active, so ForwardPush also sees records that arrive before guard_
    // has started.
    guard_.ForwardPush(record);
}

void TConditionPlugins::NotifyLinkState(TPluginTarget target, int code, bool up) {
    switch (target) {
    case TPluginTarget::ConditionPlugin:
        // The flag is the reverse of up: 0 means the link stands, 1 that it is down. Codes other
        // than the trade link are ignored.
        if (trigger_.Active() && code == kPluginCodeTradeLink)
            trigger_.ProcessFunc(cond::kTradeLink, nullptr, up ? 0 : 1);
        return;
    case TPluginTarget::ConditionServer:
        if (guard_.Active() && code == kPluginCodeTradeLink)
            guard_.ProcessFunc(cond::kTradeLink, nullptr, up ? 0 : 1);
        return;
    default:
        // Any other target belongs to the module plug-ins, and up is passed on unreversed.
        if (modules_)
            modules_->NotifyLinkState(target, code, up);
        return;
    }
}

void TConditionPlugins::ForwardToConditionPlugin(int kind, const QByteArray& data) {
    if (!trigger_.Active())
        return;
    const qsizetype size = recordSize(kind);
    // A kind without a fixed record goes on at the length it came in.
    if (size == 0) {
        trigger_.ForwardToConditionPlugin(data.constData(), std::int32_t(data.size()), kind);
        return;
    }
    // The plug-in reads the record's full size: a short copy is zero-filled, never overread.
    QByteArray record = data.left(size);
    // left has already cut a longer input, so the count is never negative. With a size of 100, 90
    // bytes get 10 zeros, and 120 bytes are cut to 100 and get none.
    record.append(QByteArray(size - record.size(), '\0'));
    trigger_.ForwardToConditionPlugin(record.constData(), std::int32_t(size), kind);
}

void TConditionPlugins::ConditionServerForwardAnswer(const QByteArray& body, int flag, int status, int funcNo) {
    // ForwardAnswer takes funcNo, status and flag in the reverse of the order they arrive in; all
    // three are int here, so a mix-up would still compile.
    if (guard_.Active())
        guard_.ForwardAnswer(body.constData(), std::int32_t(body.size()), funcNo, status, flag);
}

void TConditionPlugins::BatchOrderSendToPlugin(const QByteArray& data, int status, int code) {
    // The module calls from here on are handed over unchanged, and dropped when no bridges were
    // given.
    if (modules_)
        modules_->BatchOrderSendToPlugin(data, status, code);
}

void TConditionPlugins::RealPLSendToPlugin(const QByteArray& data, int status, int code) {
    if (modules_)
        modules_->RealPLSendToPlugin(data, status, code);
}

void TConditionPlugins::ModuleDeal(const QByteArray& data, int funcNo, int status) {
    if (modules_)
        modules_->ModuleDeal(data, funcNo, status);
}

void TConditionPlugins::ModuleForwardPrice(int code, const QByteArray& record) {
    if (modules_)
        modules_->ModuleForwardPrice(code, record);
}

void TConditionPlugins::ModuleForwardPush(int kind, const QByteArray& record) {
    // The record is not fitted to recordSize as in ForwardToConditionPlugin; the bridge gets it at
    // its own length.
    if (modules_)
        modules_->ModuleForwardPush(kind, record);
}
