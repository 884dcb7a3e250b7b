#pragma once
// What a module plug-in's callback asks of the object that loaded it (the main window's
// module host, or one of the batch, code-completion and profit bridges), each code decoded
// into plain values by DispatchModuleCallback. GUI thread only; a bridge that takes fewer
// codes leaves the others' defaults, which do nothing.

#include "PluginRecords.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

class IModuleHost {
public:
    virtual ~IModuleHost() = default;
    virtual void StatusText(int kind, const QString& text) { Q_UNUSED(kind) Q_UNUSED(text) } // 0 error, 1 information
    virtual void RefreshTradePage() {}
    // -1 hint line as error, 0 order log, 1 hint line as information.
    virtual void HintOrLog(int flag, const QString& text) { Q_UNUSED(flag) Q_UNUSED(text) }
    virtual void AddPushAccount(qint64 fundAccount, const QString& branchNo) { Q_UNUSED(fundAccount) Q_UNUSED(branchNo) }
    virtual void SubscribePushAccounts() {}
    virtual void Resubscribe() {}
    virtual void PlayStatusSound(char entrustStatus) { Q_UNUSED(entrustStatus) }
    virtual void SelectCode(const QString& code) { Q_UNUSED(code) }
    virtual void SetDepthPanel(bool on) { Q_UNUSED(on) }
    virtual void BillConfirmed() {}
    virtual void SubscribeCodes(const QStringList& codes) { Q_UNUSED(codes) }
    virtual void ShowCombinationPage() {}
    virtual void ShowOrderPage() {}
    virtual void EndProgram() {}
    virtual void UnifiedAuthDone(const QByteArray& authId) { Q_UNUSED(authId) }
    // The quote of the active price page's first row of that code (compared without case).
    virtual std::optional<TPluginQuoteValues> QuoteOf(const QString& code) {
        Q_UNUSED(code)
        return std::nullopt;
    }
    // Sends the waited contract check and answers the exchange code it stored (the last
    // stored one when no answer came); nullopt leaves the plug-in's buffer as it was.
    virtual std::optional<QString> ExchangeOfContract(const QString& code) {
        Q_UNUSED(code)
        return std::nullopt;
    }
    // mode 0 waited, 1 asynchronous.
    virtual void RawRequest(QByteArrayView body, int funcNo, int mode, int marker) {
        Q_UNUSED(body) Q_UNUSED(funcNo) Q_UNUSED(mode) Q_UNUSED(marker)
    }
};

// Decodes one callback of a module plug-in and runs it on host: reads only the plug-in's
// memory the code names, and writes into it (codes -2020 and -2022) no more than its size.
void DispatchModuleCallback(IModuleHost& host, void* data, std::int32_t len, std::int32_t code,
                            std::intptr_t flag);
