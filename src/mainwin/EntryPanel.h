#pragma once
// The order-entry panel: the inputs of one order (contract with its trading code, side,
// open/close, price, amount, hedge), the information area with the contract-check and
// price-check answers, the send and market-order buttons, and the prices that follow the
// market. The main window shows one at its right edge; the compact order window reuses the
// class. It reaches its window only through IEntryPanelHost and takes the order-window
// answers as IOrderPanelSink (the answers of the other order windows pass through to the
// host's). GUI thread only.
//
// Every order that leaves is the order on the screen: the fields are checked in the fixed
// order (contract, trading code, side, open/close, price, amount) and the first fault is
// named in the status line with the focus on its field; while an order is being sent the
// send and market-order buttons stay disabled, so it leaves once.

#include "EntrustPlacer.h"
#include "IEntryPanelHost.h"
#include "uEntryPrice.h"
#include "uRCSetEntrustOrder.h"

#include "comm/IOrderPanelSink.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TDropDownCombo;
class TUpDown;
struct THqRecord;

// Everything the compact order window takes over from the main panel when it opens and hands
// back when it closes: the visible fields, the item lists, and the state of the last contract
// check, so that a checked contract stays checked across the hand-over.
struct TEntryPanelContents {
    int SideIndex = 0;
    QString Contract;
    QStringList TradeCodes;
    int TradeCodeIndex = -1; // -1: no selection, the list is not taken over
    QString TradeCodeExch;
    bool HedgeEnabled = true;
    bool HedgeChecked = false;
    QStringList Directions;
    int DirectionIndex = 0;
    QString DirectionCode;
    QString Price, Amount;
    QStringList Info; // the eight information boxes, in their fixed order
    int PriceTick = 1;
    QString ExchType, CheckedCode;
    int CodeTag = 0;
};

class TEntryPanel : public QWidget, public IOrderPanelSink {
public:
    // compact: the compact order window's copy (always stacked).
    explicit TEntryPanel(IEntryPanelHost& host, bool compact = false, QWidget* parent = nullptr);
    ~TEntryPanel() override;

    // ---- layout ---------------------------------------------------------------------------
    // Places the fields by the preferences ([EntrustOrder] Order and Style, MarketOrder,
    // UsePreEntrust) and keeps the first field's number. The host runs it after the login's
    // set-up, after the order preferences changed and when a module plug-in was unloaded.
    void ApplyEntrustOrder();
    int FirstField() const { return firstField_; }
    void FocusFirstEntryField();
    // "清空委托数据": contract, price, amount and the information boxes emptied, the focus
    // on the first entry field.
    void ClearEntryData();

    // ---- checking and sending -------------------------------------------------------------
    // Checks the panel and fills order; on a fault shows it, focuses its field, answers false.
    // An order to send needs its contract's check answer; a parked one takes the exchange
    // from the contract list when that answer is not there (it is checked when it is sent).
    enum class TValidateFor { Sending, Parking };
    bool ValidateEntrust(TEntrustReqParam& order, TValidateFor purpose = TValidateFor::Sending);
    void btnEntrustClick();
    void btnMarketOrderClick();
    // True from a click on a send button until the order was sent, refused or declined.
    bool IsSending() const { return sending_; }
    // The one road of orders for the rest of the window (parked orders, position actions).
    TEntrustPlacer& Placer() { return placer_; }
    // The parked-order button's click (parked orders belong to the window).
    std::function<void()> onPreEntrust;

    // ---- the contract and its answers -----------------------------------------------------
    void QueryContractInfo(const QString& code);
    void QueryMaxEnableAmount();
    void ShowContractInfo(const TContractCheckAnswer* answer);
    // The account's figures of a later funds or positions answer, while the information
    // area shows a checked contract (a code being typed keeps the area empty).
    void ShowEnableBalance(double enableBalance);
    void ShowHoldAmounts(long long buy, long long sell);
    QString LookupContractCode(const QString& code) const;
    void GetTradeCode(const QString& exchType, const QString& codeToSelect);
    void ApplyCodeShortcut();
    QString QuickCodeFor(QChar key) const;
    QString QuickModeFor(QChar key) const;
    // A position's double-click asks for the opposite best price from the next check.
    void SetOpposingPriceFlag() { opposingPrice_ = true; }

    // ---- fields as other parts set them ---------------------------------------------------
    void SetContract(const QString& code); // as typed: the contract is checked on leaving
    void SetSide(const QString& code);     // "1" or "2", with the side change
    void SetDirection(const QString& code); // "1", "2", "4" or "6"
    // A whole order put into the panel (a parked order, a position): the contract is checked,
    // the trading code selected among its exchange's, then side, open/close, hedge, price and
    // amount, and the possible amount is asked.
    void FillOrder(const QString& contract, const QString& tradeCode, const QString& side, const QString& direction,
                   bool hedge, const QString& price, const QString& amount);
    TEntryPanelContents Contents() const;
    void SetContents(const TEntryPanelContents& contents);
    QString ContractText() const;
    QString SideCode() const { return bsCode_; }
    QString DirectionCode() const { return kpCode_; }
    QString ExchangeCode() const { return exchType_; }
    // The contract whose check answer the panel's rules come from; empty until one came.
    QString CheckedCode() const { return checkedCode_; }

    // ---- quote-linked prices --------------------------------------------------------------
    void FollowMarketPrice(const THqRecord& quote);
    void UpdateBidAskLabels(const THqRecord& quote);
    void PriceFromQuote();
    // The quote-linked price of a price-page row: the best opposite price (the last price
    // when that shows none) moved by the offset, held within the shown limits (a buy below
    // the down limit takes the down limit). None when the row has no price to start from or
    // the result would be a market order.
    static std::optional<EntryPrice::Units> QuoteLinkedPrice(const TPriceRowCells& row, bool sell,
                                                             EntryPrice::Units offset);
    void TogglePriceMode();
    // A click on depth row (0..4 sell levels, 5..9 buy levels, 10 last price); the host has
    // dealt with the page, combinations and the modules first.
    void FillFromDepth(const QString& contract, int row, const QString& cell, const QString& lastPrice,
                       const QString& upLimit, const QString& downLimit);
    // A deal of an opening order: prepares its closing order.
    void FillFromTradePush(const QString& contract, const QString& hedgeName, long long lots,
                           const QString& exchangeName, const QString& tradeCode, const QString& bsName);

    // ---- spinners and keys (bound to the controls; public for the window's shortcuts) -----
    void udEntrustPriceClick(bool up);
    void udEntrustAmountClick(bool up);

    // ---- IOrderPanelSink ------------------------------------------------------------------
    TOrderWindowsState OrderWindowsState() const override;
    void SetLookupExchange(const QString& exchType) override;
    void MiniShowContractCheck(bool ok, const TContractCheckAnswer& answer) override;
    void MiniSetHint(int kind, const QString& text) override;
    void MiniShowEntrustAnswer(bool ok, const QString& text) override;
    void MiniShowAmounts(std::int64_t available, std::int64_t maximum) override;
    void PanelContractCheckFailed() override;
    void PanelApplyContractCheck(const TContractCheckAnswer& answer) override;
    void PanelShowAmounts(std::int64_t available, std::int64_t maximum) override;
    void MarkPanelContractUnchecked() override;
    void RecheckPanelContract() override;
    void ModiPriceSetLimits(const TContractCheckAnswer& answer) override;
    void ReverseOpenApplyCheck(const QString& price, const TContractCheckAnswer& answer) override;
    void LockApplyCheck(const QString& price, const TContractCheckAnswer& answer) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void error(const QString& text, QWidget* focus);
    bool keyDown(QWidget* control, int key, Qt::KeyboardModifiers modifiers);
    void codeChanged();
    void codeEntered();
    void codeExited();
    void codeDropDown();
    void sideChanged(bool runPriceLink = true);
    void directionChanged();
    void priceExited();
    void clearAmounts();
    void clearInfo();
    void setKPItems(const QString& exchType);
    void setSideColours();
    void setSending(bool sending);
    void finishSend(bool cleared);
    // The DefaultAmount.csv line of a contract (fields), exact or without regard to case.
    QStringList priceLinkLine(const QString& code, bool ignoreCase) const;
    void setPriceText(const QString& text, bool select);
    QList<QLineEdit*> infoBoxes() const;

    IEntryPanelHost& host_;
    TEntrustPlacer placer_;
    const bool compact_;

    QWidget* inputArea_ = nullptr;
    QWidget* infoArea_ = nullptr;
    QLabel* lblEntrustCode_ = nullptr;
    TDropDownCombo* cbbEntrustCode_ = nullptr;
    QLabel* lblFutuAccount_ = nullptr;
    TDropDownCombo* cbbFutuAccount_ = nullptr;
    QLabel* lblEntrustBS_ = nullptr;
    QComboBox* cbbEntrustBS_ = nullptr;
    QLabel* lblEntrustKP_ = nullptr;
    QComboBox* cbbEntrustKP_ = nullptr;
    QFrame* bvlPrice_ = nullptr;
    QLabel* lblEntrustPrice_ = nullptr;
    QLineEdit* edtEntrustPrice_ = nullptr;
    TUpDown* udEntrustPrice_ = nullptr;
    QLabel* lblEntrustAmount_ = nullptr;
    QLineEdit* edtEntrustAmount_ = nullptr;
    TUpDown* udEntrustAmount_ = nullptr;
    QCheckBox* chkHedge_ = nullptr;
    QLabel* lblHedge_ = nullptr;
    QPushButton* btnEntrust_ = nullptr;
    QPushButton* btnPreEntrust_ = nullptr;
    QPushButton* btnMarketOrder_ = nullptr;
    QWidget* pnlautocode_ = nullptr;
    QLineEdit* lbledtBuyPrice_ = nullptr;
    QLineEdit* lbledtSellPrice_ = nullptr;
    QLineEdit* lbledtEnableMoney_ = nullptr;
    QLineEdit* lbledtHoldInfo_ = nullptr;
    QLineEdit* lbledtEnableAmount_ = nullptr;
    QLineEdit* lbledtMaxEnableAmount_ = nullptr;
    QLineEdit* lbledtDownLimit_ = nullptr;
    QLineEdit* lbledtUpLimit_ = nullptr;

    // The codes the record takes, kept beside the visible texts.
    QString bsCode_ = QStringLiteral("1");
    QString kpCode_ = QStringLiteral("1");
    QString exchType_;       // of the last successful contract check
    QString checkedCode_;    // the contract that check was for
    int codeTag_ = 0;        // 1: typed and not yet checked
    QString tradeCodeExch_;  // the exchange the trading-code list was built for
    int priceMode_ = 0;      // 0 fixed, 1 following
    bool opposingPrice_ = false;
    bool sending_ = false;
    bool settingCode_ = false; // the panel itself changes the code box's text
    bool priceLinkOff_ = false;
    bool codeFocused_ = false;
    int firstField_ = 1;
};
