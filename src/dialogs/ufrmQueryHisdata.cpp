/*
 * Three tab pages, one per history kind, each turn a date range into a request to the host. Query
 * starts a list from kFirstPosition, and QueryNextPage goes on from the position kept in the
 * grid's Hint. Neither waits for rows: they only set Tag and Hint before sending, and whoever
 * fills the grid reads Tag and stores the next Hint. Page number, THistoryKind value and index
 * into pages_ are the same number throughout, which ties the name tables, the loops and the casts
 * together.
 */
#include "ufrmQueryHisdata.h"

#include "DialogGrid.h"
#include "DialogWidgets.h"
#include "uDialogSupport.h"
#include "IHistoryHost.h"

#include "foundation/uTranslation.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "platform/grid/TGridModel.h"
#include "platform/grid/TGridView.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("操作提示");

// The columns by name and Tag as the query-grid logic fills them.
QList<TDialogGridColumn> columnsOf(THistoryKind kind) {
    // Names are plain ASCII, so Latin-1 is enough; the headers are Chinese literals and have to be
    // read as UTF-8.
    auto c = [](const char* name, const char* header, int tag) {
        return TDialogGridColumn{QString::fromLatin1(name), QString::fromUtf8(header), tag};
    };
    // Tags number the columns from 0 within each kind, so the same tag means different columns: 10
    // is the order status here but the trading code among the deals. cellColors therefore looks at
    // the kind as well as the tag.
    switch (kind) {
    case THistoryKind::Orders:
        return {c("EntrustDate", "委托日期", 0),     c("EntrustTime", "委托时间", 1),
                c("EntrustNo", "委托号", 2),         c("ContractCode", "合约代码", 3),
                c("EntrustBS", "买卖", 4),           c("EntrustKP", "开平", 5),
                c("EntrustPrice", "委托价格", 6),    c("EntrustAmount", "委托数量", 7),
                c("RealAmount", "成交数量", 8),      c("AvgPrice", "成交均价", 9),
                c("Status", "委托状态", 10),         c("FrozenFare", "冻结保证金", 11),
                c("Hedge", "投机套保", 12),          c("ConfirnSerial", "确认号", 13),
                c("ForceCloseReason", "强平原因", 14), c("ErrorMsg", "错误信息", 15),
                c("EntrustProperty", "委托属性", 16), c("WeaveType", "委托方式", 17),
                c("ArbitCode", "组合合约", 18),      c("FutuAccount", "交易编码", 19)};
    case THistoryKind::Deals:
        return {c("RealNo", "成交编号", 0),  c("RealDate", "成交日期", 1),     c("RealTime", "成交时间", 2),
                c("EntrustNo", "委托号", 3), c("ContractCode", "合约代码", 4), c("EntrustBS", "买卖", 5),
                c("EntrustKP", "开平", 6),   c("RealPrice", "成交价格", 7),    c("RealAmount", "成交数量", 8),
                c("FareFee", "手续费", 9),   c("FutuAccount", "交易编码", 10)};
    case THistoryKind::Transfers:
        return {c("SerialNo", "流水号", 0), c("TransDate", "转帐日期", 1), c("TransName", "转帐类型", 2),
                c("Status", "状态", 3),     c("OccruBala", "转帐金额", 4), c("BankName", "银行名称", 5),
                c("Remark", "备注", 6),     c("MoneyName", "币种", 7),     c("TransTime", "转帐时间", 8)};
    }
    return {};
}

// This table and the ones below are indexed by int(THistoryKind). A new kind needs an entry in
// each of them, in enum order, and a larger pages_.
const char* const kGridNames[] = {"AdvGridQueryHisEntrust", "AdvGridQueryHisBusin", "AdvGridQueryHisBank"};
const char* const kTabNames[] = {"tsHisEntrust", "tsHisBusin", "tsHisBank"};
const char* const kTabTexts[] = {"历史委托", "历史成交", "历史转帐"};
const char* const kDateNames[3][2] = {{"dtpQryEntrustStart", "dtpQryEntrustEnd"},
                                      {"dtpQryBusinStart", "dtpQryBusinEnd"},
                                      {"dtpQryBankStart", "dtpQryBankEnd"}};
const char* const kQueryNames[] = {"btnQryEntrust", "btnQryBusin", "btnQryBank"};
const char* const kStartLabels[] = {"lblStart0", "lblStart1", "lblStart2"};
const char* const kEndLabels[] = {"lblEnd0", "lblEnd1", "lblEnd2"};
// The Tag of the side column: orders 4, deals 5.
constexpr int kSideTag[] = {4, 5, -1};
constexpr int kStatusTag = 10;

} // namespace

// The pages are built in one loop, so that they differ only by the tables above and by columnsOf.
// The grids belong to the dialog rather than to their sheet, while each sheet passes to the tab
// widget in addTab.
TfrmQueryHisdata::TfrmQueryHisdata(IHistoryHost& host, QueryRateLimit::Clock clock, QWidget* parent)
    : TfrmBaseForm(parent), host_(host), rate_(1000, std::move(clock)) {
    setObjectName(QStringLiteral("frmQueryHisdata"));
    setWindowTitle(QStringLiteral("历史查询"));
    pgcHisData_ = new QTabWidget(this);
    pgcHisData_->setObjectName(QStringLiteral("pgcHisData"));
    pmQueryHis_ = new QMenu(this);
    pmQueryHis_->setObjectName(QStringLiteral("pmQueryHis"));
    QAction* exportAction = pmQueryHis_->addAction(QStringLiteral("数据导出"));
    exportAction->setObjectName(QStringLiteral("mniExport"));
    for (int k = 0; k < 3; ++k) {
        Page& p = pages_[k];
        const auto kind = THistoryKind(k);
        auto* sheet = new QWidget;
        sheet->setObjectName(QString::fromLatin1(kTabNames[k]));
        p.start = NewNamedDate(kDateNames[k][0], sheet);
        p.end = NewNamedDate(kDateNames[k][1], sheet);
        p.query = NamedButton(QString::fromLatin1(kQueryNames[k]), QStringLiteral("查询"), sheet);
        p.grid = NewDialogGrid(QString::fromLatin1(kGridNames[k]), columnsOf(kind), this);
        // kind is captured by value because the handler runs long after the loop has ended.
        p.grid->OnGetCellColor = [this, kind](TGridModel& grid, int row, int pos, TCellColors& colors) {
            cellColors(kind, grid, row, pos, colors);
        };
        p.view = NewDialogGridView(p.grid, sheet);
        p.view->setContextMenuPolicy(Qt::CustomContextMenu);
        // The filter sees Down and Page Down before the view handles them, which lets eventFilter
        // ask for a page instead of moving the selection.
        p.view->installEventFilter(this);
        QLabel* startLabel = NamedLabel(QString::fromLatin1(kStartLabels[k]), QStringLiteral("起始日期"), sheet);
        QLabel* endLabel = NamedLabel(QString::fromLatin1(kEndLabels[k]), QStringLiteral("结束日期"), sheet);
        auto* row = new QHBoxLayout;
        row->addWidget(startLabel);
        row->addWidget(p.start);
        row->addWidget(endLabel);
        row->addWidget(p.end);
        row->addWidget(p.query);
        row->addStretch();
        auto* inSheet = new QVBoxLayout(sheet);
        inSheet->addLayout(row);
        inSheet->addWidget(p.view, 1);
        pgcHisData_->addTab(sheet, QString::fromUtf8(kTabTexts[k]));

        connect(p.query, &QPushButton::clicked, this, [this, kind] { Query(kind); });
        // The requested point is in viewport coordinates for a scroll area, hence the mapping
        // through viewport(). exec returns null when the menu is dismissed, and as the menu has a
        // single action, any other result means export.
        connect(p.view, &QWidget::customContextMenuRequested, this, [this, k](const QPoint& at) {
            if (pmQueryHis_->exec(pages_[k].view->viewport()->mapToGlobal(at)))
                Export(THistoryKind(k));
        });
    }
    lbl5_ = NamedLabel(QStringLiteral("lbl5"), QStringLiteral("每次取50条，超过可使用[Page Down]翻页"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgcHisData_, 1);
    layout->addWidget(lbl5_);
    resize(900, 520);
    // The hint speaks of Page Down, which QueryNextPage refuses for transfers, so it is hidden on
    // that page.
    connect(pgcHisData_, &QTabWidget::currentChanged, this,
            [this](int index) { lbl5_->setVisible(index != int(THistoryKind::Transfers)); });
    SetShowFareFee(false);
}

TfrmQueryHisdata::~TfrmQueryHisdata() = default;

TGridModel& TfrmQueryHisdata::Grid(THistoryKind kind) const {
    return *pages_[int(kind)].grid;
}

// Hides the column by an empty header and zero width instead of removing it, so that column
// positions and tags stay as the filling logic expects them. The column is looked up by name, and
// FareFee has to remain in the deals list of columnsOf for that.
void TfrmQueryHisdata::SetShowFareFee(bool show) {
    TGridModel& grid = *pages_[int(THistoryKind::Deals)].grid;
    const int pos = grid.ColumnByName(QStringLiteral("FareFee"));
    grid.Column(pos).Header = show ? QStringLiteral("手续费") : QString();
    grid.SetColWidth(pos, show ? 80 : 0);
    grid.NotifyLayoutChanged();
}

// Every showing starts afresh: rate limit reset, first tab, both dates of each page on the
// calendar day before the trading date. With the trading date on the first of a month this gives
// the last day of the month before. An unset date of 0 doesn't parse as yyyyMMdd, and today takes
// its place.
void TfrmQueryHisdata::showEvent(QShowEvent* event) {
    TranslateForm(this, QStringLiteral("SQuillmark"));
    rate_.Reset();
    const QDate trading = QDate::fromString(QString::number(tradingDate_), QStringLiteral("yyyyMMdd"));
    const QDate dayBefore = (trading.isValid() ? trading : QDate::currentDate()).addDays(-1);
    for (Page& p : pages_) {
        p.start->setDate(dayBefore);
        p.end->setDate(dayBefore);
    }
    pgcHisData_->setCurrentIndex(0);
    lbl5_->setVisible(true);
    TfrmBaseForm::showEvent(event);
}

// Besides checking the dates, success sets the grid back to kFirstPageTag. A caller that wants the
// answer appended must set kNextPageTag after this call, not before.
bool TfrmQueryHisdata::validate(THistoryKind kind) {
    Page& p = pages_[int(kind)];
    const QString message = ValidateHistoryDates(kind, p.start->date(), p.end->date(), tradingDate_);
    if (!message.isEmpty()) {
        PromptService::instance().error(message, kCaption);
        return false;
    }
    p.grid->Tag = kFirstPageTag;
    return true;
}

void TfrmQueryHisdata::send(THistoryKind kind, const QString& position) {
    const Page& p = pages_[int(kind)];
    const int start = DateNumber(p.start->date());
    const int end = DateNumber(p.end->date());
    switch (kind) {
    case THistoryKind::Orders:
        host_.QueryHisEntrust(start, end, position);
        break;
    case THistoryKind::Deals:
        host_.QueryHisBusiness(start, end, position);
        break;
    case THistoryKind::Transfers:
        host_.QueryHisTransfer(start, end, position);
        break;
    }
}

// The checks run from the link to the rate to the dates, and the first that fails shows its
// message and sends nothing.
void TfrmQueryHisdata::Query(THistoryKind kind) {
    PromptService& prompts = PromptService::instance();
    if (!host_.IsTradeLinkUp()) {
        prompts.warning(QStringLiteral("交易服务器断开连接，请稍候重试！"), kCaption);
        return;
    }
    if (!rate_.Allowed()) {
        prompts.warning(QStringLiteral("请不要在短时间内频繁执行查历史操作，请稍候重试！"), kCaption);
        return;
    }
    // The attempt is counted before the dates are checked, so a query refused for its dates also
    // uses up the allowance.
    rate_.Accept();
    TGridModel& grid = *pages_[int(kind)].grid;
    HideSortIndicator(grid);
    if (!validate(kind))
        return;
    // The old position belongs to the earlier list; clearing it keeps Page Down from continuing
    // that list while the new answer is awaited.
    grid.Hint.clear();
    send(kind, QString::fromLatin1(kFirstPosition));
}

// Returns true only when a request was sent. Row 0 is the header, so with 50 orders loaded
// RowCount is 51 and the selected row must be 50. A missing Hint, another row, the host's rate
// limit or a broken link end it quietly, since the key is then ordinary navigation; only bad dates
// bring up a message.
bool TfrmQueryHisdata::QueryNextPage(THistoryKind kind) {
    if (kind == THistoryKind::Transfers)
        return false;
    TGridModel& grid = *pages_[int(kind)].grid;
    const int row = SelectedDataRow(grid);
    if (grid.Hint.isEmpty() || row == 0 || row != grid.RowCount() - 1 || !host_.QueryRateAllowed() ||
        !host_.IsTradeLinkUp())
        return false;
    if (!validate(kind))
        return false;
    // The position is copied before Hint is cleared. The empty Hint then blocks a second Page Down
    // until an answer stores a new one, so the same page isn't asked for twice.
    const QString position = grid.Hint;
    grid.Hint.clear();
    grid.Tag = kNextPageTag;
    send(kind, position);
    return true;
}

// Columns are recognised by Tag, not by pos. For transfers kSideTag is -1, which none of their
// tags 0 to 8 equals, so those rows get the striping alone.
void TfrmQueryHisdata::cellColors(THistoryKind kind, TGridModel& grid, int row, int pos, TCellColors& colors) {
    if (row == 0)
        return;
    if (row % 2 == 0)
        colors.Brush = QColor(0xF5, 0xF5, 0xF5);
    const int tag = grid.Column(pos).Tag;
    if (tag == kSideTag[int(kind)]) {
        // The words are translated before the search, so cells must hold the side in the language
        // of the dictionary in use. contains also accepts a longer text around the word.
        const QString side = grid.Cell(pos, row);
        if (side.contains(TranslateText(QStringLiteral("买"), kTransDict)))
            colors.FontColor = QColor(128, 0, 0);
        else if (side.contains(TranslateText(QStringLiteral("卖"), kTransDict)))
            colors.FontColor = QColor(0, 128, 0);
        else
            colors.FontColor = Qt::black;
    } else if (kind == THistoryKind::Orders && tag == kStatusTag) {
        colors.FontColor = host_.StatusColor(grid.Cell(pos, row));
    }
}

// The host's result is below 0 for a failure, 0 for nothing to report and above 0 for success. A
// host result of -1 shows the error and returns 0, while 0 returns 0 without a message.
int TfrmQueryHisdata::Export(THistoryKind kind) {
    const int result = host_.ExportGrid(*pages_[int(kind)].grid);
    if (result < 0)
        PromptService::instance().error(QStringLiteral("数据导出失败！"), QStringLiteral("系统提示"));
    else if (result > 0)
        PromptService::instance().information(QStringLiteral("数据导出成功！"), QStringLiteral("系统提示"));
    return result > 0 ? 1 : 0;
}

bool TfrmQueryHisdata::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_PageDown) {
            // The bound of 2 covers orders and deals only. Returning true swallows the key once a
            // request is out; otherwise the view gets it and moves the selection as usual.
            for (int k = 0; k < 2; ++k)
                if (watched == pages_[k].view && QueryNextPage(THistoryKind(k)))
                    return true;
        }
    }
    return TfrmBaseForm::eventFilter(watched, event);
}
