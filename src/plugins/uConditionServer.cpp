/*
 * Runs a condition-order plug-in from start to unload. Start hides both tabs, decides whether the
 * plug-in may run, then loads it, registers it, builds its two pages and marks it active, leaving
 * at the first step that fails. Records and answers then go out through ProcessData, and the
 * plug-in's requests come back through onCallback and on to the bus. The active state is shared
 * with the rest of the client through routing_.
 */
#include "uConditionServer.h"

#include "PluginRecords.h"
#include "comm/CommRouting.h"
#include "foundation/uTranslation.h"

#include <cstring>

ConditionServer::ConditionServer(QString folder, IConditionHost& host, IPluginBus& bus, TCommRouting& routing)
    : TConditionBinding(QStringLiteral("pl_guard"), host, bus, routing), folder_(std::move(folder)) {}

ConditionServer::~ConditionServer() {
    // Unloading here, while this class's overrides are still in place, lets a publishActive call
    // made by the unload reach routing_; from the base destructor it would not.
    UnloadPlugin();
}

bool ConditionServer::LoadPlugin() {
    return loadLibrary(folder_);
}

bool ConditionServer::UnloadPlugin() {
    return unload();
}

void ConditionServer::publishActive(bool active) {
    routing_.ConditionServerActive = active;
}

void ConditionServer::Start() {
    host_.SetPageTabVisible(TConditionPage::ServerCondition, false);
    host_.SetPageTabVisible(TConditionPage::LoseGet, false);
    setActive(false);
    const TROperator op = host_.OperatorRecord();
    // An operator with RightCondition stops here even when RightConditionServer is set too, and
    // the stop-loss button is then left as it was.
    if (routing_.ConditionPluginActive || op.RightCondition || host_.Language() != kChineseLType)
        return;
    host_.SetStopLossButtonVisible(false);
    if (!op.RightConditionServer)
        return;
    if (!LoadPlugin()) {
        host_.WriteLog(0, TranslateText(QString::fromUtf8(kLoadFailed), kTransMsg));
        return;
    }
    if (!registerAndStart(QString::fromUtf8(kInitFailed)))
        return;
    LoadForm(host_.ConditionPanel(TConditionPage::ServerCondition), cond::kFormMain);
    loseGetForm_ = LoadForm(host_.ConditionPanel(TConditionPage::LoseGet), cond::kFormStopLoss);
    // The tabs appear only if the library is still loaded after both LoadForm calls; otherwise
    // they stay hidden.
    if (!Loaded())
        return;
    host_.SetPageTabVisible(TConditionPage::ServerCondition, true);
    host_.SetPageTabVisible(TConditionPage::LoseGet, true);
    setActive(true);
    ProcessFunc(cond::kStarted, nullptr);
}

void ConditionServer::ForwardData(const void* data, std::int32_t size, std::int32_t kind) {
    ProcessData(cond::kData, data, size, kind);
}

void ConditionServer::ForwardAnswer(const void* data, std::int32_t size, std::int32_t funcNo, std::int32_t status,
                                    std::intptr_t flag) {
    ProcessData(cond::kAnswer, data, size, cond::kDataAnswer, funcNo, status, flag);
}

void ConditionServer::ForwardPush(const QByteArray& record) {
    if (!Active())
        return;
    // The plug-in reads the record's full size whatever arrived.
    TConditionRecord full;
    std::memset(&full, 0, sizeof full);
    // A short record keeps zeros in its tail and a long one is cut: 1000 bytes arriving for the
    // 1036-byte record leave the last 36 zero.
    std::memcpy(&full, record.constData(), std::size_t(qMin<qsizetype>(record.size(), sizeof full)));
    ForwardData(&full, sizeof full, cond::kDataConditionRecord);
}

void ConditionServer::onCallback(const void* pIn, void* pOut, int kind, std::uint8_t flag) {
    if (handleCommonKind(pIn, kind))
        return;
    switch (kind) {
    case cond::kCallOnTop:
        if (!pIn)
            return;
        host_.SetOnTopChecked(*static_cast<const std::int32_t*>(pIn) == 1);
        host_.ToggleOnTop();
        return;
    case cond::kCallShowPage:
        host_.BringConditionPageForward(false);
        return;
    case cond::kCallRequest: {
        if (!routing_.Links.IsLinkUp(0))
            return;
        const auto* data = static_cast<const TPluginData*>(pIn);
        if (!data)
            return;
        // Flag 1 means raw bytes, which need a pointer and a positive size; with another flag the
        // request goes out as a packer, or not at all when requestPacker gives null.
        if (flag == 1) {
            if (!data->Data || data->Size <= 0)
                return;
            bus_.SendConditionRequest(QByteArrayView(static_cast<const char*>(data->Data), data->Size),
                                      data->Kind);
        } else if (TBizPacker* packer = requestPacker(data)) {
            bus_.SendConditionPacker(*packer, data->Kind);
        }
        return;
    }
    default:
        return;
    }
}
