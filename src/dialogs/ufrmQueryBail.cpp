/*
 * Shows the host's contract lines in a grid, narrowed by exchange and by the value of one chosen
 * field. FillBailGrid is the one way rows get into the grid: it runs on showing, on the query
 * button and on Enter in the value box. Refresh merely asks the host for new data and leaves the
 * old rows standing until FillBailGrid is called again. Columns and cells are matched by position,
 * written as text keys.
 */
#include "ufrmQueryBail.h"

#include "BailFilter.h"
#include "DialogGrid.h"
#include "DialogWidgets.h"
#include "uDialogSupport.h"
#include "IBillHost.h"

#include "platform/grid/TGridModel.h"
#include "platform/grid/TGridView.h"

#include "foundation/uTranslation.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("操作提示");
} // namespace

// Keeps a reference to the host, which therefore has to outlive the dialog. The clock goes to the
// rate limit, so another time source can be put in.
TfrmQueryBail::TfrmQueryBail(IBillHost& host, QueryRateLimit::Clock clock, QWidget* parent)
    : QDialog(parent), host_(host), refreshLimit_(kRefreshIntervalMs, std::move(clock)) {
    setObjectName(QStringLiteral("frmQueryBail"));
    setWindowTitle(QStringLiteral("查询合约保证金"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    QList<TDialogGridColumn> columns;
    const char* const headers[] = {"交易所", "合约代码", "合约名称", "每手吨数",
                                   "最小价差", "最小下单手数", "最大下单手数", "保证金比例"};
    // Column i gets the key "i", the same key under which FillBailGrid files cell i. A header
    // moved here without its cell would title the wrong data.
    for (int i = 0; i < 8; ++i)
        columns.append({QString::number(i), QString::fromUtf8(headers[i]), i});
    grid_ = NewDialogGrid(QStringLiteral("AdvGrid_CodeBail"), columns, this);
    gridView_ = NewDialogGridView(grid_, this);
    gridView_->horizontalHeader()->setStretchLastSection(true);
    cbbExchType_ = new QComboBox(this);
    cbbExchType_->setObjectName(QStringLiteral("cbbExchType"));
    // The entry for all exchanges has to stay first: FillBailGrid takes its text from index 0 and
    // Refresh selects index 0.
    cbbExchType_->addItems({QStringLiteral("全部"), QStringLiteral("郑州"), QStringLiteral("大连"),
                            QStringLiteral("上海"), QStringLiteral("中金")});
    cbbCondition_ = new QComboBox(this);
    cbbCondition_->setObjectName(QStringLiteral("cbbCondition"));
    // Starts at header 1, as the exchange has its own box. Index 0 here is thus the contract code
    // (header 1) and index 6 the bail ratio (header 7); FillBailGrid passes this index on as the
    // filter field.
    for (int i = 1; i < 8; ++i)
        cbbCondition_->addItem(QString::fromUtf8(headers[i]));
    edtQueryValue_ = new QLineEdit(this);
    edtQueryValue_->setObjectName(QStringLiteral("edtQueryValue"));
    edtQueryValue_->setMaxLength(16);
    edtQueryValue_->installEventFilter(this);
    btnQuery_ = NamedButton(QStringLiteral("btnQuery"), QStringLiteral("查询"), this);
    btnRefresh_ = NamedButton(QStringLiteral("btnRefresh"), QStringLiteral("刷新"), this);
    btnOk_ = NamedButton(QStringLiteral("btnOk"), QStringLiteral("确定"), this);
    QLabel* lblExch = NamedLabel(QStringLiteral("lblExchType"), QStringLiteral("交易所"), this);
    QLabel* lblCond = NamedLabel(QStringLiteral("lblCondition"), QStringLiteral("查询条件"), this);

    auto* top = new QHBoxLayout;
    top->addWidget(lblExch);
    top->addWidget(cbbExchType_);
    top->addWidget(lblCond);
    top->addWidget(cbbCondition_);
    top->addWidget(edtQueryValue_);
    top->addWidget(btnQuery_);
    top->addWidget(btnRefresh_);
    top->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnOk_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(gridView_, 1);
    layout->addLayout(bottom);
    resize(820, 480);

    connect(btnQuery_, &QPushButton::clicked, this, &TfrmQueryBail::FillBailGrid);
    connect(btnRefresh_, &QPushButton::clicked, this, &TfrmQueryBail::Refresh);
    connect(btnOk_, &QPushButton::clicked, this, &QDialog::accept);
}

// Translates before filling, so the filter reads the texts of the boxes as the user sees them.
void TfrmQueryBail::showEvent(QShowEvent* event) {
    TranslateForm(this, QStringLiteral("SQuillmark"));
    QDialog::showEvent(event);
    FillBailGrid();
}

void TfrmQueryBail::FillBailGrid() {
    btnQuery_->setEnabled(false);
    TBailFilter filter;
    filter.Exchange = cbbExchType_->currentText();
    // Read from the box rather than written as a constant, so Exchange equals AllText when the
    // first entry is chosen, whatever language the entries are in.
    filter.AllText = cbbExchType_->itemText(0);
    filter.Field = cbbCondition_->currentIndex();
    filter.Value = edtQueryValue_->text();
    filter.English = LType() == kEnglishLType;
    QList<QMap<QString, QString>> rows;
    for (const QStringList& cells : FilterBailLines(host_.ContractLines(), filter)) {
        QMap<QString, QString> row;
        for (int i = 0; i < cells.size(); ++i)
            row[QString::number(i)] = cells[i];
        rows << row;
    }
    FillDialogGrid(*grid_, rows);
    btnQuery_->setEnabled(true);
}

void TfrmQueryBail::Refresh() {
    PromptService& prompts = PromptService::instance();
    // The link is tested before the rate limit, so a press while the link is down does not use up
    // the interval.
    if (!host_.IsTradeLinkUp()) {
        prompts.warning(QStringLiteral("交易服务器断开连接，请稍候重试！"), kCaption);
        return;
    }
    // A press 4 seconds after an accepted one is refused, as the interval is 10000 ms.
    if (!refreshLimit_.TryAccept()) {
        prompts.warning(QStringLiteral("请不要在短时间内频繁执行此刷新操作，请稍候重试！"), kCaption);
        return;
    }
    // Resets the exchange and the value before the request, so the next fill works without the old
    // ones; the chosen field is kept.
    cbbExchType_->setCurrentIndex(0);
    edtQueryValue_->clear();
    host_.QueryBailInfo();
}

// Returning true swallows the key. Enter would otherwise travel on to the dialog, which presses
// its default button; both the main and the keypad key are caught.
bool TfrmQueryBail::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtQueryValue_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space)
            return true; // blanks cannot be typed into the value
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            FillBailGrid();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
