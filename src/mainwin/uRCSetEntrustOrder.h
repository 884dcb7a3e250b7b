#pragma once
// The order of the five order inputs and the panel's arrangement: a vertical column or one
// row, as the account's MyTrade.ini [EntrustOrder] says. Stateless: the panel and the compact
// order window pass their own widgets.

#include <QString>

class QWidget;
class QLabel;

// The widgets placed; a null parked-order button is left alone.
struct TEntrustFieldWidgets {
    QWidget* Panel = nullptr; // the panel that holds them (its size follows the layout)
    QLabel* CodeLabel = nullptr;
    QWidget* CodeBox = nullptr;
    QLabel* TradeCodeLabel = nullptr;
    QWidget* TradeCodeBox = nullptr;
    QLabel* SideLabel = nullptr;
    QWidget* SideBox = nullptr;
    QLabel* KPLabel = nullptr;
    QWidget* KPBox = nullptr;
    QWidget* PriceBevel = nullptr;
    QLabel* PriceLabel = nullptr;
    QWidget* PriceEdit = nullptr;
    QWidget* PriceSpinner = nullptr;
    QLabel* AmountLabel = nullptr;
    QWidget* AmountEdit = nullptr;
    QWidget* AmountSpinner = nullptr;
    QWidget* HedgeBox = nullptr;
    QLabel* HedgeLabel = nullptr;
    QWidget* SendButton = nullptr;
    QWidget* MarketButton = nullptr;
    QWidget* PreEntrustButton = nullptr;
};

struct TEntrustInfoWidgets {
    QWidget* BuyPrice = nullptr;
    QWidget* SellPrice = nullptr;
    QWidget* EnableMoney = nullptr;
    QWidget* HoldInfo = nullptr;
    QWidget* EnableAmount = nullptr;
    QWidget* MaxEnableAmount = nullptr;
    QWidget* DownLimit = nullptr;
    QWidget* UpLimit = nullptr;
};

struct TEntrustLayoutOptions {
    int Style = 1; // 1 vertical column, 0 one row (never for the compact window)
    bool Compact = false;
    bool MarketOrder = false;
    bool UsePreEntrust = false;
    bool English = false;
};

class TSetEntrustOrder {
public:
    TSetEntrustOrder() = delete;

    static QString DefaultOrderText(); // "合约|买卖|开平|价格|数量|"
    // The five field numbers in visiting order ("45123"). A text that does not name each of
    // the five fields once (an unknown or a repeated word, too few) gives "12345", so that
    // every field keeps a place and a tab stop.
    static QString FieldOrderDigits(const QString& orderText);

    // Places the inputs in the given order and style; answers the first field's number (1..5).
    static int ArrangeEntrustFields(const QString& digits, const TEntrustLayoutOptions& options,
                                    const TEntrustFieldWidgets& w);
    // Places the information area for the vertical or the one-row panel.
    static void ArrangeInfoFields(const TEntrustInfoWidgets& w, bool oneRow, bool english);
};
