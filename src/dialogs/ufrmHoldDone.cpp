#include "dialogs/ufrmHoldDone.h"

#include "comm/uContractList.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "foundation/uTranslation.h"

#include <QCheckBox>
#include <QFormLayout>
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
    auto* form = new QFormLayout;
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        return e;
    };
    auto row = [&](const char* labelName, const QString& caption, QWidget* field) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(QString::fromLatin1(labelName));
        l->setBuddy(field);
        form->addRow(l, field);
    };
    edtEntrustCode_ = edit("edtEntrustCode");
    edtFutuAccount_ = edit("edtFutuAccount");
    edtEntrustBS_ = edit("edtEntrustBS");
    edtEntrustKP_ = edit("edtEntrustKP");
    edtEntrustPrice_ = edit("edtEntrustPrice");
    edtEntrustAmount_ = edit("edtEntrustAmount");
    row("lblEntrustCode", QStringLiteral("合约代码："), edtEntrustCode_);
    row("lblFutuAccount", QStringLiteral("交易编码："), edtFutuAccount_);
    row("lblEntrustBS", QStringLiteral("买卖："), edtEntrustBS_);
    row("lblEntrustKP", QStringLiteral("开平："), edtEntrustKP_);
    row("lblEntrustPrice", QStringLiteral("委托价格："), edtEntrustPrice_);
    row("lblEntrustAmount", QStringLiteral("委托数量："), edtEntrustAmount_);
    chkHedge_ = new QCheckBox(QStringLiteral("套保"), this);
    chkHedge_->setObjectName(QStringLiteral("chkHedge"));
    chkHedge_->setEnabled(false);
    form->addRow(QString(), chkHedge_);
    root->addLayout(form);

    auto* buttons = new QHBoxLayout;
    btnOK_ = new QPushButton(QStringLiteral("确定"), this);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnOK_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch();
    buttons->addWidget(btnOK_);
    buttons->addWidget(cancel);
    root->addLayout(buttons);

    OrderInput::filterPriceKeys(edtEntrustPrice_, btnOK_);
    OrderInput::filterAmountKeys(edtEntrustAmount_, btnOK_);
    connect(btnOK_, &QPushButton::clicked, this, [this] {
        if (!ValidateHoldDone())
            return;
        if (isLinkUp_ && !isLinkUp_()) {
            PromptService::instance().warning(QStringLiteral("交易服务器断开连接，请稍候重试！"), kCaution);
            return;
        }
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(300, 260);
}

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
    chkHedge_->setChecked(o.HedgeVisible && o.Hedge);
    for (QLineEdit* e : {edtEntrustPrice_, edtEntrustAmount_}) {
        e->setReadOnly(!o.PriceEditable);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, o.PriceEditable ? palette().color(QPalette::Base) : QColor(Qt::lightGray));
        e->setPalette(p);
    }
    refuseZeroPrice_ = o.RefuseZeroPrice;
    upLimit_ = downLimit_ = priceStep_ = 0;
}

void TfrmHoldDone::SetOnTop(bool onTop) {
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
}

void TfrmHoldDone::SetLimits(double upLimit, double downLimit, double priceStep) {
    upLimit_ = upLimit;
    downLimit_ = downLimit;
    priceStep_ = priceStep;
}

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
    setWindowTitle(TranslateText(title_, kTransDict));
    const bool buy = edtEntrustBS_->text() == TranslateText(QStringLiteral("买入"), kTransDict);
    for (QLineEdit* e : {edtEntrustCode_, edtFutuAccount_, edtEntrustBS_, edtEntrustKP_, edtEntrustPrice_,
                         edtEntrustAmount_})
        OrderInput::setTextColor(e, OrderInput::sideColor(buy));
    btnOK_->setFocus();
}

bool TfrmHoldDone::refuse(const QString& text, QLineEdit* box) {
    PromptService::instance().warning(text, kCaution);
    box->setFocus();
    return false;
}

bool TfrmHoldDone::ValidateHoldDone() {
    const QString priceText = edtEntrustPrice_->text().trimmed();
    if (priceText.isEmpty())
        return refuse(QStringLiteral("请输入委托价格！"), edtEntrustPrice_);
    const auto price = OrderInput::readNumber(priceText);
    if (!price || *price < 0 || (refuseZeroPrice_ && *price == 0))
        return refuse(QStringLiteral("请输入正确的委托价格！"), edtEntrustPrice_);
    const std::int64_t units = OrderInput::currencyUnits(*price);
    const QString code = ContractCode();
    const auto shown = [&](double limit) {
        return formatPrice_ ? formatPrice_(code, priceStep_, limit) : ContractList::formatDecimal3(limit);
    };
    if (upLimit_ > 0 && units != 0 && units > OrderInput::currencyUnits(upLimit_))
        return refuse(TranslateText(QStringLiteral("委托价格大于涨停价："), kTransMsg) + shown(upLimit_),
                      edtEntrustPrice_);
    if (downLimit_ > 0 && units != 0 && units < OrderInput::currencyUnits(downLimit_))
        return refuse(TranslateText(QStringLiteral("委托价格小于跌停价："), kTransMsg) + shown(downLimit_),
                      edtEntrustPrice_);
    const auto amount = OrderInput::readNumber(edtEntrustAmount_->text());
    if (!amount || *amount == 0)
        return refuse(QStringLiteral("请输入委托数量！"), edtEntrustAmount_);
    const double available = OrderInput::readNumber(edtEntrustAmount_->toolTip()).value_or(0);
    if (*amount > available)
        return refuse(QStringLiteral("委托数量大于可用持仓总数！"), edtEntrustAmount_);
    return true;
}
