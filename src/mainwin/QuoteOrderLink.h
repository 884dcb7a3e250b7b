#pragma once
// Ordering from a quote: a double-click on a price row either hands the row's prices to a
// plug-in (condition, batch or module) or fills the order panel, under the quote-link switch
// and the per-contract defaults of "DefaultAmount.csv" (code, buy lots, sell lots, price
// offset, ...). Prices are worked in exact integer units and written with the contract's
// decimals, so an offset never turns "3500.3" into "3500.2999999999997". GUI thread only.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

class TGridModel;

// A price text in exact millionths of a price unit.
namespace ExactPrice {
std::optional<std::int64_t> Parse(const QString& text);
// Written with at least `decimals` decimals and as many more as the value needs.
QString Format(std::int64_t micros, int decimals);
} // namespace ExactPrice

// What the order panel receives.
struct TQuoteOrderFill {
    enum class Side { Keep, Buy, Sell };
    QString Code;
    Side BS = Side::Keep; // Buy/Sell also select "1 开仓"
    QString Price;
    bool SetAmount = false; // false: the amount box keeps its text (Keep) or is cleared
    QString Amount;
};

// Where a double-click can go; the main window implements it.
class IQuoteOrderTargets {
public:
    virtual ~IQuoteOrderTargets() = default;
    // The state the routing reads.
    virtual bool ConditionPluginActive() const = 0;  // pl_trigger or pl_guard
    virtual bool ConditionPageShown() const = 0;     // tsCondition, tsLoseGet, tsServerCondition
    virtual bool AgentOrderingOn() const = 0;        // "代理委托"
    virtual bool BatchPluginOnItsPage() const = 0;   // loaded and tsBatch shown
    virtual bool ModuleLoaded() const = 0;
    virtual bool GeneralOrderingOn() const = 0;      // "通用委托"
    // The routes.
    virtual void SendToCondition(const QString& text) = 0; // DllProcessFunc(text, .., 10, 0)
    virtual void SendToBatch(const QString& text) = 0;     // SendToPlugin(text, len, -2004, 0)
    virtual void SendToModule(const QString& text) = 0;    // DllModuleDeal(text, len, -2004, 0)
    virtual void SwitchGeneralOrderingOn() = 0;            // mniNCommEntrustClick, then page 0
    // Shows page 0 when a page above 5 is active, sets the code (with its contract check and
    // trading code), the side, price and amount, then runs the price check.
    virtual void FillOrderPanel(const TQuoteOrderFill& fill) = 0;
};

class TQuoteOrderLink {
public:
    using Decimals = std::function<int(const QString& code)>;

    TQuoteOrderLink(IQuoteOrderTargets& targets, Decimals decimals);

    bool UsePriceLink = true;
    // LoadPriceLinkSettings: the lines of DefaultAmount.csv; a missing file keeps the list.
    void LoadDefaults(const QString& csvPath);
    QStringList DefaultAmounts;

    // The row text handed to plug-ins: code;side;price;last;up limit;down limit;
    static QString PriceRowText(const TGridModel& grid, int row, int pos);
    static QString ArbiPriceRowText(const TGridModel& grid, int row, int pos);

    // AdvGridPrice_SelectDblClickCell and AdvGridPrice_ArbitDblClickCell.
    void ContractDoubleClick(const TGridModel& grid, int row, int pos);
    void CombinationDoubleClick(const TGridModel& grid, int row, int pos);

    // The panel fill of a contract row clicked at column pos.
    TQuoteOrderFill FillOf(const TGridModel& grid, int row, int pos) const;

private:
    IQuoteOrderTargets& targets_;
    Decimals decimals_;
};
