/*
 * Fills a form with one prepared order, checks price and amount when OK is pressed, and closes as
 * accepted once the checks and the trade link both pass. SetOrder comes first, SetLimits and
 * SetPrice may follow, and the getters then read the result straight from the widgets. The widgets
 * are also the store: the exchange code sits in the tool tip of the contract box, the largest
 * amount in the tool tip of the amount box and the side number in a "Tag" property, so changing
 * one of these for display changes the order data.
 */
#include "dialogs/ufrmHoldDone.h"

#include "dialogs/OrderDialogParts.h"
#include "dialogs/uDialogSupport.h"

#include "comm/uContractList.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "foundation/uTranslation.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kCaution = QStringLiteral("操作提示");

} // namespace

TfrmHoldDone::TfrmHoldDone(OrderInput::PriceFormatter formatPrice, std::function<bool()> isLinkUp,
                           QWidget* parent)
    : TfrmBaseForm(parent), formatPrice_(std::move(formatPrice)), isLinkUp_(std::move(isLinkUp)) {
    setObjectName(QStringLiteral("frmHoldDone"));
    setWindowTitle(QStringLiteral("反向开仓"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    using namespace OrderDialogParts;
    edtEntrustCode_ = orderEdit(this, "edtEntrustCode", true);
    edtFutuAccount_ = orderEdit(this, "edtFutuAccount", true);
    edtEntrustBS_ = orderEdit(this, "edtEntrustBS", true);
    edtEntrustKP_ = orderEdit(this, "edtEntrustKP", true);
    edtEntrustPrice_ = orderEdit(this, "edtEntrustPrice", true);
    edtEntrustAmount_ = orderEdit(this, "edtEntrustAmount", true);
    addLabelled(form, 0, 0, "lblEntrustCode", QStringLiteral("合约代码："), edtEntrustCode_);
    addLabelled(form, 1, 0, "lblFutuAccount", QStringLiteral("交易编码："), edtFutuAccount_);
    addLabelled(form, 2, 0, "lblEntrustBS", QStringLiteral("买卖："), edtEntrustBS_);
    addLabelled(form, 3, 0, "lblEntrustKP", QStringLiteral("开平："), edtEntrustKP_);
    addLabelled(form, 4, 0, "lblEntrustPrice", QStringLiteral("委托价格："), edtEntrustPrice_);
    addLabelled(form, 5, 0, "lblEntrustAmount", QStringLiteral("委托数量："), edtEntrustAmount_);
    chkHedge_ = new QCheckBox(QStringLiteral("套保"), this);
    chkHedge_->setObjectName(QStringLiteral("chkHedge"));
    chkHedge_->setEnabled(false);
    form->addWidget(chkHedge_, 6, 1);
    root->addLayout(form);
    btnOK_ = addButtonRow(this, root, QStringLiteral("确定"), QStringLiteral("取消"));
    btnOK_->setDefault(true);

    OrderInput::filterPriceKeys(edtEntrustPrice_, btnOK_);
    OrderInput::filterAmountKeys(edtEntrustAmount_, btnOK_);
    // Fields are checked before the link, so an input error is reported even while the link is
    // down. An empty isLinkUp_ skips the link check. Either refusal leaves the dialog open with
    // the input kept.
    connect(btnOK_, &QPushButton::clicked, this, [this] {
        if (!ValidateHoldDone())
            return;
        if (isLinkUp_ && !isLinkUp_()) {
            PromptService::instance().warning(QStringLiteral("交易服务器断开连接，请稍候重试！"), kCaution);
            return;
        }
        accept();
    });
    resize(300, 260);
}

// Sets the limits and the step back to 0, so SetLimits has to come after this call or its values
// are lost.
void TfrmHoldDone::SetOrder(const THoldDoneOrder& o) {
    title_ = o.Title;
    setToolTip(o.Title);
    edtEntrustCode_->setText(o.ContractCode);
    edtEntrustCode_->setToolTip(o.ExchType);
    edtFutuAccount_->setText(o.FutuAccount);
    edtEntrustBS_->setText(o.SideText);
    edtEntrustBS_->setProperty("Tag", o.Side);
    edtEntrustKP_->setText(o.DirectionText);
    edtEntrustPrice_->setText(o.Price);
    edtEntrustAmount_->setText(o.Amount);
    edtEntrustAmount_->setToolTip(o.AvailableAmount);
    chkHedge_->setVisible(o.HedgeVisible);
    // A hidden box must read as unchecked, because Hedge() looks at the check state alone.
    chkHedge_->setChecked(o.HedgeVisible && o.Hedge);
    for (QLineEdit* e : {edtEntrustPrice_, edtEntrustAmount_}) {
        e->setReadOnly(!o.PriceEditable);
        QPalette p = e->palette();
        // The normal colour comes from the dialog, not from the box, whose own palette may still
        // hold the grey of an earlier read-only order.
        p.setColor(QPalette::Base, o.PriceEditable ? palette().color(QPalette::Base) : QColor(Qt::lightGray));
        e->setPalette(p);
    }
    refuseZeroPrice_ = o.RefuseZeroPrice;
    upLimit_ = downLimit_ = priceStep_ = 0;
}

void TfrmHoldDone::SetOnTop(bool onTop) {
    ApplyTopmostBand(this, onTop);
}

void TfrmHoldDone::SetLimits(double upLimit, double downLimit, double priceStep) {
    upLimit_ = upLimit;
    downLimit_ = downLimit;
    priceStep_ = priceStep;
}

// Replaces whatever the box holds, typed text included. It works on a read-only box too, since
// read-only stops the user's editing but not setText.
void TfrmHoldDone::SetPrice(const QString& price) {
    edtEntrustPrice_->setText(price);
}

QString TfrmHoldDone::ContractCode() const {
    return edtEntrustCode_->text().trimmed();
}
QString TfrmHoldDone::ExchType() const {
    return edtEntrustCode_->toolTip();
}
QString TfrmHoldDone::FutuAccount() const {
    return edtFutuAccount_->text().trimmed();
}
// Gives 0 until SetOrder has stored a side, because a missing property converts to 0.
int TfrmHoldDone::Side() const {
    return edtEntrustBS_->property("Tag").toInt();
}
QString TfrmHoldDone::Price() const {
    return edtEntrustPrice_->text().trimmed();
}
QString TfrmHoldDone::Amount() const {
    return edtEntrustAmount_->text().trimmed();
}
bool TfrmHoldDone::Hedge() const {
    return chkHedge_->isChecked();
}

void TfrmHoldDone::showEvent(QShowEvent* event) {
    TfrmBaseForm::showEvent(event);
    TranslateForm(this, QStringLiteral("SQuillmark"));
    // Set after TranslateForm so that the order's own title replaces the caption from the
    // constructor.
    setWindowTitle(TranslateText(title_, kTransDict));
    // The colour follows the text, not the Tag number: unless SideText equals the dictionary's
    // word for buy, the fields get the sell colour.
    const bool buy = edtEntrustBS_->text() == TranslateText(QStringLiteral("买入"), kTransDict);
    for (QLineEdit* e : {edtEntrustCode_, edtFutuAccount_, edtEntrustBS_, edtEntrustKP_, edtEntrustPrice_,
                         edtEntrustAmount_})
        OrderInput::setTextColor(e, OrderInput::sideColor(buy));
    btnOK_->setFocus();
}

// Returns false so that a check can report, move the focus and fail in one statement.
bool TfrmHoldDone::refuse(const QString& text, QLineEdit* box) {
    PromptService::instance().warning(text, kCaution);
    box->setFocus();
    return false;
}

// Stops at the first failure, in the order price, limits, amount. The limits are read on each
// call, so values that arrive late count from the next press of OK.
bool TfrmHoldDone::ValidateHoldDone() {
    const QString priceText = edtEntrustPrice_->text().trimmed();
    if (priceText.isEmpty())
        return refuse(QStringLiteral("请输入委托价格！"), edtEntrustPrice_);
    const auto price = OrderInput::readNumber(priceText);
    // The empty optional is tested first because the later parts dereference it.
    if (!price || *price < 0 || (refuseZeroPrice_ && *price == 0))
        return refuse(QStringLiteral("请输入正确的委托价格！"), edtEntrustPrice_);
    const std::int64_t units = OrderInput::currencyUnits(*price);
    const QString code = ContractCode();
    // Limits are compared as whole ten-thousandths and turned back for the message: 35205000 is
    // shown as 3520.5.
    const auto shown = [&](std::int64_t limit) -> QString {
        const double value = double(limit) / 10000.0;
        return formatPrice_ ? formatPrice_(code, priceStep_, value) : ContractList::formatDecimal3(value);
    };
    const QString outside = OrderInput::limitRefusal(units, OrderInput::currencyUnits(upLimit_),
                                                     OrderInput::currencyUnits(downLimit_),
                                                     OrderInput::LimitCheck::UpFirst, shown);
    if (!outside.isEmpty())
        return refuse(outside, edtEntrustPrice_);
    const auto amount = OrderInput::readNumber(edtEntrustAmount_->text());
    if (!amount || *amount == 0)
        return refuse(QStringLiteral("请输入委托数量！"), edtEntrustAmount_);
    // A missing or unreadable maximum counts as 0, which refuses every positive amount. With a
    // maximum of 5, an amount of 5 passes and 6 is refused.
    const double available = OrderInput::readNumber(edtEntrustAmount_->toolTip()).value_or(0);
    if (*amount > available)
        return refuse(QStringLiteral("委托数量大于可用持仓总数！"), edtEntrustAmount_);
    return true;
}
