#include "ufrmQueryHisdata.h"

#include "DialogGrid.h"
#include "DialogWidgets.h"
#include "IHistoryHost.h"
#include "SaveFileQuestion.h"

#include "comm/IQueryGridSink.h"
#include "comm/uAnswerFields.h"
#include "foundation/BizPacket.h"
#include "foundation/uBusinessToolKit.h"
#include "foundation/uSDK.h"
#include "foundation/uTranslation.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("操作提示");
using Row = QMap<QString, QString>;
using namespace AnswerFields;

QString money(TBizUnpacker& u, const char* name) {
    return TToolKit::FormatMoney(number(u, name).value_or(0));
}

QString whole(TBizUnpacker& u, const char* name) {
    return QString::number(qint64(number(u, name).value_or(0)));
}

// "HHMMSS" as "HH:MM:SS"; other texts as they stand.
QString time6(const QString& t) {
    const QString digits = t.trimmed().rightJustified(6, u'0');
    if (t.trimmed().isEmpty() || digits.size() != 6)
        return t.trimmed();
    return digits.left(2) + u':' + digits.mid(2, 2) + u':' + digits.right(2);
}

Row orderRow(TBizUnpacker& u) {
    return {
        {QStringLiteral("EntrustDate"), text(u, "init_date")},
        {QStringLiteral("EntrustTime"), text(u, "entrust_time")},
        {QStringLiteral("EntrustNo"), text(u, "entrust_no")},
        {QStringLiteral("ContractCode"), text(u, "contract_code")},
        {QStringLiteral("EntrustBS"), TBusinessToolKit::GetBSName(text(u, "entrust_bs")).trimmed()},
        {QStringLiteral("EntrustKP"), TBusinessToolKit::GetKPName(text(u, "futures_direction")).trimmed()},
        {QStringLiteral("EntrustPrice"), text(u, "futu_entrust_price")},
        {QStringLiteral("EntrustAmount"), whole(u, "entrust_amount")},
        {QStringLiteral("RealAmount"), whole(u, "business_amount")},
        {QStringLiteral("Status"), TranslateText(text(u, "status_name"), kTransDict)},
        {QStringLiteral("FrozenFare"), money(u, "hold_balance")},
        {QStringLiteral("Hedge"), TBusinessToolKit::GetHedgeName(text(u, "hedge_type"))},
        {QStringLiteral("ConfirnSerial"), text(u, "confirm_no")},
        {QStringLiteral("ErrorMsg"), TranslateText(text(u, "error_message"), kTransMsg)},
        {QStringLiteral("ArbitCode"), text(u, "arbitrage_code")},
        {QStringLiteral("FutuAccount"), text(u, "futures_account")},
    };
}

Row dealRow(TBizUnpacker& u) {
    return {
        {QStringLiteral("RealNo"), text(u, "futu_business_no")},
        {QStringLiteral("RealDate"), text(u, "init_date")},
        {QStringLiteral("RealTime"), time6(text(u, "business_time"))},
        {QStringLiteral("EntrustNo"), text(u, "entrust_no")},
        {QStringLiteral("ContractCode"), text(u, "contract_code")},
        {QStringLiteral("EntrustBS"), TBusinessToolKit::GetBSName(text(u, "entrust_bs")).trimmed()},
        {QStringLiteral("EntrustKP"), TBusinessToolKit::GetKPName(text(u, "futures_direction")).trimmed()},
        {QStringLiteral("RealPrice"), text(u, "open_drop_price")},
        {QStringLiteral("RealAmount"), whole(u, "business_amount")},
        {QStringLiteral("FareFee"), money(u, "frozen_fare")},
        {QStringLiteral("FutuAccount"), text(u, "futures_account")},
    };
}

Row transferRow(TBizUnpacker& u) {
    return {
        {QStringLiteral("SerialNo"), text(u, "entrust_no")},
        {QStringLiteral("TransDate"), text(u, "init_date")},
        {QStringLiteral("TransName"), TranslateText(text(u, "trans_name"), kTransDict)},
        {QStringLiteral("Status"), TranslateText(text(u, "entrust_name"), kTransDict)},
        {QStringLiteral("OccruBala"), money(u, "occur_balance")},
        {QStringLiteral("BankName"), text(u, "bank_name")},
        {QStringLiteral("Remark"), text(u, "cancel_info")},
        {QStringLiteral("MoneyName"), text(u, "money_name")},
        {QStringLiteral("TransTime"), text(u, "entrust_time")},
    };
}

QList<TDialogGridColumn> columnsOf(THistoryKind kind) {
    auto c = [](const char* name, const char* header) {
        return TDialogGridColumn{QString::fromLatin1(name), QString::fromUtf8(header)};
    };
    switch (kind) {
    case THistoryKind::Orders:
        return {c("EntrustDate", "委托日期"), c("EntrustTime", "委托时间"), c("EntrustNo", "委托号"),
                c("ContractCode", "合约代码"), c("EntrustBS", "买卖"),         c("EntrustKP", "开平"),
                c("EntrustPrice", "委托价格"), c("EntrustAmount", "委托数量"),  c("RealAmount", "成交数量"),
                c("Status", "委托状态"),       c("FrozenFare", "冻结保证金"),   c("Hedge", "投机套保"),
                c("ConfirnSerial", "确认号"),  c("ErrorMsg", "错误信息"),       c("ArbitCode", "组合合约"),
                c("FutuAccount", "交易编码")};
    case THistoryKind::Deals:
        return {c("RealNo", "成交编号"),      c("RealDate", "成交日期"),  c("RealTime", "成交时间"),
                c("EntrustNo", "委托号"),     c("ContractCode", "合约代码"), c("EntrustBS", "买卖"),
                c("EntrustKP", "开平"),       c("RealPrice", "成交价格"), c("RealAmount", "成交数量"),
                c("FareFee", "手续费"),       c("FutuAccount", "交易编码")};
    case THistoryKind::Transfers:
        return {c("SerialNo", "流水号"),   c("TransDate", "转帐日期"), c("TransName", "转帐类型"),
                c("Status", "状态"),       c("OccruBala", "转帐金额"), c("BankName", "银行名称"),
                c("Remark", "备注"),       c("MoneyName", "币种"),     c("TransTime", "转帐时间")};
    }
    return {};
}

const char* const kGridNames[] = {"AdvGridQueryHisEntrust", "AdvGridQueryHisBusin", "AdvGridQueryHisBank"};
const char* const kExportNames[] = {"历史委托查询", "历史成交查询", "历史转账查询"};
const char* const kTabNames[] = {"tsHisEntrust", "tsHisBusin", "tsHisBank"};
const char* const kTabTexts[] = {"历史委托", "历史成交", "历史转帐"};
const char* const kDateNames[3][2] = {{"dtpQryEntrustStart", "dtpQryEntrustEnd"},
                                      {"dtpQryBusinStart", "dtpQryBusinEnd"},
                                      {"dtpQryBankStart", "dtpQryBankEnd"}};
const char* const kQueryNames[] = {"btnQryEntrust", "btnQryBusin", "btnQryBank"};
const char* const kStartLabels[] = {"lblStart0", "lblStart1", "lblStart2"};
const char* const kEndLabels[] = {"lblEnd0", "lblEnd1", "lblEnd2"};

} // namespace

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
        auto* sheet = new QWidget;
        sheet->setObjectName(QString::fromLatin1(kTabNames[k]));
        p.start = NewNamedDate(kDateNames[k][0], sheet);
        p.end = NewNamedDate(kDateNames[k][1], sheet);
        p.query = NewNamedButton(kQueryNames[k], "查询", sheet);
        p.model = new TDialogGridModel(columnsOf(THistoryKind(k)), this);
        p.grid = NewDialogGridView(p.model, QString::fromLatin1(kGridNames[k]), sheet);
        p.grid->setSortingEnabled(false);
        p.grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        p.grid->setContextMenuPolicy(Qt::CustomContextMenu);
        p.grid->installEventFilter(this);
        QLabel* startLabel = NewNamedLabel(kStartLabels[k], "起始日期", sheet);
        QLabel* endLabel = NewNamedLabel(kEndLabels[k], "结束日期", sheet);
        auto* row = new QHBoxLayout;
        row->addWidget(startLabel);
        row->addWidget(p.start);
        row->addWidget(endLabel);
        row->addWidget(p.end);
        row->addWidget(p.query);
        row->addStretch();
        auto* inSheet = new QVBoxLayout(sheet);
        inSheet->addLayout(row);
        inSheet->addWidget(p.grid, 1);
        pgcHisData_->addTab(sheet, QString::fromUtf8(kTabTexts[k]));

        const auto kind = THistoryKind(k);
        connect(p.query, &QPushButton::clicked, this, [this, kind] { Query(kind); });
        connect(p.grid, &QWidget::customContextMenuRequested, this, [this, k](const QPoint& at) {
            QAction* chosen = pmQueryHis_->exec(pages_[k].grid->viewport()->mapToGlobal(at));
            if (chosen)
                Export(THistoryKind(k));
        });
    }
    lbl5_ = NewNamedLabel("lbl5", "每次取50条，超过可使用[Page Down]翻页", this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgcHisData_, 1);
    layout->addWidget(lbl5_);
    resize(900, 520);
    connect(pgcHisData_, &QTabWidget::currentChanged, this,
            [this](int index) { lbl5_->setVisible(index != int(THistoryKind::Transfers)); });
    SetShowFareFee(false);
}

TfrmQueryHisdata::~TfrmQueryHisdata() = default;

void TfrmQueryHisdata::SetShowFareFee(bool show) {
    const Page& p = pages_[int(THistoryKind::Deals)];
    p.grid->setColumnHidden(p.model->ColumnOf(QStringLiteral("FareFee")), !show);
    p.model->SetHeader(QStringLiteral("FareFee"), show ? QStringLiteral("手续费") : QString());
}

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

bool TfrmQueryHisdata::validate(THistoryKind kind) {
    Page& p = pages_[int(kind)];
    const QString message = ValidateHistoryDates(kind, p.start->date(), p.end->date(), tradingDate_);
    if (!message.isEmpty()) {
        PromptService::instance().error(message, kCaption);
        return false;
    }
    p.tag = kFirstPageTag;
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
    rate_.Accept();
    HideSortIndicator(pages_[int(kind)].grid);
    if (!validate(kind))
        return;
    pages_[int(kind)].next.clear();
    send(kind, QString::fromLatin1(kFirstPosition));
}

bool TfrmQueryHisdata::QueryNextPage(THistoryKind kind) {
    if (kind == THistoryKind::Transfers)
        return false;
    Page& p = pages_[int(kind)];
    const int row = SelectedGridRow(p.grid);
    if (p.next.isEmpty() || row != p.model->rowCount() - 1 || !host_.QueryRateAllowed() ||
        !host_.IsTradeLinkUp())
        return false;
    if (!validate(kind))
        return false;
    const QString position = p.next;
    p.next.clear();
    p.tag = kNextPageTag;
    send(kind, position);
    return true;
}

void TfrmQueryHisdata::FillGrid(int dispatchNo, TBizUnpacker& rows, const QString& cursor) {
    THistoryKind kind;
    Row (*read)(TBizUnpacker&) = nullptr;
    switch (dispatchNo) {
    case GridFill::HisEntrust:
        kind = THistoryKind::Orders;
        read = &orderRow;
        break;
    case GridFill::HisBusiness:
        kind = THistoryKind::Deals;
        read = &dealRow;
        break;
    case GridFill::HisTransfer:
        kind = THistoryKind::Transfers;
        read = &transferRow;
        break;
    default:
        return;
    }
    Page& p = pages_[int(kind)];
    QList<Row> out;
    for (rows.First(); !rows.Eof(); rows.Next())
        out << read(rows);
    const int selected = SelectedGridRow(p.grid);
    const bool append = kind != THistoryKind::Transfers && p.tag == kNextPageTag;
    if (!append)
        p.model->Clear();
    const int from = p.model->rowCount();
    p.model->AppendRows(out);
    paintSides(kind, from);
    // A whole page may have more behind it; the cursor moved on or the chain stops here.
    p.next = (kind != THistoryKind::Transfers && out.size() >= kPageRows) ? cursor : QString();
    p.tag = kFirstPageTag;
    if (append && selected >= 0)
        p.grid->selectRow(selected);
}

void TfrmQueryHisdata::paintSides(THistoryKind kind, int fromRow) {
    if (kind == THistoryKind::Transfers)
        return;
    const Page& p = pages_[int(kind)];
    const QString buy = TranslateText(QStringLiteral("买"), kTransDict);
    const QString sell = TranslateText(QStringLiteral("卖"), kTransDict);
    for (int r = fromRow; r < p.model->rowCount(); ++r) {
        const QString side = p.model->Cell(r, QStringLiteral("EntrustBS"));
        p.model->SetCellColor(r, QStringLiteral("EntrustBS"),
                              side.contains(buy)    ? QColor(128, 0, 0)
                              : side.contains(sell) ? QColor(0, 128, 0)
                                                    : QColor(Qt::black));
        if (kind == THistoryKind::Orders)
            p.model->SetCellColor(r, QStringLiteral("Status"),
                                  host_.StatusColor(p.model->Cell(r, QStringLiteral("Status"))));
    }
}

int TfrmQueryHisdata::Export(THistoryKind kind) {
    const Page& p = pages_[int(kind)];
    const QString name = TranslateText(QString::fromUtf8(kExportNames[int(kind)]), kTransDict) + QStringLiteral(".csv");
    const QString path = AskSaveFileName(this, name, QStringLiteral("*.csv"));
    if (path.isEmpty())
        return 0;
    if (!SaveLinesGbk(path, p.model->CsvLines())) {
        PromptService::instance().error(QStringLiteral("数据导出失败！"), QStringLiteral("系统提示"));
        return 0;
    }
    PromptService::instance().information(QStringLiteral("数据导出成功！"), QStringLiteral("系统提示"));
    return 1;
}

QString TfrmQueryHisdata::NextPosition(THistoryKind kind) const {
    return pages_[int(kind)].next;
}

int TfrmQueryHisdata::GridTag(THistoryKind kind) const {
    return pages_[int(kind)].tag;
}

TDialogGridModel* TfrmQueryHisdata::Model(THistoryKind kind) const {
    return pages_[int(kind)].model;
}

bool TfrmQueryHisdata::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_PageDown) {
            for (int k = 0; k < 2; ++k)
                if (watched == pages_[k].grid && QueryNextPage(THistoryKind(k)))
                    return true;
        }
    }
    return TfrmBaseForm::eventFilter(watched, event);
}
