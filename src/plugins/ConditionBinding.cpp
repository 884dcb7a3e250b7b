/*
 * Drives a condition-order plug-in through the functions it exports and takes its calls back.
 * loadLibrary must come first, as it binds the entry points; registerAndStart then hands over the
 * callback, runs DllInit and sends the start blocks. After that, events go out through ProcessFunc
 * and requests come in through callback. Calls in both directions run in a CallScope and a try
 * block, so an exception is logged instead of crossing the border, and both directions stop once
 * Loaded is false.
 */
#include "ConditionBinding.h"

#include "PluginRecords.h"
#include "comm/CommRouting.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/ResizeNotices.h"

#include <QEvent>
#include <QHash>
#include <exception>
#include <vector>

// Function 0 for the panels holding one of the plug-in's forms: once per panel and turn of the
// event loop, however many pixels a drag resized it by.
class TConditionBinding::ResizeWatch {
public:
    explicit ResizeWatch(TConditionBinding& owner)
        : owner_(owner), notices_([this](const QList<QWidget*>& resized) { report(resized); }) {}
    // A panel is registered once and keeps its first number, so loading another form into it
    // changes nothing here.
    void watch(QWidget* panel, int panelNo) {
        if (!panel || panels_.contains(panel))
            return;
        panels_.insert(panel, panelNo);
        notices_.Watch(panel);
    }

private:
    void report(const QList<QWidget*>& resized) {
        // Resizes before the start is complete or after unload has begun are dropped, as the
        // active flag is clear then.
        if (!owner_.Active())
            return;
        for (QWidget* panel : resized)
            owner_.SendResized(panels_.value(panel));
    }

    TConditionBinding& owner_;
    TResizeNotices notices_;
    QHash<QWidget*, int> panels_;
};

TConditionBinding::TConditionBinding(QString libName, IConditionHost& host, IPluginBus& bus, TCommRouting& routing)
    : host_(host), bus_(bus), routing_(routing), library_(std::move(libName)),
      resizeWatch_(std::make_unique<ResizeWatch>(*this)) {}

// Defined here because unique_ptr needs the complete ResizeWatch to delete it, and the header only
// declares that class.
TConditionBinding::~TConditionBinding() = default;

void TConditionBinding::logFault(const QString& what) const {
    host_.WriteLog(0, QStringLiteral("%1: %2 raised an exception").arg(library_.fileName(), what));
}

// pIn travels untyped, so the caller must pass the layout that funcNo calls for, such as an int32
// for function 0 or a TPluginData block for the operator record. An exception is logged and
// swallowed; the caller gets no sign of it.
void TConditionBinding::ProcessFunc(int funcNo, const void* pIn, std::intptr_t flag) {
    if (!Loaded() || !DllProcessFunc_)
        return;
    // The plug-in may write a pointer here; the host never reads it.
    void* scratch = nullptr;
    try {
        TPluginLibrary::CallScope scope(library_);
        DllProcessFunc_(pIn, &scratch, funcNo, flag);
    } catch (...) {
        logFault(QStringLiteral("function %1").arg(funcNo));
    }
}

void TConditionBinding::ProcessData(int funcNo, const void* data, std::int32_t size, std::int32_t kind,
                                    std::int32_t answerFuncNo, std::int32_t status, std::intptr_t flag) {
    // The block lives on the stack and is gone when this call returns.
    const TPluginData block{data, size, kind, answerFuncNo, status};
    ProcessFunc(funcNo, &block, flag);
}

QWidget* TConditionBinding::LoadForm(QWidget* parent, int formIndex) {
    if (!Loaded() || !DllLoadForm_ || !parent)
        return nullptr;
    QWidget* form = nullptr;
    try {
        TPluginLibrary::CallScope scope(library_);
        form = DllLoadForm_(parent, formIndex);
    } catch (...) {
        logFault(QStringLiteral("form %1").arg(formIndex));
        return nullptr;
    }
    library_.AdoptWindow(form);
    if (form) {
        form->show();
        // The panel number follows from the form: the stop-loss form gives 2, the settings form 1
        // and any other 0. SendResized later reports that number.
        watchResize(parent, formIndex == cond::kFormStopLoss ? 2 : formIndex == cond::kFormSettings ? 1 : 0);
    }
    // A plug-in that returns no form clears the remembered handle here, while one that raises
    // leaves it as it was, through the early return above.
    if (formIndex == cond::kFormSettings)
        settingsForm_ = form;
    else if (formIndex == cond::kFormMain)
        mainForm_ = form;
    return form;
}

void TConditionBinding::SendOperator() {
    // The named local keeps the bytes alive until ProcessData has returned, since the block holds
    // only a pointer to them.
    const QByteArray record = BuildPluginOperator(host_.OperatorRecord());
    ProcessData(cond::kOperator, record.constData(), std::int32_t(record.size()));
}

void TConditionBinding::SendResized(int panel) {
    std::int32_t value = panel;
    ProcessFunc(cond::kResized, &value);
}

bool TConditionBinding::unload() {
    // Cleared before the library is freed, so that host events stop at once even when the freeing
    // itself is put off.
    setActive(false);
    return library_.Unload();
}

void TConditionBinding::setActive(bool active) {
    active_ = active;
    publishActive(active);
}

bool TConditionBinding::loadLibrary(const QString& folder, std::initializer_list<const char*> extraRequired,
                                    std::initializer_list<const char*> optional) {
    std::vector<const char*> required{kExportDllInit, kExportDllProcessFunc, kExportRegFunc, kExportDllLoadForm};
    required.insert(required.end(), extraRequired.begin(), extraRequired.end());
    // On failure the function returns before the binding below, so the four pointers keep their
    // former values.
    if (library_.Load(folder, required, optional) != TPluginLibrary::LoadResult::Loaded) {
        host_.WriteLog(0, library_.detail());
        return false;
    }
    DllInit_ = library_.Bind<TDllInit>(kExportDllInit);
    DllProcessFunc_ = library_.Bind<TDllProcessFunc>(kExportDllProcessFunc);
    RegFunc_ = library_.Bind<TRegFunc>(kExportRegFunc);
    DllLoadForm_ = library_.Bind<TDllLoadForm>(kExportDllLoadForm);
    return true;
}

bool TConditionBinding::registerAndStart(const QString& initFailed) {
    if (!Loaded())
        return false;
    try {
        TPluginLibrary::CallScope scope(library_);
        // The callback is registered ahead of DllInit, so the plug-in can already call back while
        // it initialises. It gets this as its context, so the binding must stay at the same
        // address for as long as the plug-in may call.
        RegFunc_(&TConditionBinding::callback, this);
    } catch (...) {
        logFault(QStringLiteral("RegFunc"));
        return false;
    }
    // Stays false when DllInit raises, so an exception and a refusal end in the same error box.
    bool ready = false;
    try {
        TPluginLibrary::CallScope scope(library_);
        ready = DllInit_(0) != 0;
    } catch (...) {
        logFault(QStringLiteral("DllInit"));
    }
    if (!ready) {
        PromptService::instance().error(initFailed, QStringLiteral("提示"));
        return false;
    }
    sendStartFunctions();
    // Asked again because an unload requested during the start functions makes Loaded false.
    return Loaded();
}

void TConditionBinding::sendStartFunctions() {
    SendOperator();
    const TLoginInfo login = host_.LoginInfo();
    ProcessData(cond::kLoginInfo, &login, sizeof login);
    const TPluginTextList* contracts = host_.ContractLines();
    // For the lists the size is that of the pointer, 8 on a 64-bit build, and says nothing about
    // the number of entries.
    ProcessData(cond::kContractLines, contracts, sizeof contracts);
    const TPluginTradeCodeList* codes = host_.TradeCodes();
    ProcessData(cond::kTradeCodes, codes, sizeof codes);
    const TPluginTextList* codeShortcuts = host_.CodeShortcuts();
    ProcessData(cond::kCodeShortcuts, codeShortcuts, sizeof codeShortcuts);
    const TPluginTextList* productShortcuts = host_.ProductShortcuts();
    ProcessData(cond::kProductShortcuts, productShortcuts, sizeof productShortcuts);
}

void TConditionBinding::watchResize(QWidget* panel, int panelNo) {
    resizeWatch_->watch(panel, panelNo);
}

bool TConditionBinding::handleCommonKind(const void* pIn, int kind) {
    const auto* data = static_cast<const TPluginData*>(pIn);
    switch (kind) {
    case cond::kCallSelectCode:
        // This kind passes the text itself instead of a TPluginData block, so data must not be
        // read here.
        host_.SelectPriceRow(ReadPluginText(pIn).trimmed());
        return true;
    case cond::kCallStatus:
        // The plug-in's Kind is turned round for the host: 0 becomes 1 and anything else becomes
        // 0. A null block shows nothing but still counts as handled.
        if (data)
            host_.ShowReturnMsg(data->Kind == 0 ? 1 : 0, ReadPluginText(data->Data, data->Size));
        return true;
    case cond::kCallLog:
        if (!data)
            return true;
        switch (data->Kind) {
        case cond::kLogApplication:
        case cond::kLogOrder:
        case cond::kLogMessage:
            host_.WriteLog(data->Kind, ReadPluginText(data->Data, data->Size));
            break;
        case cond::kLogHintInformation:
            host_.ShowHintMsg(0, ReadPluginText(data->Data, data->Size));
            break;
        case cond::kLogHintError:
            host_.ShowHintMsg(-1, ReadPluginText(data->Data, data->Size));
            break;
        // An unlisted log kind is dropped, yet true is returned, so the caller does not take it
        // for one of its own.
        default:
            break;
        }
        return true;
    case cond::kCallSubscribe:
        // Only Kind 0 with a code that is not blank subscribes; other requests are consumed
        // without effect.
        if (data && data->Kind == 0) {
            const QString code = ReadPluginText(data->Data, data->Size).trimmed();
            if (!code.isEmpty())
                host_.SubscribeQuote(code);
        }
        return true;
    default:
        return false;
    }
}

TBizPacker* TConditionBinding::requestPacker(const TPluginData* data) {
    if (!data || !data->Data)
        return nullptr;
    // Data holds the address of a packer pointer, not of the packer, hence the extra dereference.
    return *static_cast<TBizPacker* const*>(data->Data);
}

// Static so that it fits the plain function pointer RegFunc takes; context brings back the binding
// that registerAndStart passed.
void TConditionBinding::callback(void* context, const void* pIn, void* pOut, std::int32_t kind, std::uint8_t flag) {
    auto* self = static_cast<TConditionBinding*>(context);
    if (!self)
        return;
    // Nothing may unwind into the plug-in's frames.
    try {
        TPluginLibrary::CallScope scope(self->library_, TPluginLibrary::Direction::Out);
        // Once an unload was asked for, the plug-in's further calls are not acted on.
        if (!self->Loaded())
            return;
        self->onCallback(pIn, pOut, kind, flag);
    } catch (...) {
        self->logFault(QStringLiteral("callback %1").arg(kind));
    }
}
