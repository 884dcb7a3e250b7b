// The sample's exports: a condition-order plug-in (pl_trigger) of the condition interface.
// It keeps what the start hands it (login, contract list), embeds its form in the client's
// condition tab, shows quotes and returns as they arrive, and calls the client back to
// subscribe the contracts it watches, to write its alerts to the hint line and to select
// the contract's price row.
//
// The host guards its own calls, but no exception may leave a plug-in either: every export
// and every callback use is caught here.

#include "PriceAlertForm.h"
#include "QuillmarkPlugin.h"

#include <QByteArray>
#include <QLabel>
#include <QPointer>
#include <QStringEncoder>
#include <algorithm>
#include <cstring>

#define SAMPLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct State {
    TConditionCallback callback = nullptr;
    void* context = nullptr;
    QString fundAccount;
    const TPluginTextList* contracts = nullptr;
    QPointer<TPriceAlertForm> form;
};
State g;

QByteArray toGbk(const QString& text) {
    QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

void callHost(const void* pIn, std::int32_t kind) {
    if (g.callback)
        g.callback(g.context, pIn, nullptr, kind, 0);
}

// A text in a TPluginData block, with its sub-kind (callbacks 1 to 3).
void callHostWithText(std::int32_t kind, std::int32_t subKind, const QString& text) {
    const QByteArray bytes = toGbk(text);
    const TPluginData data{bytes.constData(), std::int32_t(bytes.size()), subKind, 0, 0};
    callHost(&data, kind);
}

TPriceAlertCalls hostCalls() {
    TPriceAlertCalls calls;
    calls.Subscribe = [](const QString& code) { callHostWithText(cond::kCallSubscribe, 0, code); };
    calls.SelectCode = [](const QString& code) {
        const QByteArray bytes = toGbk(code); // NUL-terminated by QByteArray
        callHost(bytes.constData(), cond::kCallSelectCode);
    };
    calls.Hint = [](const QString& text) {
        callHostWithText(cond::kCallLog, cond::kLogHintInformation, text);
    };
    return calls;
}

// A record of function 5, copied out of the host's block when it is whole.
template <class Record> bool readRecord(const TPluginData& data, Record& record) {
    if (!data.Data || data.Size < std::int32_t(sizeof record))
        return false;
    std::memcpy(&record, data.Data, sizeof record);
    return true;
}

void dataArrived(const TPluginData& data) {
    if (!g.form)
        return;
    switch (data.Kind) {
    case cond::kDataQuote: {
        THqRecord quote;
        if (readRecord(data, quote))
            g.form->QuoteArrived(quote);
        return;
    }
    case cond::kDataEntrustReturn: {
        TEntrustReturn order;
        if (readRecord(data, order))
            g.form->OrderReturnArrived(order);
        return;
    }
    case cond::kDataBusinessReturn: {
        TBusinessReturn deal;
        if (readRecord(data, deal))
            g.form->DealReturnArrived(deal);
        return;
    }
    default:
        return; // combination quotes and answers: not watched by this sample
    }
}

void process(const void* pIn, std::int32_t funcNo, std::intptr_t flag) {
    const auto* data = static_cast<const TPluginData*>(pIn);
    switch (funcNo) {
    case cond::kLoginInfo: {
        TLoginInfo login;
        if (data && readRecord(*data, login)) {
            g.fundAccount = FromGbk(login.FundAccount, sizeof login.FundAccount).trimmed();
            if (g.form)
                g.form->SetAccount(g.fundAccount);
        }
        return;
    }
    case cond::kContractLines:
        if (data) {
            g.contracts = static_cast<const TPluginTextList*>(data->Data);
            if (g.form)
                g.form->SetContractList(g.contracts);
        }
        return;
    case cond::kData:
        if (data)
            dataArrived(*data);
        return;
    case cond::kTradeLink:
        if (g.form)
            g.form->TradeLinkChanged(flag == 1);
        return;
    default:
        return;
    }
}

} // namespace

SAMPLE_EXPORT std::uint8_t DllInit(std::int32_t) {
    return 1;
}

SAMPLE_EXPORT void DllDestory() {}

SAMPLE_EXPORT void DllProcessFunc(const void* pIn, void*, std::int32_t funcNo, std::intptr_t flag) {
    try {
        process(pIn, funcNo, flag);
    } catch (...) {
    }
}

SAMPLE_EXPORT void RegFunc(TConditionCallback callback, void* context) {
    g.callback = callback;
    g.context = context;
}

SAMPLE_EXPORT void GetDllVersion(char* buffer, std::int32_t capacity) {
    if (!buffer || capacity <= 0)
        return;
    const std::size_t n = std::min(std::strlen(kConditionPluginVersion), std::size_t(capacity) - 1);
    std::memcpy(buffer, kConditionPluginVersion, n);
    buffer[n] = '\0';
}

SAMPLE_EXPORT QWidget* DllLoadForm(QWidget* parent, std::int32_t formIndex) {
    try {
        if (formIndex == cond::kFormMain) {
            auto* form = new TPriceAlertForm(parent, hostCalls());
            form->SetAccount(g.fundAccount);
            form->SetContractList(g.contracts);
            g.form = form;
            return form;
        }
        if (formIndex == cond::kFormSettings) {
            auto* page = new QLabel(QStringLiteral("价格提醒没有设置项。"), parent);
            page->setObjectName(QStringLiteral("frmPriceAlertSettings"));
            return page;
        }
    } catch (...) {
    }
    return nullptr;
}
