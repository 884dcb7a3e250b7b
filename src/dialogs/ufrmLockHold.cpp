/*
 * Lists positions in a grid and turns a double-click on a holding into an order that evens out the
 * buy and sell sides. Queries and contract checks go out through the callbacks in services_;
 * positions come back through Grid() and the price, step and limits through ApplyCheck. The order
 * itself lives in the widgets, with the exchange code and the final side and direction codes kept
 * in tool tips. The order button validates, tests the link and accepts, after which the caller
 * reads the getters. ValidateLockOrder has to succeed before SideCode and DirectionCode hold
 * values.
 */
#include "dialogs/ufrmLockHold.h"

#include "dialogs/OrderDialogParts.h"

#include "comm/uContractList.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "foundation/uTranslation.h"
#include "platform/grid/TGridModel.h"
#include "platform/grid/TGridView.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QString kLinkDown = QStringLiteral("交易服务器断开连接，请稍候重试！");

// The text boxes are filled and later compared through this one lookup, so both uses must go on
// sharing it for the comparisons to match.
QString dict(const char* text) {
    return TranslateText(QString::fromUtf8(text), kTransDict);
}

// Blank or non-integer cells count as no position: "12" gives 12, while "" and "3.0" give 0.
int cellNumber(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

TfrmLockHold::TfrmLockHold(TLockHoldServices services, QWidget* parent)
    : TfrmBaseForm(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("frmLockHold"));
    setWindowTitle(QStringLiteral("锁仓"));
    auto* root = new QVBoxLayout(this);

    auto* holds = new QGroupBox(QStringLiteral("持仓信息(双击买持或卖持列将自动填写锁仓信息)"), this);
    holds->setObjectName(QStringLiteral("grpHold"));
    auto* holdsLayout = new QVBoxLayout(holds);
    grid_ = new TGridModel(QStringLiteral("AdvGrid_LockHold"), this);
    std::vector<TGridColumn> columns;
    // Tag is the column's position, taken before the push: EntrustCode gets 0 and TodaySellOpen 5.
    // DoubleClickCell looks cells up by Name, so a renamed column has to be changed there as well.
    const auto column = [&columns](const char* name, const char* header, int width) {
        TGridColumn c;
        c.Name = QString::fromLatin1(name);
        c.Tag = int(columns.size());
        c.Header = QString::fromUtf8(header);
        c.Width = width;
        columns.push_back(c);
    };
    column("EntrustCode", "合约代码", 80);
    column("BHoldAmount", "买持(未平手数)", 100);
    column("SHoldAmount", "卖持(未平手数)", 100);
    column("Hedge", "投机套保", 70);
    column("TodayBuyOpen", "今买开", 60);
    column("TodaySellOpen", "今卖开", 60);
    grid_->SetColumns(columns);
    view_ = new TGridView(grid_, holds);
    view_->setObjectName(QStringLiteral("AdvGrid_LockHold"));
    holdsLayout->addWidget(view_);
    auto* holdButtons = new QHBoxLayout;
    chkFilterHedge_ = new QCheckBox(QStringLiteral("区分投机套保"), holds);
    chkFilterHedge_->setObjectName(QStringLiteral("chkFilterHedge"));
    btnRefresh_ = new QPushButton(QStringLiteral("刷新持仓"), holds);
    btnRefresh_->setObjectName(QStringLiteral("btnRefresh"));
    holdButtons->addWidget(chkFilterHedge_);
    holdButtons->addStretch();
    holdButtons->addWidget(btnRefresh_);
    holdsLayout->addLayout(holdButtons);
    root->addWidget(holds);

    auto* order = new QGroupBox(this);
    order->setObjectName(QStringLiteral("grpOrder"));
    auto* form = new QGridLayout(order);
    using namespace OrderDialogParts;
    edtEntrustCode_ = orderEdit(order, "edtEntrustCode", true);
    edtFutuAccount_ = orderEdit(order, "edtFutuAccount", true);
    edtEntrustBS_ = orderEdit(order, "edtEntrustBS", true);
    edtEntrustKP_ = orderEdit(order, "edtEntrustKP", true);
    edtEntrustAmount_ = orderEdit(order, "edtEntrustAmount", true);
    edtEntrustPrice_ = orderEdit(order, "edtEntrustPrice", false);
    chkHedge_ = new QCheckBox(QStringLiteral("套保"), order);
    chkHedge_->setObjectName(QStringLiteral("chkHedge"));
    addLabelled(form, 0, 0, "lblEntrustCode", QStringLiteral("合约代码："), edtEntrustCode_);
    addLabelled(form, 0, 1, "lblFutuAccount", QStringLiteral("交易编码："), edtFutuAccount_);
    addLabelled(form, 1, 0, "lblEntrustBS", QStringLiteral("买卖："), edtEntrustBS_);
    addLabelled(form, 1, 1, "lblEntrustKP", QStringLiteral("开平："), edtEntrustKP_);
    addLabelled(form, 2, 0, "lblEntrustPrice", QStringLiteral("委托价格："), edtEntrustPrice_);
    addLabelled(form, 2, 1, "lblEntrustAmount", QStringLiteral("委托数量："), edtEntrustAmount_);
    form->addWidget(chkHedge_, 3, 1);
    root->addWidget(order);
    btnOK_ = addButtonRow(this, root, QStringLiteral("下单"), QStringLiteral("退出"));

    OrderInput::filterPriceKeys(edtEntrustPrice_, btnOK_);
    // Qt runs the filter installed last first, so the arrow keys reach eventFilter before any
    // filter put on the box earlier.
    edtEntrustPrice_->installEventFilter(this);
    connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // The view counts data rows only, while DoubleClickCell expects grid rows with the header
        // included. With 4 grid rows and 3 data rows the offset is 1, so view row 0 becomes grid
        // row 1.
        const int offset = grid_->RowCount() - grid_->rowCount();
        DoubleClickCell(grid_->Column(index.column()).Name, index.row() + offset);
    });
    connect(btnRefresh_, &QPushButton::clicked, this, &TfrmLockHold::Refresh);
    // The order is cleared even when the link is down, because it was worked out from rows listed
    // under the other grouping. This query does not touch the refresh timer, so it never delays
    // the refresh button.
    connect(chkFilterHedge_, &QCheckBox::toggled, this, [this] {
        clearOrder();
        if (services_.isLinkUp && !services_.isLinkUp()) {
            PromptService::instance().warning(kLinkDown, QStringLiteral("操作提示"));
            return;
        }
        queryHolds();
    });
    // Validation goes first because it also writes the side and direction codes that the caller
    // reads after accept.
    connect(btnOK_, &QPushButton::clicked, this, [this] {
        if (!ValidateLockOrder())
            return;
        if (services_.isLinkUp && !services_.isLinkUp()) {
            PromptService::instance().warning(kLinkDown, QStringLiteral("操作提示"));
            return;
        }
        accept();
    });
    // The lock dialog stays above the main window whatever its own always-on-top choice.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    resize(560, 420);
}

// The grid model and the widgets are owned through Qt's parent chain and go with the dialog, so a
// pointer from Grid() must not outlive it.
TfrmLockHold::~TfrmLockHold() = default;

// Stores the values without starting a query. Call it before the dialog is shown, since showEvent
// queries only when a contract is set.
void TfrmLockHold::SetContract(const QString& code, const QString& exchType, const QString& futuAccount) {
    edtEntrustCode_->setText(code);
    edtEntrustCode_->setToolTip(exchType);
    edtFutuAccount_->setText(futuAccount);
}

void TfrmLockHold::showEvent(QShowEvent* event) {
    TfrmBaseForm::showEvent(event);
    TranslateForm(this, QStringLiteral("SQuillmark"));
    lastRefreshTick_ = 0;
    // Lets the first press of refresh through after each showing; the query below does not count
    // towards the rate limit.
    refreshedOnce_ = false;
    if (!ContractCode().isEmpty())
        queryHolds();
}

// Does nothing, without a message, when there is no callback or no contract. Link and rate checks
// are left to the callers.
void TfrmLockHold::queryHolds() {
    if (services_.queryHolds && !ContractCode().isEmpty())
        services_.queryHolds(ContractCode(), chkFilterHedge_->isChecked(), FutuAccount());
}

// Leaves the contract, exchange code and account in place, because queryHolds still needs them.
// The tool tips are emptied too, so codes from an earlier validation cannot be read as belonging
// to the next order.
void TfrmLockHold::clearOrder() {
    edtEntrustBS_->clear();
    edtEntrustBS_->setProperty("Tag", 0);
    edtEntrustBS_->setToolTip(QString());
    edtEntrustKP_->clear();
    edtEntrustKP_->setToolTip(QString());
    edtEntrustPrice_->clear();
    edtEntrustAmount_->clear();
    chkHedge_->setChecked(false);
}

// Side 1 is buy and any other value is shown as sell. The Tag is what Side() returns, and it is
// set at once, whereas SideCode() waits for validation.
void TfrmLockHold::setSide(int side) {
    edtEntrustBS_->setText(side == 1 ? dict("买入") : dict("卖出"));
    edtEntrustBS_->setProperty("Tag", side);
    const QColor color = OrderInput::sideColor(side == 1);
    for (QLineEdit* e : {edtEntrustCode_, edtFutuAccount_, edtEntrustBS_, edtEntrustKP_, edtEntrustPrice_,
                         edtEntrustAmount_}) {
        OrderInput::setTextColor(e, color);
        // The label name is built from the box name by swapping its first three letters:
        // edtEntrustCode leads to lblEntrustCode. A box without such a label is skipped.
        if (QWidget* label = findChild<QLabel*>(QStringLiteral("lbl") + e->objectName().mid(3)))
            OrderInput::setTextColor(label, color);
    }
}

void TfrmLockHold::setDirection(bool open) {
    edtEntrustKP_->setText(open ? dict("开仓") : dict("平仓"));
}

// The clicked side stays as it is and the order brings the other side level with it. Earlier order
// fields are cleared first, so a click refused further down leaves no half-filled order that could
// pass validation.
void TfrmLockHold::DoubleClickCell(const QString& column, int row) {
    if (row < 1 || row >= grid_->RowCount())
        return;
    clearOrder();
    const QString code = grid_->CellByName(QStringLiteral("EntrustCode"), row).trimmed();
    if (code.isEmpty())
        return;
    // Runs for a click on any column. The answer must arrive later, not inside this call: the side
    // is still 0 here, and the price ApplyCheck brings depends on the side chosen below.
    if (services_.checkContract)
        services_.checkContract(code);
    const bool buyColumn = column == u"BHoldAmount";
    if (!buyColumn && column != u"SHoldAmount")
        return;
    const QString buyText = grid_->CellByName(QStringLiteral("BHoldAmount"), row).trimmed();
    const QString sellText = grid_->CellByName(QStringLiteral("SHoldAmount"), row).trimmed();
    const int b = cellNumber(buyText);
    const int s = cellNumber(sellText);
    // Compared as text, so "0" against a blank cell gets past this test and is caught by the zero
    // check that follows.
    if (buyText == sellText) {
        PromptService::instance().warning(code + TranslateText(QStringLiteral("在买卖方向仓位相同！"), kTransMsg),
                                          QStringLiteral("锁仓提示"));
        return;
    }
    // The clicked side is the target, so it must hold something; the other side may be empty.
    if ((buyColumn ? b : s) == 0) {
        PromptService::instance().warning(
            code + TranslateText(buyColumn ? QStringLiteral("在买入方向没有未平仓位！")
                                           : QStringLiteral("在卖出方向没有未平仓位！"),
                                 kTransMsg),
            QStringLiteral("锁仓提示"));
        return;
    }
    edtEntrustCode_->setText(code);
    // Buy clicked, the sell side moves. With 5 bought and 2 sold, selling 3 to open gives 5 and 5;
    // with 2 bought and 5 sold, buying 3 to close gives 2 and 2.
    if (buyColumn) {
        if (sellText == u"0" || s < b) {
            setSide(2);
            setDirection(true);
        } else {
            setSide(1);
            setDirection(false);
        }
    } else {
        // Sell clicked, the buy side moves. With 0 bought and 4 sold, buying 4 to open gives 4 and
        // 4; with 5 bought and 2 sold, selling 3 to close gives 2 and 2; with 2 bought and 5 sold,
        // buying 3 to open gives 5 and 5.
        if (buyText == u"0") {
            setSide(1);
            setDirection(true);
        } else if (s < b) {
            setSide(2);
            setDirection(false);
        } else {
            setSide(1);
            setDirection(true);
        }
    }
    // Either side may be the larger, hence the absolute value; the direction of the trade is
    // already in side and open/close.
    edtEntrustAmount_->setText(QString::number(std::abs(b - s)));
    chkHedge_->setChecked(grid_->CellByName(QStringLiteral("Hedge"), row).trimmed() == dict("套保"));
    todayBuyOpen_ = cellNumber(grid_->CellByName(QStringLiteral("TodayBuyOpen"), row));
    todaySellOpen_ = cellNumber(grid_->CellByName(QStringLiteral("TodaySellOpen"), row));
}

// Overwrites the price box, including anything typed since the double-click. An empty exchange
// code keeps the one already stored.
void TfrmLockHold::ApplyCheck(const QString& price, int stepThousandths, double upLimit, double downLimit,
                              const QString& exchType) {
    edtEntrustPrice_->setText(price);
    // A step of at least one thousandth keeps StepPrice moving when the answer carries no usable
    // step.
    priceStepThousandths_ = stepThousandths > 0 ? stepThousandths : 1;
    upLimit_ = upLimit;
    downLimit_ = downLimit;
    if (!exchType.isEmpty())
        edtEntrustCode_->setToolTip(exchType);
}

// Up and Right raise the price, Down and Left lower it. Returning true swallows the key, so Left
// and Right do not move the text cursor in this box.
bool TfrmLockHold::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtEntrustPrice_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down || key == Qt::Key_Left) {
            StepPrice(key == Qt::Key_Up || key == Qt::Key_Right);
            return true;
        }
    }
    return TfrmBaseForm::eventFilter(watched, event);
}

// Does not look at the limits; ValidateLockOrder does that when the order is placed.
void TfrmLockHold::StepPrice(bool up) {
    // Steps in thousandths of a price unit, the spinner's own scale: exact, never a double sum.
    const std::int64_t step = priceStepThousandths_;
    const QString text = edtEntrustPrice_->text().trimmed();
    std::int64_t thousandths = 0;
    // An empty box becomes one step in either direction, so Down also starts from a positive
    // price.
    if (text.isEmpty()) {
        thousandths = step;
    } else {
        const auto value = OrderInput::readNumber(text);
        if (!value) {
            PromptService::instance().error(QStringLiteral("委托价格输入非法！"), QStringLiteral("错误信息"));
            edtEntrustPrice_->selectAll();
            edtEntrustPrice_->setFocus();
            return;
        }
        // Rounding absorbs the binary error of the product. "3520.2" becomes 3520200, and one step
        // of 200 up gives 3520400, shown as 3520.4. Going down stops at 0: from 100 a step of 200
        // gives 0, not -100.
        thousandths = std::llround(*value * 1000.0);
        if (up)
            thousandths += step;
        else if (thousandths > 0)
            thousandths = std::max<std::int64_t>(thousandths - step, 0);
    }
    edtEntrustPrice_->setText(ContractList::formatDecimal3(double(thousandths) / 1000.0));
    edtEntrustPrice_->setFocus();
}

// Allows one query per second. A refused press does not move lastRefreshTick_, so the wait runs
// from the last accepted one.
void TfrmLockHold::Refresh() {
    if (services_.isLinkUp && !services_.isLinkUp()) {
        PromptService::instance().warning(kLinkDown, QStringLiteral("操作提示"));
        return;
    }
    // Without a clock the time stays 0, so only the first refresh of each showing gets through;
    // tickMs is needed for more.
    const std::int64_t now = services_.tickMs ? services_.tickMs() : 0;
    // A gap of 999 ms is refused and 1000 ms passes. refreshedOnce_ is needed because a clock that
    // starts near 0 would otherwise block the very first press.
    if (refreshedOnce_ && now - lastRefreshTick_ <= 999) {
        PromptService::instance().warning(QStringLiteral("您的查询频率太快了，请减慢按键速度！"),
                                          QStringLiteral("系统提示"));
        return;
    }
    refreshedOnce_ = true;
    lastRefreshTick_ = now;
    queryHolds();
}

// Picks the message style, moves the focus unless focus is null, and returns false so that a check
// can end with this call.
bool TfrmLockHold::refuse(const QString& text, const QString& caption, bool warning, QLineEdit* focus) {
    if (warning)
        PromptService::instance().warning(text, caption);
    else
        PromptService::instance().error(text, caption);
    if (focus)
        focus->setFocus();
    return false;
}

bool TfrmLockHold::ValidateLockOrder() {
    const QString caption = QStringLiteral("锁仓操作");
    // These fields are filled by SetContract and a double-click, not typed, so there is no box to
    // send the focus to. The amount is only tested for presence, as DoubleClickCell works it out.
    if (ContractCode().isEmpty() || edtEntrustBS_->text().trimmed().isEmpty() ||
        edtEntrustKP_->text().trimmed().isEmpty() || Amount().isEmpty() || FutuAccount().isEmpty())
        return refuse(QStringLiteral("参数条件不满足，操作终止！"), caption, false, nullptr);
    const QString priceText = Price();
    if (priceText.isEmpty())
        return refuse(QStringLiteral("请输入委托价格！"), caption, false, edtEntrustPrice_);
    const auto price = OrderInput::readNumber(priceText);
    if (!price || *price < 0)
        return refuse(QStringLiteral("请检查输入的委托价格是否合法！"), caption, false, edtEntrustPrice_);
    const std::int64_t units = OrderInput::currencyUnits(*price);
    // A zero price stands for a market order, which the message says this exchange does not take.
    // Elsewhere zero goes on to the limit check.
    if (ExchType() == u"F3" && units == 0)
        return refuse(QStringLiteral("该市场暂不支持市价委托！"), caption, true, edtEntrustPrice_);
    const double tick = double(priceStepThousandths_) / 1000.0;
    const auto shown = [&](std::int64_t limit) -> QString {
        const double value = double(limit) / 10000.0;
        return services_.formatPrice ? services_.formatPrice(ContractCode(), tick, value)
                                     : ContractList::formatDecimal3(value);
    };
    const QString outside = OrderInput::limitRefusal(units, OrderInput::currencyUnits(upLimit_),
                                                     OrderInput::currencyUnits(downLimit_),
                                                     OrderInput::LimitCheck::UpFirst, shown);
    if (!outside.isEmpty())
        return refuse(outside, QStringLiteral("操作提示"), true, edtEntrustPrice_);
    // Written only once every check has passed. The codes come from the displayed words, which
    // setSide and setDirection wrote through the same dictionary; a text that does not match gives
    // "2".
    edtEntrustBS_->setToolTip(edtEntrustBS_->text() == dict("买入") ? QStringLiteral("1") : QStringLiteral("2"));
    edtEntrustKP_->setToolTip(edtEntrustKP_->text() == dict("开仓") ? QStringLiteral("1") : QStringLiteral("2"));
    return true;
}

QString TfrmLockHold::ContractCode() const {
    return edtEntrustCode_->text().trimmed();
}
QString TfrmLockHold::ExchType() const {
    return edtEntrustCode_->toolTip();
}
QString TfrmLockHold::FutuAccount() const {
    return edtFutuAccount_->text().trimmed();
}
// Usable right after a double-click, and 0 again after clearOrder.
int TfrmLockHold::Side() const {
    return edtEntrustBS_->property("Tag").toInt();
}
QString TfrmLockHold::SideCode() const {
    return edtEntrustBS_->toolTip();
}
QString TfrmLockHold::DirectionCode() const {
    return edtEntrustKP_->toolTip();
}
QString TfrmLockHold::Price() const {
    return edtEntrustPrice_->text().trimmed();
}
QString TfrmLockHold::Amount() const {
    return edtEntrustAmount_->text().trimmed();
}
bool TfrmLockHold::Hedge() const {
    return chkHedge_->isChecked();
}
