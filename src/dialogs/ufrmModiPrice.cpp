/*
 * Shows one order and lets the user enter a new price and amount for it. The caller fills the
 * boxes with SetOrder and gives the bounds through SetLimits before running the dialog; showEvent
 * then sets the hedge box from the stored hint. OK closes the dialog only when CheckInput passes,
 * after which the caller reads the values back through the trimming getters. Prices are compared
 * as whole numbers on a scale of 10000, not as floating-point values.
 */
#include "dialogs/ufrmModiPrice.h"

#include "dialogs/OrderDialogParts.h"
#include "dialogs/uDialogSupport.h"

#include "comm/uContractList.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "foundation/uTranslation.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QString kCaution = QStringLiteral("操作提示");

} // namespace

// formatPrice may be empty; CheckInput then falls back to three decimals when it names a limit.
TfrmModiPrice::TfrmModiPrice(OrderInput::PriceFormatter formatPrice, QWidget* parent)
    : TfrmBaseForm(parent), formatPrice_(std::move(formatPrice)) {
    setObjectName(QStringLiteral("frmModiPrice"));
    setWindowTitle(QStringLiteral("撤单改价"));
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("grpOrder"));
    auto* grid = new QGridLayout(group);
    using namespace OrderDialogParts;
    edtEntrustNo_ = orderEdit(group, "edtEntrustNo", true);
    edtFutuAccount_ = orderEdit(group, "edtFutuAccount", true);
    edtEntrustCode_ = orderEdit(group, "edtEntrustCode", true);
    edtEntrustPrice_ = orderEdit(group, "edtEntrustPrice", false);
    edtEntrustKP_ = orderEdit(group, "edtEntrustKP", true);
    edtEntrustAmount_ = orderEdit(group, "edtEntrustAmount", false);
    edtEntrustBS_ = orderEdit(group, "edtEntrustBS", true);
    chkHedge_ = new QCheckBox(QStringLiteral("套保"), group);
    chkHedge_->setObjectName(QStringLiteral("chkHedge"));
    // The hedge box only displays the order's state; the user cannot change it.
    chkHedge_->setEnabled(false);
    addLabelled(grid, 0, 0, "lblEntrustNo", QStringLiteral("委托号："), edtEntrustNo_);
    addLabelled(grid, 0, 1, "lblFutuAccount", QStringLiteral("交易编码："), edtFutuAccount_);
    addLabelled(grid, 1, 0, "lblEntrustCode", QStringLiteral("合约代码："), edtEntrustCode_);
    addLabelled(grid, 1, 1, "lblEntrustPrice", QStringLiteral("改单委托价格："), edtEntrustPrice_);
    addLabelled(grid, 2, 0, "lblEntrustKP", QStringLiteral("开平："), edtEntrustKP_);
    addLabelled(grid, 2, 1, "lblEntrustAmount", QStringLiteral("改单委托数量："), edtEntrustAmount_);
    addLabelled(grid, 3, 0, "lblEntrustBS", QStringLiteral("买卖："), edtEntrustBS_);
    grid->addWidget(chkHedge_, 3, 3);
    root->addWidget(group);
    btnOK_ = addButtonRow(this, root, QStringLiteral("确定"), QStringLiteral("取消"));

    OrderInput::filterPriceKeys(edtEntrustPrice_, btnOK_);
    OrderInput::filterAmountKeys(edtEntrustAmount_, btnOK_);
    setTabOrder(edtEntrustPrice_, edtEntrustAmount_);
    setTabOrder(edtEntrustAmount_, btnOK_);
    // Turns off Qt's auto-default, through which Enter pressed elsewhere in a dialog can click a
    // push button.
    btnOK_->setAutoDefault(false);
    // A refused check leaves the dialog open with the input intact, so an accepted result means
    // that price and amount have passed CheckInput.
    connect(btnOK_, &QPushButton::clicked, this, [this] {
        if (CheckInput())
            accept();
    });
    setFixedSize(392, 177);
}

// Texts go in just as the caller has them, and the getters trim on the way out. The hedge hint
// takes effect only at the next showEvent, so this call belongs before the showing.
void TfrmModiPrice::SetOrder(const TModiPriceOrder& order) {
    edtEntrustNo_->setText(order.EntrustNo);
    edtFutuAccount_->setText(order.FutuAccount);
    edtEntrustCode_->setText(order.ContractCode);
    edtEntrustBS_->setText(order.EntrustBS);
    edtEntrustKP_->setText(order.EntrustKP);
    edtEntrustPrice_->setText(order.Price);
    edtEntrustAmount_->setText(order.Amount);
    // Kept beside the box, not as its tool tip: the form translation would rewrite it.
    chkHedge_->setProperty("HedgeHint", order.HedgeHint);
}

void TfrmModiPrice::SetOnTop(bool onTop) {
    ApplyTopmostBand(this, onTop);
}

void TfrmModiPrice::SetAmountEditable(bool editable) {
    edtEntrustAmount_->setEnabled(editable);
}

// All three values must share one scale, since CheckInput compares them directly with the entered
// price: 3500.5 is 35005000. The fields start at 0, and a step of 0 switches the step check off.
void TfrmModiPrice::SetLimits(std::int64_t upLimit, std::int64_t downLimit, std::int64_t priceTick) {
    FUpLimit = upLimit;
    FDownLimit = downLimit;
    FPriceTick = priceTick;
}

QString TfrmModiPrice::Price() const {
    return edtEntrustPrice_->text().trimmed();
}
QString TfrmModiPrice::Amount() const {
    return edtEntrustAmount_->text().trimmed();
}
QString TfrmModiPrice::ContractCode() const {
    return edtEntrustCode_->text().trimmed();
}
QString TfrmModiPrice::EntrustBS() const {
    return edtEntrustBS_->text().trimmed();
}
QString TfrmModiPrice::EntrustKP() const {
    return edtEntrustKP_->text().trimmed();
}
QString TfrmModiPrice::FutuAccount() const {
    return edtFutuAccount_->text().trimmed();
}
bool TfrmModiPrice::Hedge() const {
    return chkHedge_->isChecked();
}

void TfrmModiPrice::showEvent(QShowEvent* event) {
    TfrmBaseForm::showEvent(event);
    TranslateForm(this, QStringLiteral("SQuillmark"));
    const QString hint = chkHedge_->property("HedgeHint").toString();
    // The hint may be a code or the word as displayed, so it is compared with the translated word
    // as well as with "1".
    if (hint == u"1" || hint == TranslateText(QStringLiteral("套保"), kTransDict))
        chkHedge_->setChecked(true);
    edtEntrustPrice_->setFocus();
}

// Returns false in every case, so that CheckInput can report a failure and leave in one statement.
bool TfrmModiPrice::refuse(const QString& text, QLineEdit* box) {
    PromptService::instance().warning(text, kCaution);
    box->setFocus();
    return false;
}

// Runs the checks in a fixed order and stops at the first failure: price present, price a positive
// number, limits, price step, amount present, amount at least 1. The user therefore gets one
// message at a time.
bool TfrmModiPrice::CheckInput() {
    const QString priceText = edtEntrustPrice_->text().trimmed();
    if (priceText.isEmpty())
        return refuse(QStringLiteral("请输入委托价格！"), edtEntrustPrice_);
    const auto price = OrderInput::readNumber(priceText);
    // A price of 0 would put the order back as a market order the user never asked for.
    if (!price || *price <= 0)
        return refuse(QStringLiteral("请正确输入委托价格！"), edtEntrustPrice_);
    // The step check further down divides these whole units. With a step of 0.2, held as 2000,
    // 3500.4 gives 35004000 and leaves no remainder, while 3500.5 gives 35005000, leaves 1000 and
    // is refused.
    const std::int64_t units = OrderInput::currencyUnits(*price);
    // The step as an ordinary number serves only the texts of the messages; the checks use the
    // whole units.
    const double tick = double(FPriceTick) / 10000.0;
    const QString code = ContractCode();
    // Writes a limit for the refusal text, by the caller's formatter if there is one. It captures
    // by reference, so it must not outlive this call.
    const auto shown = [&](std::int64_t limit) -> QString {
        return formatPrice_ ? formatPrice_(code, tick, double(limit) / 10000.0)
                            : ContractList::formatDecimal3(double(limit) / 10000.0);
    };
    // An empty text means that the price is within the limits; otherwise the text is the message
    // to show.
    const QString outside =
        OrderInput::limitRefusal(units, FUpLimit, FDownLimit, OrderInput::LimitCheck::DownFirst, shown);
    if (!outside.isEmpty())
        return refuse(outside, edtEntrustPrice_);
    // Whole steps on the exact scale: no floating-point quotient can let an off-step price pass.
    if (FPriceTick > 0 && units % FPriceTick != 0)
        return refuse(TranslateText(QStringLiteral("该合约最小价差为："), kTransMsg) +
                          ContractList::formatDecimal3(tick),
                      edtEntrustPrice_);
    const QString amountText = edtEntrustAmount_->text().trimmed();
    if (amountText.isEmpty())
        return refuse(QStringLiteral("请输入委托数量！"), edtEntrustAmount_);
    const auto amount = OrderInput::readNumber(amountText);
    // Text that is no number is refused together with values under one, such as 0 or 0.5.
    if (!amount || *amount < 1)
        return refuse(QStringLiteral("请正确输入委托数量！"), edtEntrustAmount_);
    return true;
}
