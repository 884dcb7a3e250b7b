/*
 * Builds the widget tree of the main window in its constructor: price tabs above, order entry and
 * trade tabs below in a vertical splitter, then an information bar, and the window's status bar.
 * Tables of object names and titles drive the repeated pages. Several panels start empty and
 * hidden. After construction the class tells which trade page is shown and hands out the query
 * grids; both rest on the tab order and the sheet pointers set up here.
 */
#include "MainFrame.h"

#include "BankPage.h"
#include "BillPage.h"

#include "comm/IQueryGridSink.h"
#include "mainwin/ViewSwitches.h"
#include "mainwin/uFrameLevelPrice.h"
#include "platform/grid/TGridModel.h"
#include "platform/grid/TGridView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// One price tab: the object name of its page, the name its grid model and view share, and its
// caption. A row's position is its page number, so rows must not be reordered.
struct PriceTab {
    const char* sheet;
    const char* grid;
    const char* title;
};
// Page numbers of the price-grid logic: 0 watch list, 1..4 the exchanges F1..F4, 5 combinations.
constexpr PriceTab kPriceTabs[TMainFrame::kPricePages] = {
    {"tsPriceSelect", "AdvGridPrice_Select", "自选合约"}, {"tsPriceZZ", "AdvGridPrice_ZZ", "郑州商品"},
    {"tsPriceDL", "AdvGridPrice_DL", "大连商品"},         {"tsPriceSH", "AdvGridPrice_SH", "上海期货"},
    {"tsPriceZJ", "AdvGridPrice_ZJ", "中金所"},           {"tsPriceArbit", "AdvGridPrice_Arbit", "组合合约"},
};

// As PriceTab, with the number copied into TQueryPage::DispatchNo. Row 0 has to stay the order
// page: the constructor later builds the order-and-holdings splitter into the first tab and around
// TradePages[0].
struct TradeTab {
    const char* sheet;
    const char* grid;
    const char* title;
    int dispatchNo;
};
constexpr TradeTab kTradeTabs[TMainFrame::kTradePages] = {
    {"tsEntrust", "AdvGridEntrust", "委托下单", 1504},   {"tsQueryEntrust", "AdvGridQueryEntrust", "委托查询", 0},
    {"tsQueryBusin", "AdvGridQueryBusin", "成交查询", 1506}, {"tsQueryFund", "AdvGridQueryFund", "资金查询", 1508},
    {"tsQueryHold", "AdvGridQueryHold", "持仓查询", 1503},
};

QLabel* statusPanel(QStatusBar* bar, const char* name, int minWidth, int stretch) {
    auto* label = new QLabel(bar);
    label->setObjectName(QLatin1String(name));
    label->setMinimumWidth(minWidth);
    bar->addWidget(label, stretch);
    return label;
}

// A tab page named sheet holding content alone, without margins; the page's index.
int addSheet(QTabWidget* tabs, const char* sheet, const char* title, QWidget* content) {
    // Made without a parent because addTab hands the page to the tab widget, which then owns it
    // and, through the layout, the content. The name is read as Latin-1, the title as UTF-8 since
    // the captions are Chinese.
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(sheet));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return tabs->addTab(page, QString::fromUtf8(title));
}

// A 12 pixel disc centred in a 16 pixel transparent square, with a darker rim of the same colour,
// so the background shows around the lamp.
QPixmap lamp(const QColor& colour) {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colour.darker(160));
    p.setBrush(colour);
    p.drawEllipse(2, 2, 12, 12);
    return picture;
}

} // namespace

QPixmap TMainFrame::LinkUpPicture() {
    return lamp(QColor(0, 0xC0, 0));
}

QPixmap TMainFrame::LinkDownPicture() {
    return lamp(QColor(0xE0, 0, 0));
}

TMainFrame::TMainFrame(QMainWindow& window) {
    auto* central = new QWidget(&window);
    central->setObjectName(QStringLiteral("pnlMain"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    Split = new QSplitter(Qt::Vertical, central);
    Split->setObjectName(QStringLiteral("splPrice"));
    layout->addWidget(Split);

    // A splitter takes children in the order they are created with it as parent: the price tabs
    // become its index 0 and the trade area made below becomes index 1.
    pcPrice = new QTabWidget(Split);
    pcPrice->setObjectName(QStringLiteral("pcPrice"));
    pcPrice->setTabPosition(QTabWidget::South);
    for (int page = 0; page < kPricePages; ++page) {
        const PriceTab& tab = kPriceTabs[page];
        // The model is a child of the central widget, not of its view, so it lives as long as the
        // window's content and a search of the window's children finds it.
        PriceGrids[page] = new TGridModel(QLatin1String(tab.grid), central);
        PriceViews[page] = new TGridView(PriceGrids[page]);
        PriceViews[page]->setObjectName(QLatin1String(tab.grid));
        addSheet(pcPrice, tab.sheet, tab.title, PriceViews[page]);
    }

    auto* bottom = new QWidget(Split);
    bottom->setObjectName(QStringLiteral("pnlTrade"));
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(2);

    pnlEntrust = new QWidget(bottom);
    pnlEntrust->setObjectName(QStringLiteral("pnlEntrust"));
    pnlEntrust->setMinimumWidth(260);
    // The depth frame stands beside the order-entry panel, not above it, so the two together
    // take no more height than the panel and the price pages keep their rows.
    auto* entrustLayout = new QHBoxLayout(pnlEntrust);
    entrustLayout->setContentsMargins(0, 0, 0, 0);
    entrustLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pnlLevelPrice = new QWidget(pnlEntrust);
    pnlLevelPrice->setObjectName(QStringLiteral("pnlLevelPrice"));
    auto* levelLayout = new QHBoxLayout(pnlLevelPrice);
    levelLayout->setContentsMargins(0, 0, 0, 0);
    LevelPrice = new TFrameLevelPrice(pnlLevelPrice);
    levelLayout->addWidget(LevelPrice, 0, Qt::AlignLeft | Qt::AlignTop);
    entrustLayout->addWidget(pnlLevelPrice, 0, Qt::AlignTop);
    bottomLayout->addWidget(pnlEntrust);

    pcTrade = new QTabWidget(bottom);
    pcTrade->setObjectName(QStringLiteral("pcTrade"));
    for (int page = 0; page < kTradePages; ++page) {
        const TradeTab& tab = kTradeTabs[page];
        TQueryPage& q = TradePages[page];
        q.DispatchNo = tab.dispatchNo;
        q.Grid = new TGridModel(QLatin1String(tab.grid), central);
        q.View = new TGridView(q.Grid);
        q.View->setObjectName(QLatin1String(tab.grid));
        addSheet(pcTrade, tab.sheet, tab.title, q.View);
    }
    constexpr const char* kConditionTabs[3][3] = {{"tsCondition", "pnlCondition", "条件/止损(盈)单"},
                                                  {"tsServerCondition", "pnlServerCon", "条件单 "},
                                                  {"tsLoseGet", "pnlLoseGet", "止损盈单"}};
    for (int i = 0; i < 3; ++i) {
        ConditionPanels[i] = new QWidget;
        ConditionPanels[i]->setObjectName(QLatin1String(kConditionTabs[i][1]));
        // The sheet is remembered as well as the panel, because TradePageNumber recognises the
        // shown tab by its sheet.
        const int index = addSheet(pcTrade, kConditionTabs[i][0], kConditionTabs[i][2], ConditionPanels[i]);
        ConditionSheets[i] = pcTrade->widget(index);
        // A hidden tab keeps its index, so showing it later moves no other tab: the condition
        // sheets stay at 5 to 7 and the parked orders at 8.
        pcTrade->setTabVisible(index, false);
    }
    {
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("pnlPreEntrust"));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        auto* buttons = new QHBoxLayout;
        buttons->setContentsMargins(4, 2, 4, 0);
        chkSelectAll = new QCheckBox(QStringLiteral("全选"), content);
        chkSelectAll->setObjectName(QStringLiteral("chkSelectAll"));
        btnDeletePreEntrust = new QPushButton(QStringLiteral("删除选中"), content);
        btnDeletePreEntrust->setObjectName(QStringLiteral("btnDeletePreEntrust"));
        btnSendPreEntrust = new QPushButton(QStringLiteral("发送选中"), content);
        btnSendPreEntrust->setObjectName(QStringLiteral("btnSendPreEntrust"));
        buttons->addWidget(chkSelectAll);
        buttons->addWidget(btnDeletePreEntrust);
        buttons->addWidget(btnSendPreEntrust);
        buttons->addStretch(1);
        column->addLayout(buttons);
        AdvGridPreEntrust = new TGridModel(QStringLiteral("AdvGridPreEntrust"), central);
        AdvGridPreEntrustView = new TGridView(AdvGridPreEntrust);
        AdvGridPreEntrustView->setObjectName(QStringLiteral("AdvGridPreEntrust"));
        column->addWidget(AdvGridPreEntrustView, 1);
        const int index = addSheet(pcTrade, "tsPreEntrust", "预埋挂单", content);
        tsPreEntrust = pcTrade->widget(index);
        pcTrade->setTabVisible(index, false);
    }
    BankPage = new TBankPage;
    tsBankReq = pcTrade->widget(addSheet(pcTrade, "tsBankReq", "F9银期转账", BankPage));
    BillPage = new TBillPage;
    tsQueryBill = pcTrade->widget(addSheet(pcTrade, "tsQueryBill", "结算单查询", BillPage));
    bottomLayout->addWidget(pcTrade, 1);
    // Set while the splitter has two children. A stretch factor stays with its widget, so after
    // the insertion at index 1 below, the trade area still has 2 though it moved to index 2.
    Split->setStretchFactor(0, 3);
    Split->setStretchFactor(1, 2);
    // A handle wide and shaded enough to be found with the mouse.
    Split->setHandleWidth(kSplitterHandle);
    Split->setStyleSheet(QStringLiteral("QSplitter#splPrice::handle { background: palette(mid); }"));
    pnlEntrustHorizontal = new QWidget;
    pnlEntrustHorizontal->setObjectName(QStringLiteral("pnlEntrustHorizontal"));
    (new QVBoxLayout(pnlEntrustHorizontal))->setContentsMargins(0, 0, 0, 0);
    Split->insertWidget(1, pnlEntrustHorizontal);
    pnlEntrustHorizontal->hide();
    LimitPriceHeight(true);
    window.setCentralWidget(central);

    pnlBatchOrder = new QWidget;
    pnlBatchOrder->setObjectName(QStringLiteral("pnlBatchOrder"));
    const int batchIndex = addSheet(pcTrade, "tsBatch", "批量下单", pnlBatchOrder);
    tsBatch = pcTrade->widget(batchIndex);
    pcTrade->setTabVisible(batchIndex, false);
    pnlCenter = new QWidget(bottom);
    pnlCenter->setObjectName(QStringLiteral("pnlCenter"));
    pnlCenter->setMinimumWidth(160);
    pnlCenter->hide();
    // Lands between the entry panel at 0 and the trade tabs, which move to 2. A hidden widget
    // takes no room in a layout, so the tabs keep the width until this panel is shown.
    bottomLayout->insertWidget(1, pnlCenter, 1);
    pnlPL = new QWidget;
    pnlPL->setObjectName(QStringLiteral("pnlPL"));
    auto* plLayout = new QVBoxLayout(pnlPL);
    plLayout->setContentsMargins(0, 0, 0, 0);
    pnlRealPL = new QWidget(pnlPL);
    pnlRealPL->setObjectName(QStringLiteral("pnlRealPL"));
    plLayout->addWidget(pnlRealPL);
    pnlPL->hide();
    // The profit bar stands over the trade pages, in one column with them.
    auto* tradeColumn = new QWidget(bottom);
    tradeColumn->setObjectName(QStringLiteral("pnlTradePages"));
    bottomLayout->replaceWidget(pcTrade, tradeColumn);
    bottomLayout->setStretchFactor(tradeColumn, 1);
    // Top to bottom: profit bar, query bar, tabs. Only the tabs have a stretch, so they take the
    // height that the two bars leave.
    auto* columnLayout = new QVBoxLayout(tradeColumn);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    columnLayout->addWidget(pnlPL);
    // The query buttons and option boxes take a row of their own: beside the tabs they would
    // squeeze the tab labels.
    pnlQueryBar = new QWidget(tradeColumn);
    pnlQueryBar->setObjectName(QStringLiteral("pnlQueryBar"));
    auto* queryBarLayout = new QHBoxLayout(pnlQueryBar);
    queryBarLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch comes first, so widgets added after it are pushed to the right edge.
    queryBarLayout->addStretch(1);
    columnLayout->addWidget(pnlQueryBar);
    columnLayout->addWidget(pcTrade, 1);

    // QMainWindow makes the status bar on the first call if there is none. Widgets stand left to
    // right in the order they are added: both link labels, site, clock, message icon.
    QStatusBar* bar = window.statusBar();
    bar->setObjectName(QStringLiteral("sbMain"));
    imgNet = new QLabel(bar);
    imgNet->setObjectName(QStringLiteral("imgNet"));
    imgInfoNet = new QLabel(bar);
    imgInfoNet->setObjectName(QStringLiteral("imgInfoNet"));
    bar->addWidget(imgNet);
    bar->addWidget(imgInfoNet);
    pnlChangeSite = statusPanel(bar, "pnlChangeSite", 100, 0);
    pnlExchTime = statusPanel(bar, "pnlExchTime", 130, 0);
    imgSysMsg = new QLabel(bar);
    imgSysMsg->setObjectName(QStringLiteral("imgSysMsg"));
    imgSysMsg->setPixmap(bar->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    bar->addWidget(imgSysMsg);

    // The flow query is kept outside TradePages, so loops over that array miss it; QueryGrids adds
    // it.
    FlowPage.DispatchNo = GridFill::Current;
    FlowPage.Grid = new TGridModel(QStringLiteral("AdvGridQueryCurrent"), central);
    FlowPage.View = new TGridView(FlowPage.Grid);
    FlowPage.View->setObjectName(QStringLiteral("AdvGridQueryCurrent"));
    tsQueryCurrent = pcTrade->widget(addSheet(pcTrade, "tsQueryCurrent", "F8流水查询", FlowPage.View));

    pnlEntrustBackInfo = new QWidget(central);
    pnlEntrustBackInfo->setObjectName(QStringLiteral("pnlEntrustBackInfo"));
    pnlEntrustBackInfo->setFixedHeight(ViewSwitches::BarHeight(true));
    auto* infoLayout = new QHBoxLayout(pnlEntrustBackInfo);
    infoLayout->setContentsMargins(4, 0, 4, 0);
    // The return and order-hint lines live in their own bar above the status line. They are
    // made there, never moved out of the status bar: removing a widget from a status bar
    // hides the one after it in this Qt (the clock went that way).
    pnlReturnMsg = new QLabel(pnlEntrustBackInfo);
    pnlReturnMsg->setObjectName(QStringLiteral("pnlReturnMsg"));
    pnlEntrustHint = new QLabel(pnlEntrustBackInfo);
    pnlEntrustHint->setObjectName(QStringLiteral("pnlEntrustHint"));
    for (QLabel* line : {pnlReturnMsg, pnlEntrustHint}) {
        line->setMinimumWidth(200);
        infoLayout->addWidget(line, 1);
    }
    layout->addWidget(pnlEntrustBackInfo);

    // Index 0 is the first row of kTradeTabs, the order page; hidden tabs count in the index but
    // come later.
    QWidget* orderSheet = pcTrade->widget(0);
    splEntrust = new QSplitter(Qt::Vertical, orderSheet);
    splEntrust->setObjectName(QStringLiteral("splEntrust"));
    splEntrust->setChildrenCollapsible(false);
    splEntrust->setHandleWidth(kSplitterHandle);
    splEntrust->setStyleSheet(QStringLiteral("QSplitter#splEntrust::handle { background: palette(mid); }"));
    // The splitter must take the view's place before the view moves into it: once reparented, the
    // view would be gone from the layout and there would be nothing to replace. replaceWidget
    // hands the old layout item to the caller, hence the delete; it frees the item, not the view.
    delete orderSheet->layout()->replaceWidget(TradePages[0].View, splEntrust);
    splEntrust->addWidget(TradePages[0].View);
    pnlHold = new QWidget;
    pnlHold->setObjectName(QStringLiteral("pnlHold"));
    auto* holdLayout = new QVBoxLayout(pnlHold);
    holdLayout->setContentsMargins(0, 0, 0, 0);
    HoldPanel.DispatchNo = GridFill::HoldOrderBook;
    HoldPanel.Grid = new TGridModel(QStringLiteral("AdvGridQueryHoldF"), central);
    HoldPanel.View = new TGridView(HoldPanel.Grid);
    HoldPanel.View->setObjectName(QStringLiteral("AdvGridQueryHoldF"));
    holdLayout->addWidget(HoldPanel.View);
    splEntrust->addWidget(pnlHold);
    pnlHold->hide();
}

// True keeps the price tabs at kMinPriceHeight or more and stops both ends of the splitter from
// being dragged shut; false lifts both limits. The trade area is addressed as the last child, so a
// widget added after it would take its place here.
void TMainFrame::LimitPriceHeight(bool limited) {
    pcPrice->setMinimumHeight(limited ? kMinPriceHeight : 0);
    Split->setCollapsible(Split->indexOf(pcPrice), !limited);
    Split->setCollapsible(Split->count() - 1, !limited); // the trade pages, last in the splitter
}

// Compares the shown sheet with the remembered pointers, because a tab's position need not be its
// page number: the bank sheet, put at index 9 by the constructor, answers kBankPage wherever it
// stands.
int TMainFrame::TradePageNumber() const {
    QWidget* shown = pcTrade->currentWidget();
    constexpr int kConditionNumbers[3] = {kConditionPage, kServerConditionPage, kLoseGetPage};
    for (int i = 0; i < 3; ++i)
        if (shown == ConditionSheets[i])
            return kConditionNumbers[i];
    if (shown && shown == tsBankReq)
        return kBankPage;
    if (shown && shown == tsQueryBill)
        return kBillPage;
    if (shown == tsBatch)
        return kBatchPage;
    if (shown && shown == tsPreEntrust)
        return kParkedPage;
    if (shown && shown == tsQueryCurrent)
        return kFlowPage;
    // Left for the first tabs, 0 to 4, whose index is also their place in TradePages. Without a
    // current tab Qt gives -1.
    return pcTrade->currentIndex();
}

// Returns copies of the entries, which still point to the same grids and views: 0 to 4 are the
// trade pages, 5 the flow query, 6 the holdings under the order grid.
std::array<TQueryPage, TMainFrame::kTradePages + 2> TMainFrame::QueryGrids() const {
    std::array<TQueryPage, kTradePages + 2> grids{};
    for (int page = 0; page < kTradePages; ++page)
        grids[std::size_t(page)] = TradePages[std::size_t(page)];
    grids[kTradePages] = FlowPage;
    grids[kTradePages + 1] = HoldPanel;
    return grids;
}
