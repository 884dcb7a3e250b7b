#pragma once
// The real-time profit bridge for pl_livepnl: its panel pnlRealPL in pnlPL above the grids,
// the quotes, funds answers and recalculation notices it is fed, and its callback, whose
// profit list and fund summary are written into the position and fund grids and whose hold
// query goes out with the profit route marker. GUI thread only.

#include "ModuleBridge.h"

class TBizUnpacker;

class TRealPL : public TModuleBridge {
public:
    TRealPL(QString folder, IModuleWindow& window, IPluginBus& bus, TCommRouting& routing,
            TModuleStartRecord& start);

    // The post-login start; the panel's height 0 without the library or in English.
    void LoadPlugin();

    // ---- host events -----------------------------------------------------------------------
    void ForwardQuote(const QByteArray& record); // every single quote (-2005)
    // Profits need recalculating (code 1): the trade link is up again, a deal return
    // arrived, the position display changed, the panel is shown again.
    void Recalculate();
    // A funds answer (code 2), its rows positioned at the first.
    void FundAnswer(TBizUnpacker& answer);
    // The contract list is complete: code 5, then code 1.
    void ContractListComplete();
    void OnTopChanged(bool onTop); // -2017
    // The answer to its waited hold query (function 1503).
    void Answer(const QByteArray& body, int funcNo, int status);
    // Agent ordering hides the panel; normal and general ordering show it again, ask for
    // the funds and recalculate.
    void ShowPanel(bool shown);

    // The writes into the grids, as the callback makes them.
    void ApplyHoldProfit(const TPluginProfitList& profits);
    void ApplyFundSummary(const QString& text);

    const QString& ProfitText() const { return profitText_; }

    static constexpr char kMissing[] = "加载盈亏计算组件失败,请检查安装程序是否完整!";
    static constexpr char kLoadFailed[] = "加载盈亏计算组件失败！";
    static constexpr int kBarHeight = 46;

protected:
    void onCallback(void* data, std::int32_t len, std::int32_t code, std::intptr_t flag) override;
    void publishLoaded(bool loaded) override;

private:
    QString profitText_;
    const void* profitList_ = nullptr; // the address code 1 gave; null after a load
};
