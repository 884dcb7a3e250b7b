#pragma once
// The batch-order bridge for pl_bulk: the page tsBatch ("批量下单") with its panel, the
// start data, the host events it takes (quotes once it asked for them, returns, links,
// page changes, refresh, settings, shortcuts, status colours) and its callback, whose raw
// requests go out with the batch route marker and whose answers come back to it alone.
// GUI thread only.

#include "ModuleBridge.h"

#include <QByteArray>
#include <QObject>

class TBatchOrder : public TModuleBridge {
public:
    TBatchOrder(QString folder, IModuleWindow& window, IPluginBus& bus, TCommRouting& routing,
                TModuleStartRecord& start);
    ~TBatchOrder() override;

    // The post-login start: right, language, library, module, start data.
    void LoadPlugin();
    // The 17 order-status colours (code -2026): at load and after the grid-style dialog.
    void SendStatusColors();

    // ---- host events -----------------------------------------------------------------------
    // A single quote: forwarded once the plug-in has asked for quotes (code -2014).
    void ForwardQuote(const QByteArray& record);
    // A pushed return while the batch page is active, no compact order window exists and
    // agent ordering is off; status is the push's status value.
    void ReturnsArrived(int status);
    void TradePageChanged(bool batchPageActive); // -2016
    void OnTopChanged(bool onTop);               // -2017
    void LinkChanged(int code, bool up);         // -2023, -2024
    void Refresh();                              // -2002
    void SettingsAccepted();                     // -2003 with the refreshed start record
    void PriceRowDoubleClicked(const QString& priceRowText); // -2004
    void CodeShortcutsChanged();                 // -2025, flag 0
    void ProductShortcutsChanged();              // -2025, flag 1
    // An answer to one of its raw requests (code = function number, flag = status).
    void Answer(const QByteArray& body, int funcNo, int status);

    const QString& QuoteRequestText() const { return quoteRequestText_; }

    static constexpr char kMissing[] = "加载批量下单组件失败,请检查安装程序是否完整!";
    static constexpr char kLoadFailed[] = "加载批量下单组件失败！";

protected:
    void onCallback(void* data, std::int32_t len, std::int32_t code, std::intptr_t flag) override;
    void publishLoaded(bool loaded) override;

private:
    // The contract line that holds text between two commas, compared without case.
    QString lookUpContract(const QString& text) const;

    QString quoteRequestText_;
    QByteArray lookupAnswer_; // the text of the last -2020, valid until the next one
    std::unique_ptr<QObject> resizeWatch_; // the panel's resizes
};
