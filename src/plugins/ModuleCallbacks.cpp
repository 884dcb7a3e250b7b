/*
 * Turns one raw module callback into a typed call on IModuleHost. The code selects what data, len
 * and flag mean; text is read out of the plug-in's memory before the host sees it, and two codes
 * write an answer back into that memory. A code without a case of its own is taken as the function
 * number of a raw request to be sent on.
 */
#include "IModuleHost.h"

#include "platform/Gbk.h"

#include <cstring>

void DispatchModuleCallback(IModuleHost& host, void* data, std::int32_t len, std::int32_t code,
                            std::intptr_t flag) {
    switch (code) {
    case module::kCallError:
    case module::kCallInformation:
        host.StatusText(code == module::kCallError ? 0 : 1, ReadPluginText(data, len));
        return;
    case module::kCallRefresh:
        host.RefreshTradePage();
        return;
    case module::kCallHint:
        // Other flag values, such as 2, are dropped without a call.
        if (flag == -1 || flag == 0 || flag == 1)
            host.HintOrLog(int(flag), ReadPluginText(data, len));
        return;
    case module::kCallPushAccount:
        // The flag carries the fund account number, so 0 names no account. With data present the
        // call adds one account and its branch; a null data pointer then asks for the subscription
        // of those added.
        if (flag == 0)
            return;
        if (data)
            host.AddPushAccount(qint64(flag), ReadPluginText(data, len).trimmed());
        else
            host.SubscribePushAccounts();
        return;
    case module::kCallResubscribe:
        if (flag != 0)
            host.Resubscribe();
        return;
    case module::kCallStatusSound:
        // The character travels in the pointer value itself, which is not dereferenced: a data
        // value of 0x38 gives '8'.
        host.PlayStatusSound(char(reinterpret_cast<std::uintptr_t>(data) & 0xFF));
        return;
    case module::kCallSelectCode:
        host.SelectCode(ReadPluginText(data, len).trimmed());
        return;
    case module::kCallDepthPanel:
        if (flag == 0 || flag == 1)
            host.SetDepthPanel(flag == 1);
        return;
    case module::kCallBillConfirmed:
        host.BillConfirmed();
        return;
    case module::kCallSubscribeCodes: {
        const QStringList codes = PluginCodeList(ReadPluginText(data, len));
        // A text that yields no codes causes no subscription call.
        if (!codes.isEmpty())
            host.SubscribeCodes(codes);
        return;
    }
    case module::kCallCombinationPage:
        host.ShowCombinationPage();
        return;
    case module::kCallOrderPage:
        host.ShowOrderPage();
        return;
    case module::kCallEndProgram:
        host.EndProgram();
        return;
    case module::kCallUnifiedAuthDone:
        host.UnifiedAuthDone(ReadAuthId(data, len));
        return;
    case module::kCallQuote: {
        // The buffer must hold a whole record, since the same number of bytes is written back
        // below.
        if (!data || len < std::int32_t(sizeof(TPluginQuote)))
            return;
        TPluginQuote quote;
        // Worked on as a local copy, which needs no alignment of the plug-in's buffer and leaves
        // it untouched when the host has no quote.
        std::memcpy(&quote, data, sizeof quote);
        const auto values = host.QuoteOf(gbk::fromField(quote.Code, sizeof quote.Code).trimmed());
        if (!values)
            return;
        FillPluginQuote(quote, *values);
        std::memcpy(data, &quote, sizeof quote);
        return;
    }
    case module::kCallExchangeOfContract: {
        if (!data || len <= 0)
            return;
        // len serves twice: it bounds the contract code read here and the exchange code written
        // over it.
        const auto exchange = host.ExchangeOfContract(ReadPluginText(data, len).trimmed());
        if (exchange)
            WritePluginText(static_cast<char*>(data), len, *exchange);
        return;
    }
    default:
        break;
    }
    if (!data)
        return;
    // Any nonzero flag means asynchronous: 0 gives mode 0, while 1 and 5 both give mode 1.
    const int mode = flag == 0 ? 0 : 1;
    if (code == module::kCallRawRequestWithMarker) {
        TPluginRawRequest request;
        std::memcpy(&request, data, sizeof request);
        if (!request.Body || request.Len < 0)
            return;
        // The view points into the plug-in's memory without a copy, so the host may use it only
        // during this call.
        host.RawRequest(QByteArrayView(static_cast<const char*>(request.Body), request.Len), code, mode,
                        request.Marker);
        return;
    }
    if (len < 0)
        return;
    host.RawRequest(QByteArrayView(static_cast<const char*>(data), len), code, mode, 0);
}
