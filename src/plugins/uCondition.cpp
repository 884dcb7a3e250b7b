/*
 * Starts the condition-order plug-in once, feeds it pushed records and carries out what it asks
 * for. InitConditionPlugin hides the page and the stop-loss button, and shows them again only
 * after the right, the library, its version, the registration and the form have all passed.
 * Requests arrive through onCallback and leave over the bus, either without waiting or with the
 * answer handed back in the same call.
 */
#include "uCondition.h"

#include "PluginRecords.h"
#include "comm/CommRouting.h"
#include "foundation/uTranslation.h"

#include <cstring>

TConditionPlugin::TConditionPlugin(QString folder, IConditionHost& host, IPluginBus& bus, TCommRouting& routing)
    : TConditionBinding(QStringLiteral("pl_trigger"), host, bus, routing), folder_(std::move(folder)) {}

TConditionPlugin::~TConditionPlugin() {
    FreeConditionDll();
}

bool TConditionPlugin::LoadConditionDll() {
    // DllDestory is bound by name but never called, so a library without it still serves.
    if (!loadLibrary(folder_, {kExportGetDllVersion}, {kExportDllDestory}))
        return false;
    GetDllVersion_ = library_.Bind<TGetDllVersion>(kExportGetDllVersion);
    return true;
}

bool TConditionPlugin::FreeConditionDll() {
    return unload();
}

void TConditionPlugin::publishActive(bool active) {
    routing_.ConditionPluginActive = active;
}

void TConditionPlugin::InitConditionPlugin() {
    if (started_)
        return;
    // Set before the checks, so a start that fails at any of them is not tried again by a later
    // call.
    started_ = true;
    host_.SetPageTabVisible(TConditionPage::Condition, false);
    host_.SetStopLossButtonVisible(false);
    if (!host_.OperatorRecord().RightCondition)
        return;
    if (!LoadConditionDll()) {
        host_.WriteLog(0, TranslateText(QString::fromUtf8(kLoadFailed), kTransMsg));
        return;
    }
    char version[kPluginVersionCapacity] = {};
    try {
        TPluginLibrary::CallScope scope(library_);
        GetDllVersion_(version, sizeof version);
    } catch (...) {
        logFault(QStringLiteral("GetDllVersion"));
        return;
    }
    // The plug-in may fill the whole buffer, so the last byte is forced to zero to keep strcmp
    // inside it.
    version[sizeof version - 1] = '\0';
    // The version must match exactly; any other text ends the start without a message, with page
    // and button still hidden.
    if (std::strcmp(version, kConditionPluginVersion) != 0)
        return;
    if (!registerAndStart(QString::fromUtf8(kInitFailed)))
        return;
    ProcessFunc(cond::kStarted, nullptr);
    LoadForm(host_.ConditionPanel(TConditionPage::Condition), cond::kFormMain);
    // A plug-in that went away during its start (its callback closed it) shows nothing.
    if (!Loaded())
        return;
    host_.SetPageTabVisible(TConditionPage::Condition, true);
    host_.SetStopLossButtonVisible(true);
    setActive(true);
}

void TConditionPlugin::ForwardToConditionPlugin(const void* data, std::int32_t size, std::int32_t kind) {
    ProcessData(cond::kData, data, size, kind);
}

void TConditionPlugin::onCallback(const void* pIn, void* pOut, int kind, std::uint8_t flag) {
    if (handleCommonKind(pIn, kind))
        return;
    switch (kind) {
    case cond::kCallOnTop: {
        if (!pIn)
            return;
        const std::int32_t state = *static_cast<const std::int32_t*>(pIn);
        // Values other than 0 and 1 leave the check mark alone, but the toggle below runs for them
        // too.
        if (state == 0 || state == 1)
            host_.SetOnTopChecked(state == 1);
        host_.ToggleOnTop();
        return;
    }
    case cond::kCallShowPage:
        host_.BringConditionPageForward(true);
        return;
    case cond::kCallHelp:
        host_.OpenHelpTopic(ReadPluginText(pIn).trimmed());
        return;
    case cond::kCallRequest:
        sendRequest(static_cast<const TPluginData*>(pIn), pOut, flag);
        return;
    default:
        return;
    }
}

void TConditionPlugin::sendRequest(const TPluginData* data, void* pOut, std::uint8_t flag) {
    // While the trade link is down nothing is sent and the plug-in's memory stays as it was.
    if (!routing_.Links.IsLinkUp(0))
        return;
    TBizPacker* packer = requestPacker(data);
    if (!packer)
        return;
    const int funcNo = data->Kind;
    // Only flag 1 waits for an answer. Any other value sends and returns, leaving pOut untouched.
    if (flag != 1) {
        bus_.SendConditionPacker(*packer, funcNo);
        return;
    }
    QByteArray whole;
    // The member owns the bytes the result points to, so they outlive this call and are replaced
    // by the next waiting request. A failed send empties it, and the plug-in then receives a null
    // pointer, length 0 and the function number.
    answer_ = bus_.SendPackerSync(*packer, funcNo, whole) ? whole : QByteArray();
    if (pOut) {
        const TPluginAnswer result{answer_.isEmpty() ? nullptr : answer_.constData(),
                                   std::int32_t(answer_.size()), funcNo};
        std::memcpy(pOut, &result, sizeof result);
    }
    // Runs whether or not the request succeeded, but only for waiting requests, since the others
    // have returned above.
    if (funcNo == 1004 && routing_.RealPLLoaded)
        host_.QueryFund();
}
