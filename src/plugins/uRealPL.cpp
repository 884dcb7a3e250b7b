/*
 * Connects the live profit plug-in to the main window. LoadPlugin starts it in the profit panel
 * and gives it the contract lines and the hedge check box; quotes, funds and answers then reach it
 * through SendToPlugin. Its results come back through onCallback, which draws them into the hold
 * or fund grid only if the matching page is showing.
 */
#include "uRealPL.h"

#include "RealPLGrids.h"
#include "comm/CommRouting.h"
#include "comm/IPluginBridges.h"
#include "foundation/uTranslation.h"

#include <QWidget>

TRealPL::TRealPL(QString folder, IModuleWindow& window, IPluginBus& bus, TCommRouting& routing,
                 TModuleStartRecord& start)
    : TModuleBridge(QStringLiteral("pl_livepnl"), std::move(folder), window, bus, routing, start) {}

void TRealPL::publishLoaded(bool loaded) {
    routing_.RealPLLoaded = loaded;
}

void TRealPL::LoadPlugin() {
    if (Loaded())
        return;
    // The bar is hidden before the outcome is known, so each early return below leaves it hidden;
    // only a completed start shows it again.
    QWidget* bar = window_.ModulePanel(TModulePanel::ProfitBar);
    if (bar)
        bar->hide();
    // With the English interface the plug-in is not loaded at all, and the bar is collapsed.
    if (window_.Language() == kEnglishLType) {
        if (bar)
            bar->setFixedHeight(0);
        return;
    }
    QWidget* panel = window_.ModulePanel(TModulePanel::Profit);
    if (!fileExists()) {
        if (panel)
            panel->setFixedHeight(0);
        window_.WriteLog(0, TranslateText(QString::fromUtf8(kMissing), kTransMsg));
        return;
    }
    // This is a bare pointer handed over by the plug-in, so one from an earlier load must not be
    // carried into the next.
    profitList_ = nullptr;
    if (loadLibrary(QString::fromUtf8(kLoadFailed)) != LoadStep::Bound)
        return;
    startModule(panel, QStringLiteral("RealPL"), true);
    // Being bound does not mean the start succeeded, so the state is asked again before the bar is
    // opened.
    if (!Loaded())
        return;
    if (bar) {
        bar->setFixedHeight(kBarHeight);
        bar->show();
    }
    SendToPlugin(window_.ContractLines(), 0, realpl::kContractLines, 0);
    window_.QueryFund();
    SendToPlugin(window_.HedgeCheckBoxMember(), 0, realpl::kHedgeCheckBox, 0);
}

void TRealPL::ForwardQuote(const QByteArray& record) {
    SendToPlugin(record.constData(), std::int32_t(record.size()), module::kQuote, 0);
}

void TRealPL::Recalculate() {
    SendToPlugin(nullptr, 0, realpl::kRecalculate, 0);
}

void TRealPL::FundAnswer(TBizUnpacker& answer) {
    // The plug-in expects the address of a pointer to the answer. That pointer is a local, so it
    // is good only until SendToPlugin returns.
    TBizUnpacker* holder = &answer;
    SendToPlugin(&holder, 1, realpl::kFunds, 0);
}

void TRealPL::ContractListComplete() {
    SendToPlugin(nullptr, 0, realpl::kContractListComplete, 0);
    // Follows the notice, so that the figures are worked out after the plug-in knows the list is
    // complete.
    Recalculate();
}

void TRealPL::OnTopChanged(bool onTop) {
    SendToPlugin(nullptr, 0, module::kOnTop, onTop ? 1 : 0);
}

void TRealPL::Answer(const QByteArray& body, int funcNo, int status) {
    SendToPlugin(body.constData(), std::int32_t(body.size()), funcNo, status);
}

void TRealPL::ShowPanel(bool shown) {
    if (!Loaded())
        return;
    if (QWidget* bar = window_.ModulePanel(TModulePanel::ProfitBar))
        bar->setVisible(shown);
    // Hiding leaves the plug-in loaded; showing it again asks for funds and a recalculation, so
    // that the figures are renewed.
    if (!shown)
        return;
    window_.QueryFund();
    Recalculate();
}

void TRealPL::ApplyHoldProfit(const TPluginProfitList& profits) {
    TGridModel* grid = nullptr;
    const TTradePage page = window_.ActiveTradePage();
    if (page == TTradePage::Hold)
        grid = window_.HoldGrid();
    else if (page == TTradePage::Order && window_.ShowHoldOnOrderPage())
        grid = window_.HoldGridOnOrderPage();
    // With another page in front no grid was chosen, and the profits are dropped.
    if (grid)
        RealPLGrids::ApplyHoldProfit(*grid, profits);
}

void TRealPL::ApplyFundSummary(const QString& text) {
    const TROperator op = window_.OperatorRecord();
    const TTradePage page = window_.ActiveTradePage();
    // FundHold decides which page carries the funds: at 0 the fund page, above 0 the hold page.
    // With FundHold 1 and the fund page showing, nothing is drawn.
    const bool visible = (page == TTradePage::Fund && op.FundHold == 0) || (page == TTradePage::Hold && op.FundHold > 0);
    if (!visible)
        return;
    if (TGridModel* grid = window_.FundGrid())
        RealPLGrids::ApplyFundSummary(*grid, text, op.RiskRatioInverted);
}

void TRealPL::onCallback(void* data, std::int32_t len, std::int32_t code, std::intptr_t flag) {
    switch (code) {
    case realpl::kCallProfitText:
        profitText_ = ReadPluginText(data, len);
        return;
    case realpl::kCallProfitList: {
        profitList_ = data;
        const auto* holder = static_cast<const TPluginProfitList* const*>(data);
        // The data is a pointer to the list pointer, and either level may be null.
        if (holder && *holder)
            ApplyHoldProfit(**holder);
        return;
    }
    case realpl::kCallQueryFunds:
        window_.QueryFund();
        return;
    case realpl::kCallFundSummary:
        ApplyFundSummary(ReadPluginText(data, len));
        return;
    case realpl::kCallHoldQuery:
        // An empty body is still sent if its pointer is set. The callback code doubles as the
        // function number, and the mode is 0 or 1: a flag of 5 becomes 1.
        if (data && len >= 0)
            bus_.SendPluginRequest(QByteArrayView(static_cast<const char*>(data), len),
                                   realpl::kCallHoldQuery, flag == 0 ? 0 : 1, kMarkerRealPL);
        return;
    case module::kCallOnTop:
        window_.ToggleOnTop();
        return;
    case module::kCallSubscribeCodes: {
        // Codes arriving while the push link is down are dropped, not kept for later.
        if (!routing_.PushLinkUp)
            return;
        const QStringList codes = PluginCodeList(ReadPluginText(data, len));
        if (!codes.isEmpty())
            window_.SubscribeQuoteList(codes);
        return;
    }
    default:
        return;
    }
}
