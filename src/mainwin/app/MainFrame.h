#pragma once
// The widgets of the trading window, named as the rest of the program finds them: the six
// price pages over their grids, the query pages, the order-entry area with the depth
// frame, the information bar with the status and hint lines, and the status bar with the
// link icons, the exchange clock and the site panel. It builds and lays out; it decides nothing.

#include <QList>
#include <QPixmap>
#include <QString>
#include <array>

class QCheckBox;
class QLabel;
class QMainWindow;
class QPushButton;
class QSplitter;
class QTabWidget;
class QWidget;
class TFrameLevelPrice;
class TGridModel;
class TGridView;
class TBankPage;
class TBillPage;

struct TQueryPage {
    int DispatchNo = 0; // the answer that fills its grid
    TGridModel* Grid = nullptr;
    TGridView* View = nullptr;
};

class TMainFrame {
public:
    static constexpr int kPricePages = 6;
    // The trade pages in the order the answers know them: 0 order book, 1 order query,
    // 2 deals, 3 funds, 4 positions.
    static constexpr int kTradePages = 5;
    // The numbers the rest of the program knows the condition pages by.
    static constexpr int kConditionPage = 9;
    static constexpr int kServerConditionPage = 11;
    static constexpr int kLoseGetPage = 12;
    // The account pages, after the condition pages: the bank page as the refresh knows it,
    // the bill page by a number no refresh answers and no tab position takes.
    static constexpr int kBankPage = 7;
    static constexpr int kBillPage = 13;
    static constexpr int kBatchPage = 10;
    static constexpr int kParkedPage = 5;
    static constexpr int kFlowPage = 6;
    // Width of the splitters' handles between the price and trade pages and above the
    // order page's position panel.
    static constexpr int kSplitterHandle = 6;
    // The least height of the price pages while their height is limited: tabs, header, a row.
    static constexpr int kMinPriceHeight = 80;

    explicit TMainFrame(QMainWindow& window);

    // Limited (the default), the splitter keeps the price pages at kMinPriceHeight at least and
    // never closes them or the trade pages; [Common] PriceHeightNoLimit lifts that.
    void LimitPriceHeight(bool limited);

    // The link pictures (drawn here: a green and a red lamp).
    static QPixmap LinkUpPicture();
    static QPixmap LinkDownPicture();

    QTabWidget* pcPrice = nullptr;
    std::array<TGridModel*, kPricePages> PriceGrids{};
    std::array<TGridView*, kPricePages> PriceViews{};
    QTabWidget* pcTrade = nullptr;
    // The row above the trade pages that holds the query buttons and option boxes, right-aligned.
    QWidget* pnlQueryBar = nullptr;
    std::array<TQueryPage, kTradePages> TradePages{};
    // The condition plug-ins' pages, after the five trade pages, shown by the plug-ins:
    // tsCondition/pnlCondition, tsServerCondition/pnlServerCon, tsLoseGet/pnlLoseGet.
    std::array<QWidget*, 3> ConditionPanels{};
    std::array<QWidget*, 3> ConditionSheets{};
    // tsBankReq ("F9银期转账") and tsQueryBill ("结算单查询"), after the condition pages.
    TBankPage* BankPage = nullptr;
    TBillPage* BillPage = nullptr;
    QWidget* tsBankReq = nullptr;
    QWidget* tsQueryBill = nullptr;
    // The number of the trade page shown: its tab position for the five trade pages, the
    // numbers above for the parked, flow, condition and batch pages; -1 for none.
    int TradePageNumber() const;
    QSplitter* Split = nullptr;
    // Where the order-entry panel goes; empty until the panel is built into it.
    QWidget* pnlEntrust = nullptr;
    QWidget* pnlLevelPrice = nullptr;
    // The one-row order-entry panel's place: across the window above the trade pages, hidden
    // while the panel stands beside them.
    QWidget* pnlEntrustHorizontal = nullptr;
    TFrameLevelPrice* LevelPrice = nullptr;
    QLabel* imgNet = nullptr;
    QLabel* imgInfoNet = nullptr;
    QLabel* pnlReturnMsg = nullptr;
    QLabel* pnlEntrustHint = nullptr;
    QLabel* pnlExchTime = nullptr;
    QLabel* pnlChangeSite = nullptr;

    // The parked orders' page "预埋挂单", after every other trade page so their numbers stay;
    // hidden until the preferences ask for parked orders.
    QWidget* tsPreEntrust = nullptr;
    TGridModel* AdvGridPreEntrust = nullptr;
    TGridView* AdvGridPreEntrustView = nullptr;
    QCheckBox* chkSelectAll = nullptr;
    QPushButton* btnDeletePreEntrust = nullptr;
    QPushButton* btnSendPreEntrust = nullptr;
    // The message icon: it flashes while a pushed message is new; a double click opens the
    // personal messages.
    QLabel* imgSysMsg = nullptr;

    // The module plug-ins' places: the batch-order page (tab hidden until the module
    // shows it), the profit bar above the trade pages with the profit module's panel, and
    // the centre panel agent ordering takes (hidden while it is off).
    QWidget* tsBatch = nullptr;
    QWidget* pnlBatchOrder = nullptr;
    QWidget* pnlPL = nullptr;
    QWidget* pnlRealPL = nullptr;
    QWidget* pnlCenter = nullptr;

    // tsQueryCurrent ("F8流水查询"): the day's fund flow, filled by the flow answers.
    QWidget* tsQueryCurrent = nullptr;
    TQueryPage FlowPage{};

    // The information bar under the trade pages: the answer and hint lines, which stay in
    // sight while the status bar is hidden and go away on their own switch.
    QWidget* pnlEntrustBackInfo = nullptr;

    // The position panel pnlHold under the order book on the order page, in the splitter
    // splEntrust; hidden until "显示持仓" is ticked.
    QSplitter* splEntrust = nullptr;
    QWidget* pnlHold = nullptr;
    TQueryPage HoldPanel{};

    // Every query grid of the trade pages: the five trade pages, then the flow page and the
    // position panel. The popup, the paging keys and the styles treat them alike.
    std::array<TQueryPage, kTradePages + 2> QueryGrids() const;
};
