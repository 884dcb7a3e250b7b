/*
 * Runs the order entry form: it builds and lays out the input fields and information boxes, checks
 * what the user entered and hands a filled record to the placer. Leaving the contract box asks the
 * server for a contract check; the answer brings exchange, limits, price step and the open/close
 * items, and only then may an order for that contract be sent. Cached side and direction codes
 * mirror the combo boxes and feed both orders and amount queries. Guard flags keep the panel's own
 * writes from being taken for the user's. One event filter routes keys, focus changes and double
 * clicks.
 */
#include "EntryPanel.h"

#include "EntryWidgets.h"
#include "UserPreferences.h"
#include "uEntryPrice.h"
#include "uPriceFormat.h"

#include "QuillmarkModuleInterface.h"
#include "comm/Session.h"
#include "comm/uContractList.h"
#include "comm/uFuturesK3Comm.h"
#include "comm/uPushRecords.h"
#include "foundation/uBusinessToolKit.h"
#include "foundation/uSDK.h"
#include "foundation/uTranslation.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uWidgetToolKit.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <cmath>

using EntryPrice::Units;

namespace {

QString msg(const char16_t* text) {
    return TranslateText(QString::fromUtf16(text), kTransMsg);
}
QString dict(const QString& word) {
    return TranslateText(word, kTransDict);
}

QLineEdit* infoBox(QWidget* parent, const char* name, const char16_t* caption, QColor colour = {}) {
    auto* label = new QLabel(QString::fromUtf16(caption), parent);
    // The label's object name is the box's with the prefix shortened: "lbledtBuyPrice" gives
    // "lblBuyPrice".
    label->setObjectName(QString::fromLatin1(name).replace(QLatin1String("lbledt"), QLatin1String("lbl")));
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setFixedHeight(20);
    if (colour.isValid()) {
        QPalette p = edit->palette();
        p.setColor(QPalette::Text, colour);
        edit->setPalette(p);
    }
    // The buddy link is how placeInfoLabel finds the caption again; without it the label would not
    // follow its box when the layout moves it.
    label->setBuddy(edit);
    return edit;
}

// The label of an information box sits left of it, ending 2 pixels before it.
void placeInfoLabel(QLineEdit* edit) {
    const auto* parent = edit->parentWidget();
    for (QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->buddy() == edit) {
            label->adjustSize();
            label->move(edit->x() - label->width() - 2, edit->y() + (edit->height() - label->height()) / 2);
        }
}

} // namespace

TEntryPanel::TEntryPanel(IEntryPanelHost& host, bool compact, QWidget* parent)
    : QWidget(parent), host_(host), placer_(host), compact_(compact) {
    setObjectName(compact ? QStringLiteral("pnlMiniEntrust") : QStringLiteral("pnlEntrust"));
    // The controls must exist before the rest of the constructor, which writes the price label,
    // colours the side box and arranges all of them.
    buildControls();
    // The compact window always starts at a fixed price: a price that moved with the market
    // while the trader looked at a freshly opened window would be an order he did not type.
    priceMode_ = !compact && host_.Preferences().FlashEntrustPrice == 1 ? 1 : 0;
    lblEntrustPrice_->setText(priceMode_ == 1 ? dict(QStringLiteral("跟随价")) : dict(QStringLiteral("固定价")));
    setSideColours();
    ApplyEntrustOrder();
}

TEntryPanel::~TEntryPanel() = default;

void TEntryPanel::buildControls() {
    setAutoFillBackground(true);
    inputArea_ = new QWidget(this);
    inputArea_->setObjectName(QStringLiteral("pnlEntrustInput"));
    infoArea_ = new QWidget(this);
    infoArea_->setObjectName(QStringLiteral("pnlEntrustInfo"));
    QWidget* in = inputArea_;

    const auto label = [&](const char* name, const char16_t* text) {
        auto* l = new QLabel(QString::fromUtf16(text), in);
        l->setObjectName(QString::fromLatin1(name));
        l->adjustSize();
        return l;
    };
    lblEntrustCode_ = label("lblEntrustCode", u"合约");
    cbbEntrustCode_ = new TDropDownCombo(in);
    cbbEntrustCode_->setObjectName(QStringLiteral("cbbEntrustCode"));
    cbbEntrustCode_->setEditable(true);
    // Enter in an editable combo box would otherwise add the typed text to the list as a new item.
    cbbEntrustCode_->setInsertPolicy(QComboBox::NoInsert);
    cbbEntrustCode_->onDropDown = [this] { codeDropDown(); };
    lblFutuAccount_ = label("lblFutuAccount", u"编码");
    cbbFutuAccount_ = new TDropDownCombo(in);
    cbbFutuAccount_->setObjectName(QStringLiteral("cbbFutuAccount"));
    cbbFutuAccount_->onDropDown = [this] { TWidgetToolKit::FitComboDropDownWidth(cbbFutuAccount_); };
    lblEntrustBS_ = label("lblEntrustBS", u"买卖");
    cbbEntrustBS_ = new QComboBox(in);
    cbbEntrustBS_->setObjectName(QStringLiteral("cbbEntrustBS"));
    cbbEntrustBS_->addItems({QStringLiteral("1 ") + dict(QStringLiteral("买入")),
                             QStringLiteral("2 ") + dict(QStringLiteral("卖出"))});
    lblEntrustKP_ = label("lblEntrustKP", u"开平");
    cbbEntrustKP_ = new QComboBox(in);
    cbbEntrustKP_->setObjectName(QStringLiteral("cbbEntrustKP"));
    // No exchange is known yet, so just open and close are offered; the contract check rebuilds
    // the list with what its exchange allows.
    setKPItems(QString());
    bvlPrice_ = new QFrame(in);
    bvlPrice_->setObjectName(QStringLiteral("bvlPrice"));
    bvlPrice_->setFrameShape(QFrame::NoFrame);
    bvlPrice_->resize(0, 0);
    // Typed and pasted text alike pass the filter: digits, for the price also one ".".
    const auto numberEdit = [&](const char* name, int maxLength, const QString& pattern) {
        auto* e = new QLineEdit(in);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(maxLength);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
        return e;
    };
    lblEntrustPrice_ = label("lblEntrustPrice", u"固定价");
    // The pattern also lets an empty text and a lone "." through, since a half-typed number has to
    // be allowed. The price therefore still goes through EntryPrice::Parse before it is used.
    edtEntrustPrice_ = numberEdit("edtEntrustPrice", 16, QStringLiteral("[0-9]*\\.?[0-9]*"));
    udEntrustPrice_ = new TUpDown(QStringLiteral("udEntrustPrice"), in);
    udEntrustPrice_->onClick = [this](bool up) { udEntrustPriceClick(up); };
    lblEntrustAmount_ = label("lblEntrustAmount", u"数量");
    edtEntrustAmount_ = numberEdit("edtEntrustAmount", 10, QStringLiteral("[0-9]*"));
    udEntrustAmount_ = new TUpDown(QStringLiteral("udEntrustAmount"), in);
    udEntrustAmount_->onClick = [this](bool up) { udEntrustAmountClick(up); };
    chkHedge_ = new QCheckBox(in);
    chkHedge_->setObjectName(QStringLiteral("chkHedge"));
    chkHedge_->setFixedSize(16, 16);
    lblHedge_ = label("lblHedge", u"套保");
    btnEntrust_ = new QPushButton(QStringLiteral("下单"), in);
    btnEntrust_->setObjectName(QStringLiteral("btnEntrust"));
    btnPreEntrust_ = new QPushButton(QStringLiteral("预埋"), in);
    btnPreEntrust_->setObjectName(QStringLiteral("btnPreEntrust"));
    btnMarketOrder_ = new QPushButton(QStringLiteral("市价下单"), in);
    btnMarketOrder_->setObjectName(QStringLiteral("btnMarketOrder"));
    pnlautocode_ = new QWidget(in);
    pnlautocode_->setObjectName(QStringLiteral("pnlautocode"));
    pnlautocode_->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{cbbEntrustCode_, cbbFutuAccount_, cbbEntrustBS_, cbbEntrustKP_,
                                                      edtEntrustPrice_, edtEntrustAmount_})
        w->setFixedHeight(22);

    QWidget* info = infoArea_;
    lbledtBuyPrice_ = infoBox(info, "lbledtBuyPrice", u"买价");
    lbledtSellPrice_ = infoBox(info, "lbledtSellPrice", u"卖价");
    lbledtEnableMoney_ = infoBox(info, "lbledtEnableMoney", u"可用金");
    lbledtHoldInfo_ = infoBox(info, "lbledtHoldInfo", u"买持/卖持");
    lbledtEnableAmount_ = infoBox(info, "lbledtEnableAmount", u"实际可下单量");
    lbledtMaxEnableAmount_ = infoBox(info, "lbledtMaxEnableAmount", u"最大可下单量");
    lbledtDownLimit_ = infoBox(info, "lbledtDownLimit", u"跌停价", QColor(0, 0x80, 0));
    lbledtUpLimit_ = infoBox(info, "lbledtUpLimit", u"涨停价", QColor(0xFF, 0, 0));

    // The signals are connected after the boxes were filled: adding the first items moves the
    // current index, and the handlers would then reach for information boxes that did not exist
    // yet. settingCode_ marks text the panel writes itself, which must not count as a new contract
    // and wipe price and amount.
    connect(cbbEntrustCode_, &QComboBox::editTextChanged, this, [this] {
        if (!settingCode_)
            codeChanged();
    });
    // Qt sends activated only for a choice made by the user, so text set by the program fetches no
    // price here.
    connect(cbbEntrustCode_, &QComboBox::activated, this, [this] {
        pnlautocode_->hide();
        PriceFromQuote();
    });
    connect(cbbEntrustBS_, &QComboBox::currentIndexChanged, this, [this] { sideChanged(); });
    connect(cbbEntrustKP_, &QComboBox::currentIndexChanged, this, [this] { directionChanged(); });
    connect(btnEntrust_, &QPushButton::clicked, this, [this] { btnEntrustClick(); });
    connect(btnMarketOrder_, &QPushButton::clicked, this, [this] { btnMarketOrderClick(); });
    connect(btnPreEntrust_, &QPushButton::clicked, this, [this] {
        if (onPreEntrust)
            onPreEntrust();
    });

    // The code box is registered together with its inner line edit, because typing reaches the
    // line edit and not the combo box. The labels and the two price boxes are here for their mouse
    // clicks.
    for (QObject* o : std::initializer_list<QObject*>{cbbEntrustCode_, cbbEntrustCode_->lineEdit(), cbbFutuAccount_,
                                                      cbbEntrustBS_, cbbEntrustKP_, edtEntrustPrice_,
                                                      edtEntrustAmount_, lblEntrustPrice_, lblHedge_,
                                                      lblFutuAccount_, lbledtBuyPrice_, lbledtSellPrice_})
        o->installEventFilter(this);
}

// ---- layout ---------------------------------------------------------------------------------

void TEntryPanel::ApplyEntrustOrder() {
    // Preferences are read afresh on each call, so calling this again after a change lays the
    // whole panel out anew. The compact window takes style 1 whatever the preference says.
    const TUserPreferences& p = host_.Preferences();
    TEntrustLayoutOptions o;
    o.Style = compact_ ? 1 : p.EntrustStyle;
    o.Compact = compact_;
    o.MarketOrder = p.MarketOrder;
    o.UsePreEntrust = p.UsePreEntrust;
    o.English = LType() == kEnglishLType;
    // Visibility is settled before the widget list is filled, since that list leaves the button
    // out when it is hidden.
    btnPreEntrust_->setVisible(p.UsePreEntrust && !compact_);
    TEntrustFieldWidgets w;
    w.Panel = inputArea_;
    w.CodeLabel = lblEntrustCode_;
    w.CodeBox = cbbEntrustCode_;
    w.TradeCodeLabel = lblFutuAccount_;
    w.TradeCodeBox = cbbFutuAccount_;
    w.SideLabel = lblEntrustBS_;
    w.SideBox = cbbEntrustBS_;
    w.KPLabel = lblEntrustKP_;
    w.KPBox = cbbEntrustKP_;
    w.PriceBevel = bvlPrice_;
    w.PriceLabel = lblEntrustPrice_;
    w.PriceEdit = edtEntrustPrice_;
    w.PriceSpinner = udEntrustPrice_;
    w.AmountLabel = lblEntrustAmount_;
    w.AmountEdit = edtEntrustAmount_;
    w.AmountSpinner = udEntrustAmount_;
    w.HedgeBox = chkHedge_;
    w.HedgeLabel = lblHedge_;
    w.SendButton = btnEntrust_;
    w.MarketButton = btnMarketOrder_;
    // isVisible would be false as long as the panel itself has not been shown, for instance during
    // construction. isVisibleTo tells whether the button would appear once the panel does.
    w.PreEntrustButton = btnPreEntrust_->isVisibleTo(this) ? btnPreEntrust_ : nullptr;
    firstField_ = TSetEntrustOrder::ArrangeEntrustFields(TSetEntrustOrder::FieldOrderDigits(p.EntrustFieldOrder), o, w);
    // The information area and the panel's own size are computed from this geometry, so it must be
    // set before them.
    inputArea_->setGeometry(0, 0, inputArea_->minimumWidth(), inputArea_->minimumHeight());
    // The completion module's list opens under the contract box, over the fields below it.
    pnlautocode_->setGeometry(cbbEntrustCode_->x(), cbbEntrustCode_->y() + cbbEntrustCode_->height(),
                              std::max(cbbEntrustCode_->width(), 110), 120);

    const bool oneRow = o.Style == 0;
    TEntrustInfoWidgets info{lbledtBuyPrice_,     lbledtSellPrice_,        lbledtEnableMoney_, lbledtHoldInfo_,
                             lbledtEnableAmount_, lbledtMaxEnableAmount_, lbledtDownLimit_,   lbledtUpLimit_};
    if (oneRow)
        lbledtBuyPrice_->move(40, 4);
    TSetEntrustOrder::ArrangeInfoFields(info, oneRow, o.English);
    // The right and bottom edges are gathered from the boxes as arranged. Each caption is moved in
    // the same pass, because its place depends on the final position of its box.
    int infoRight = 0, infoBottom = 0;
    for (QLineEdit* e : {lbledtBuyPrice_, lbledtSellPrice_, lbledtEnableMoney_, lbledtHoldInfo_, lbledtEnableAmount_,
                         lbledtMaxEnableAmount_, lbledtDownLimit_, lbledtUpLimit_}) {
        placeInfoLabel(e);
        infoRight = std::max(infoRight, e->x() + e->width());
        infoBottom = std::max(infoBottom, e->y() + e->height());
    }
    // In one-row style the information area is as wide as its boxes need. Otherwise it is
    // stretched to at least the input area's width, so the two areas line up when the boxes are
    // narrower.
    if (oneRow)
        infoArea_->setGeometry(0, inputArea_->height(), infoRight + 6, infoBottom + 4);
    else
        infoArea_->setGeometry(0, inputArea_->height(), std::max(infoRight + 6, inputArea_->width()), infoBottom + 4);
    setMinimumSize(std::max(inputArea_->width(), infoArea_->width()), inputArea_->height() + infoArea_->height());
    resize(minimumSize());
}

// firstField_ counts from 1 in the fixed order of this array, whatever order the fields have on
// the screen: 4 is the price edit. A value outside 1 to 5 leaves the focus where it is.
void TEntryPanel::FocusFirstEntryField() {
    QWidget* fields[] = {cbbEntrustCode_, cbbEntrustBS_, cbbEntrustKP_, edtEntrustPrice_, edtEntrustAmount_};
    if (firstField_ >= 1 && firstField_ <= 5)
        fields[firstField_ - 1]->setFocus(Qt::OtherFocusReason);
}

void TEntryPanel::ClearEntryData() {
    // A change of this text runs codeChanged, which empties price, amount and information. The
    // explicit clearing below covers the case where the code was already empty and no signal
    // comes.
    cbbEntrustCode_->setEditText(QString());
    edtEntrustPrice_->clear();
    edtEntrustAmount_->clear();
    // The code box gets the focus first, so that it stays there when firstField_ names no field.
    cbbEntrustCode_->setFocus(Qt::OtherFocusReason);
    FocusFirstEntryField();
    clearInfo();
}

// ---- checking and sending ---------------------------------------------------------------------

void TEntryPanel::error(const QString& text, QWidget* focus) {
    host_.ShowReturnMsg(0, text);
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

// Checks run in a fixed order and the first failure ends them, with its message shown and usually
// the focus on the field concerned. The record is filled as the checks pass, so after false it is
// half filled and must not be used. The call also changes the panel: bsCode_ and kpCode_ are
// refreshed from the boxes, and the price box may be rewritten.
bool TEntryPanel::ValidateEntrust(TEntrustReqParam& order, TValidateFor purpose) {
    order = zeroRecord<TEntrustReqParam>();
    Session& session = host_.EntrySession();
    const TROperator op = session.operatorRecord();
    // An unconfirmed bill blocks opening only. Index 0 is the open item because setKPItems puts it
    // first for all exchanges, so closing orders pass.
    if (op.TabConfirmFlag.trimmed() == QLatin1String("1") && cbbEntrustKP_->currentIndex() == 0 &&
        !op.BillConfirmWaived) {
        error(msg(u"帐单尚未确认！"), compact_ ? nullptr : cbbEntrustCode_);
        return false;
    }
    const QString code = cbbEntrustCode_->currentText().trimmed();
    if (code.isEmpty()) {
        error(msg(u"请输入合约代码！"), cbbEntrustCode_);
        return false;
    }
    // Cut to the record's width the code would name another contract.
    if (gbk::byteLength(code) > qsizetype(sizeof order.ContractCode)) {
        error(msg(u"合约代码过长，请检查输入的合约代码！"), cbbEntrustCode_);
        return false;
    }
    // The exchange rules (market orders, the Shanghai close-today split, the limits) are
    // those of the last checked contract: an order for a contract whose check has not come
    // back would go out on another contract's rules.
    // (An order answer marks the contract for a fresh check of its positions: that keeps
    // the exchange, so it does not hold the next order back.)
    const bool checked = !checkedCode_.isEmpty() && checkedCode_.compare(code, Qt::CaseInsensitive) == 0;
    QString exchType = exchType_;
    if (!checked && purpose == TValidateFor::Sending) {
        error(msg(u"合约代码尚未检查完毕，请稍候重试！"), cbbEntrustCode_);
        // The check is requested again here, so that a later press succeeds once its answer has
        // arrived. With the link down nothing is asked.
        if (host_.IsTradeLinkUp())
            QueryContractInfo(code);
        return false;
    }
    if (!checked) {
        // A parked order is checked when it is sent, and parking works with the trade link
        // down: the contract list names the exchange, and the limits shown are not this
        // contract's.
        const auto line = ContractList::findLine(session.contractLines(), code);
        // The exchange is the first comma-separated part of the contract's line; a contract that
        // is not listed gives an empty text and is refused below.
        exchType = line ? line->section(u',', 0, 0).trimmed() : QString();
        // The trade codes in the box must have been filled for this very exchange, otherwise the
        // order would carry an account of another one.
        if (exchType.isEmpty() || tradeCodeExch_ != exchType) {
            error(msg(u"获取交易编码失败,请检查输入的合约代码是否正确!"), cbbEntrustCode_);
            return false;
        }
    }
    setFieldText(order.ContractCode, code);

    // Items may carry a note behind the account, as GetTradeCode writes for "F4": "A123|投机" is cut
    // to "A123".
    const QString tradeCode = cbbFutuAccount_->currentText().trimmed().section(u'|', 0, 0).trimmed();
    if (tradeCode.isEmpty() || gbk::byteLength(tradeCode) > qsizetype(sizeof order.FuturesAccount)) {
        error(msg(u"获取交易编码失败,请检查输入的合约代码是否正确!"), cbbEntrustCode_);
        return false;
    }
    setFieldText(order.FuturesAccount, tradeCode);

    const QString side = cbbEntrustBS_->currentText().trimmed();
    if (side.isEmpty()) {
        error(msg(u"请选择买卖方向！"), cbbEntrustBS_);
        return false;
    }
    // Brings bsCode_ in line with the box without the price link. With it, a changed side could
    // replace the price the user is about to send.
    sideChanged(false);
    setFieldText(order.EntrustBS, bsCode_);

    const QString kp = cbbEntrustKP_->currentText().trimmed();
    if (kp.isEmpty()) {
        error(msg(u"请选择开平方向！"), cbbEntrustKP_);
        return false;
    }
    // Items start with their code, so "4 平今仓" gives "4". A text that starts with no known code
    // leaves kpCode_ as it was.
    if (QStringLiteral("12456").contains(kp.at(0)))
        kpCode_ = kp.left(1);
    // Close today exists only on "F3"; items left from another contract offer it elsewhere
    // until this contract's check rebuilds them.
    if (exchType != QLatin1String("F3") && (kpCode_ == QLatin1String("4") || kpCode_ == QLatin1String("6"))) {
        error(msg(u"请选择开平方向！"), cbbEntrustKP_);
        return false;
    }
    setFieldText(order.FuturesDirection, kpCode_);

    QString priceText = edtEntrustPrice_->text().trimmed();
    if (priceText.isEmpty()) {
        error(msg(u"请输入委托价格！"), edtEntrustPrice_);
        return false;
    }
    const auto price = EntryPrice::Parse(priceText);
    if (!price) {
        error(msg(u"请输入正确的委托价格！"), edtEntrustPrice_);
        return false;
    }
    if (*price > EntryPrice::kSystemLimit) {
        error(msg(u"委托价格超出系统限制！"), edtEntrustPrice_);
        return false;
    }
    // For a contract that is not the checked one the limits are taken as empty, which switches the
    // range check below off.
    const QString up = checked ? lbledtUpLimit_->text().trimmed() : QString();
    const QString down = checked ? lbledtDownLimit_->text().trimmed() : QString();
    // A price at or below kMarketLimit means a market order and has no place between the limits,
    // so it is let through here and dealt with by the next step.
    if (!up.isEmpty() && !down.isEmpty() && *price > EntryPrice::kMarketLimit) {
        const auto upUnits = EntryPrice::Parse(up), downUnits = EntryPrice::Parse(down);
        if ((downUnits && *price < *downUnits) || (upUnits && *price > *upUnits)) {
            error(msg(u"委托价格超出涨跌停价！"), edtEntrustPrice_);
            return false;
        }
    }
    // On "F3" a market order is turned into a limit order at the far limit: with limits 4100 and
    // 3900, a buy priced 0 goes out at 4100 and a sell at 3900.
    if (exchType == QLatin1String("F3") && *price <= EntryPrice::kMarketLimit) {
        const QString limit = bsCode_ == QLatin1String("1") ? up : down;
        // Without a limit (no check answer yet) the order would leave with an empty price.
        // The compact window has no limit conversion: a market order there is always refused.
        if (compact_ || !host_.Preferences().ShfeMOrderToHLPrice || !EntryPrice::Parse(limit)) {
            error(msg(u"该市场暂不支持市价委托！"), edtEntrustPrice_);
            return false;
        }
        // The box is rewritten too, so the screen shows the price that is really sent.
        edtEntrustPrice_->setText(limit);
        priceText = limit;
    }
    setFieldText(order.Price, priceText);

    const QString amountText = edtEntrustAmount_->text().trimmed();
    if (amountText.isEmpty()) {
        error(msg(u"请输入委托手数！"), edtEntrustAmount_);
        return false;
    }
    if (!EntryPrice::ParseAmount(amountText)) {
        error(msg(u"请正确输入委托手数！"), edtEntrustAmount_);
        return false;
    }
    setFieldText(order.Amount, amountText);
    setFieldText(order.HedgeType, chkHedge_->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    setFieldText(order.ExchType, exchType);
    setFieldText(order.BranchNo, op.BranchNo);
    // Takes an earlier complaint off the status line now that all checks have passed.
    host_.ShowReturnMsg(1, QString());
    return true;
}

// The flag and the disabled buttons work together: btnMarketOrderClick calls btnEntrustClick
// directly, and both test the flag. Each way out of a send must come back here with false, or the
// panel stays locked.
void TEntryPanel::setSending(bool sending) {
    sending_ = sending;
    btnEntrust_->setEnabled(!sending);
    btnMarketOrder_->setEnabled(!sending);
    btnPreEntrust_->setEnabled(!sending);
}

// Ends a send that needs no correction or whose input is to be kept. With clear set, price and
// amount are emptied unless the preference keeps them; contract, side and direction stay for the
// next order.
void TEntryPanel::finishSend(bool clear) {
    if (clear && !host_.Preferences().DonotClearLastEntrustData) {
        edtEntrustPrice_->clear();
        edtEntrustAmount_->clear();
    }
    setSending(false);
    FocusFirstEntryField();
}

void TEntryPanel::btnEntrustClick() {
    if (sending_)
        return;
    // Locked before the checks and the confirmation, because the dialog may let further clicks in
    // while it waits and a second press must not start a second order.
    setSending(true);
    TEntrustReqParam order;
    if (!ValidateEntrust(order)) {
        setSending(false);
        return;
    }
    if (!host_.IsTradeLinkUp()) {
        PromptService::instance().warning(QStringLiteral("交易服务器断开连接，请稍候重试！"), QStringLiteral("操作提示"));
        setSending(false);
        return;
    }
    // exchType_ can be relied on here: validation for sending has just made sure that it belongs
    // to the contract in the box.
    if (exchType_ == QLatin1String("F3") && kpCode_ == QLatin1String("6")) {
        // The buttons stay disabled until the positions came and the parts were placed.
        if (!placer_.SplitCloseTodayOrder(order, [this](bool ok) {
                // A split counts as done when all its parts were sent. Otherwise the fields keep
                // their contents and just the lock is lifted.
                if (ok)
                    finishSend(true);
                else
                    setSending(false);
            }))
            setSending(false);
        return;
    }
    // A No to the question comes back as Declined and is treated below like a finished order:
    // price and amount are cleared, unless the preference keeps them. The page switch needs a
    // really sent order.
    const TPlaceOutcome r = placer_.PlaceEntrust(order, false);
    // The compact window stands in for the hidden main window: it switches no trade page.
    if (r == TPlaceOutcome::Sent && !compact_ && host_.Preferences().AutoJumpToQuery && !host_.OrderPageShowing())
        host_.ShowOrderPage();
    // A refused send keeps the order on the screen, as it was not sent.
    finishSend(r != TPlaceOutcome::Failed);
}

void TEntryPanel::btnMarketOrderClick() {
    if (sending_)
        return;
    // Price 0 is what makes it a market order; from there it takes the ordinary road with the same
    // checks. The price box keeps the 0 when the order is refused, and the lock is tested first so
    // that an order under way keeps its price on the screen.
    setPriceText(QStringLiteral("0"), false);
    btnEntrustClick();
}

// ---- the contract and its answers -----------------------------------------------------------

void TEntryPanel::QueryContractInfo(const QString& code) {
    TFuturesK3Comm* comm = host_.TradeComm();
    if (!comm || !host_.IsTradeLinkUp())
        return;
    auto order = zeroRecord<TEntrustReqParam>();
    TEntrustPlacer::FillEntrustHeader(host_.EntrySession(), order);
    setFieldText(order.ContractCode, code.trimmed());
    comm->SendCheckContract(order);
}

// Asks how many lots are possible for the order as it stands. Side and direction come from bsCode_
// and kpCode_, not from the boxes, so callers refresh these first. PanelShowAmounts puts the
// answer into the two amount boxes.
void TEntryPanel::QueryMaxEnableAmount() {
    TFuturesK3Comm* comm = host_.TradeComm();
    if (!comm || !host_.IsTradeLinkUp())
        return;
    auto order = zeroRecord<TEntrustReqParam>();
    TEntrustPlacer::FillEntrustHeader(host_.EntrySession(), order);
    setFieldText(order.ContractCode, cbbEntrustCode_->currentText().trimmed());
    setFieldText(order.EntrustBS, bsCode_);
    setFieldText(order.FuturesDirection, kpCode_);
    setFieldText(order.Price, edtEntrustPrice_->text().trimmed());
    setFieldText(order.HedgeType, chkHedge_->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    comm->SendCheckEntrustPrice(order);
}

void TEntryPanel::ShowContractInfo(const TContractCheckAnswer* a) {
    if (!a) {
        clearInfo();
        return;
    }
    const QStringList lines = host_.EntrySession().contractLines();
    const QString code = cbbEntrustCode_->currentText().trimmed();
    const auto price = [&](double value) {
        return TPriceFormat::FormatPrice(lines, code, a->PriceStepValue, value);
    };
    const auto priceOf = [&](const QString& text) {
        // A missing price must stay an empty text and not become a formatted number:
        // ValidateEntrust and priceExited take an empty limit box as "no limit known".
        return text.isEmpty() ? QString() : price(TPriceFormat::CellNumber(text));
    };
    lbledtUpLimit_->setText(priceOf(a->UpLimit));
    lbledtDownLimit_->setText(priceOf(a->DownLimit));
    lbledtBuyPrice_->setText(priceOf(a->BuyHigh));
    lbledtSellPrice_->setText(priceOf(a->SaleLow));
    lbledtEnableMoney_->setText(TToolKit::FormatMoney(TPriceFormat::CellNumber(a->EnableBalance)));
    lbledtHoldInfo_->setText(QString::number(TPriceFormat::CellInteger(a->BuyAmount)) + u'/' +
                             QString::number(TPriceFormat::CellInteger(a->SaleAmount)));
    // The quote is subscribed once the figures are shown, and only when there is a code to
    // subscribe.
    if (!code.isEmpty())
        host_.SubscribeQuote(code);
}

void TEntryPanel::ShowEnableBalance(double enableBalance) {
    // An empty box means that no checked contract is on show, and a pushed balance must not make
    // it look otherwise. So the figure is replaced but never introduced here; an infinite or
    // undefined value is dropped.
    if (!lbledtEnableMoney_->text().isEmpty() && std::isfinite(enableBalance))
        lbledtEnableMoney_->setText(TToolKit::FormatMoney(enableBalance));
}

void TEntryPanel::ShowHoldAmounts(long long buy, long long sell) {
    // Same rule as for the balance: the amounts are renewed only where a contract check has
    // already put some.
    if (!lbledtHoldInfo_->text().isEmpty())
        lbledtHoldInfo_->setText(QString::number(buy) + u'/' + QString::number(sell));
}

QString TEntryPanel::LookupContractCode(const QString& typed) const {
    return ContractList::listedCode(host_.EntrySession().contractLines(), typed);
}

void TEntryPanel::GetTradeCode(const QString& exchType, const QString& codeToSelect) {
    Session& s = host_.EntrySession();
    const std::vector<TTradeCodeInfo> codes = s.tradeCodes();
    // Nothing is loaded yet: the list is requested for a later attempt, and this call ends with
    // the old accounts and tradeCodeExch_ unchanged.
    if (codes.empty()) {
        if (TFuturesK3Comm* comm = host_.TradeComm(); comm && host_.IsTradeLinkUp())
            comm->SendQueryTradeCode(s.loginInfo());
        host_.ShowReturnMsg(0, msg(u"获取交易编码失败!"));
        return;
    }
    // Noted before the filtering, so it names this exchange even when no account matches. The box
    // is then empty, and ValidateEntrust stops the order at its empty trade code.
    tradeCodeExch_ = exchType;
    cbbFutuAccount_->clear();
    int selected = -1;
    for (const TTradeCodeInfo& c : codes) {
        if (gbk::fromField(c.ExchType).trimmed() != exchType)
            continue;
        const QString account = gbk::fromField(c.FuturesAccount).trimmed();
        QString item = account;
        // On "F4" the rights field tells the items apart, so it is written behind the account.
        // Empty or "A" gives 投机, "B" 套保 and "C" 套利; an entry with other rights is left out.
        if (exchType == QLatin1String("F4")) {
            const QString rights = fieldText(c.FuturesRights).trimmed();
            if (rights.isEmpty() || rights == QLatin1String("A"))
                item += u'|' + dict(QStringLiteral("投机"));
            else if (rights == QLatin1String("B"))
                item += u'|' + dict(QStringLiteral("套保"));
            else if (rights == QLatin1String("C"))
                item += u'|' + dict(QStringLiteral("套利"));
            else
                continue;
        }
        cbbFutuAccount_->addItem(item);
        // The index is taken from the box and not from the loop, as skipped entries would shift
        // it. The first match wins when several items share an account.
        if (selected < 0 && !codeToSelect.isEmpty() && account == codeToSelect.trimmed())
            selected = cbbFutuAccount_->count() - 1;
    }
    if (cbbFutuAccount_->count() == 0) {
        host_.ShowReturnMsg(0, msg(u"获取交易编码失败,请检查输入的合约代码是否正确!"));
        return;
    }
    // An unknown or empty wish selects the first account, so a filled box is never left without a
    // selection.
    cbbFutuAccount_->setCurrentIndex(codeToSelect.isEmpty() || selected < 0 ? 0 : selected);
}

// Maps a key to one of 36 places: "0" to "9" give 0 to 9, "A" to "Z" give 10 to 35, so "c" gives
// 12. Other keys give an empty text. The preference list must hold all 36 entries.
QString TEntryPanel::QuickCodeFor(QChar key) const {
    const QChar k = key.toUpper();
    const int i = k.isDigit() ? k.unicode() - u'0' : (k >= u'A' && k <= u'Z') ? k.unicode() - u'A' + 10 : -1;
    return i < 0 ? QString() : host_.Preferences().CodeShortcuts[i];
}

// Uses the same key places as QuickCodeFor, but reads the product list.
QString TEntryPanel::QuickModeFor(QChar key) const {
    const QChar k = key.toUpper();
    const int i = k.isDigit() ? k.unicode() - u'0' : (k >= u'A' && k <= u'Z') ? k.unicode() - u'A' + 10 : -1;
    return i < 0 ? QString() : host_.Preferences().ProductShortcuts[i];
}

void TEntryPanel::ApplyCodeShortcut() {
    const QString text = cbbEntrustCode_->currentText();
    // This runs on each edit, so a shortcut is recognised while its character stands alone in the
    // box; longer texts are left as typed.
    if (text.size() != 1)
        return;
    const TUserPreferences& p = host_.Preferences();
    // When both preferences are on, the contract shortcuts win and the product shortcuts are not
    // looked at.
    const QString entry = p.UseQuickCode ? QuickCodeFor(text.at(0)) : p.UseQuickMode ? QuickModeFor(text.at(0)) : QString();
    if (entry.isEmpty())
        return;
    // The guard keeps this write from running codeChanged a second time inside itself. The text is
    // then selected, so that the next key typed replaces it.
    settingCode_ = true;
    cbbEntrustCode_->setEditText(entry);
    settingCode_ = false;
    cbbEntrustCode_->lineEdit()->selectAll();
}

// ---- the code box -------------------------------------------------------------------------

void TEntryPanel::codeChanged() {
    // Price and amount belonged to the previous contract and must not be carried over to the new
    // one.
    edtEntrustPrice_->clear();
    edtEntrustAmount_->clear();
    host_.ShowReturnMsg(1, QString());
    ApplyCodeShortcut();
    // 1 means that the contract still needs a check: codeExited asks for one only in this state,
    // and PanelApplyContractCheck sets it back to 0. checkedCode_ is left alone, as
    // ValidateEntrust compares it with the box.
    codeTag_ = 1;
    clearInfo();
    // Done after the shortcut was applied, so the completion list searches for the expanded text
    // and not for the single key.
    if (host_.CodeCompletionLoaded() && pnlautocode_->isVisible()) {
        if (cbbEntrustCode_->currentText().isEmpty())
            pnlautocode_->hide();
        else
            host_.HandTextToCodeCompletion(cbbEntrustCode_->currentText());
    }
}

void TEntryPanel::codeEntered() {
    // Tab goes from the code straight to the side.
    cbbFutuAccount_->setFocusPolicy(Qt::ClickFocus);
}

void TEntryPanel::codeExited() {
    // Restored before the early return, or the trade code box would stay out of the Tab order
    // after a visit that changed nothing.
    cbbFutuAccount_->setFocusPolicy(Qt::StrongFocus);
    const QString typed = cbbEntrustCode_->currentText().trimmed();
    if (codeTag_ != 1 || typed.isEmpty())
        return;
    const QString code = LookupContractCode(typed);
    // Compared with the untrimmed text, so that stray blanks around an otherwise right code are
    // removed as well.
    if (code != cbbEntrustCode_->currentText()) {
        settingCode_ = true;
        cbbEntrustCode_->setEditText(code);
        settingCode_ = false;
    }
    // codeTag_ stays 1 until the answer arrives, so leaving the box again before that repeats the
    // question. The trade codes below do not wait for it, because the local contract list already
    // names the exchange.
    QueryContractInfo(code);
    host_.SelectPriceRow(code);
    if (const auto line = ContractList::findLine(host_.EntrySession().contractLines(), code))
        GetTradeCode(line->section(u',', 0, 0).trimmed(), QString());
}

void TEntryPanel::codeDropDown() {
    const TUserPreferences& p = host_.Preferences();
    const QString text = cbbEntrustCode_->currentText();
    // Clearing the list also wipes the edited text, so that is saved and put back. The guard
    // covers both changes; otherwise opening the list would empty price and amount.
    settingCode_ = true;
    cbbEntrustCode_->clear();
    if (p.UseQuickCode || p.UseQuickMode) {
        QStringList seen;
        // The list is rebuilt at each opening and so follows the preferences. Blank entries and
        // repeats are dropped: "a2501" and " a2501" make one item.
        for (const QString& entry : p.UseQuickCode ? p.CodeShortcuts : p.ProductShortcuts)
            if (!entry.trimmed().isEmpty() && !seen.contains(entry.trimmed())) {
                seen << entry.trimmed();
                cbbEntrustCode_->addItem(entry.trimmed());
            }
    }
    cbbEntrustCode_->setEditText(text);
    settingCode_ = false;
}

void TEntryPanel::SetContract(const QString& code) {
    // Not guarded, so a different code runs codeChanged like typing: price, amount and information
    // are emptied and the contract is marked for a check. The check itself is not asked here.
    cbbEntrustCode_->setEditText(code);
}

// Puts a complete order into the panel. The order of steps matters: the exchange decides the
// accounts and the open/close items, the direction needs those items, and price and amount go in
// last. Until then the price is empty, so the side and direction changes ask no amounts, and one
// query at the end covers the finished order.
void TEntryPanel::FillOrder(const QString& contract, const QString& tradeCode, const QString& side,
                            const QString& direction, bool hedge, const QString& price, const QString& amount) {
    const QString code = contract.trimmed();
    if (code != cbbEntrustCode_->currentText().trimmed()) {
        settingCode_ = true;
        cbbEntrustCode_->setEditText(code);
        settingCode_ = false;
        clearInfo();
    }
    // Price and amount are emptied before the side changes: they are still the last order's,
    // perhaps of another contract, and the side change would ask the possible amount with
    // them.
    edtEntrustPrice_->clear();
    edtEntrustAmount_->clear();
    codeTag_ = 1;
    QueryContractInfo(code);
    if (const auto line = ContractList::findLine(host_.EntrySession().contractLines(), code)) {
        const QString exch = line->section(u',', 0, 0).trimmed();
        GetTradeCode(exch, tradeCode);
        // The open/close items of the exchange, so that a close-today order finds its item.
        setKPItems(exch);
    }
    // The side change would otherwise fetch a price from the quote, while the caller brings its
    // own.
    priceLinkOff_ = true;
    SetSide(side);
    priceLinkOff_ = false;
    SetDirection(direction);
    // The box is disabled for "F4", and its state must then stay as the contract check set it.
    if (chkHedge_->isEnabled())
        chkHedge_->setChecked(hedge);
    setPriceText(price.trimmed(), false);
    edtEntrustAmount_->setText(amount.trimmed());
    // Without a price (a position's close waits for the check's best price) there is nothing
    // to ask.
    if (!price.trimmed().isEmpty())
        QueryMaxEnableAmount();
}

void TEntryPanel::SetSide(const QString& code) {
    // Whatever is not "2" counts as a buy. A moved index already runs sideChanged through its
    // signal; the call below covers the case where the index stayed. On the second run the side no
    // longer differs, so the quote is not read twice.
    cbbEntrustBS_->setCurrentIndex(code == QLatin1String("2") ? 1 : 0);
    sideChanged();
}

void TEntryPanel::SetDirection(const QString& code) {
    // Matches by the leading code. When the exchange does not offer it, as "4" outside "F3", the
    // present item stays selected.
    for (int i = 0; i < cbbEntrustKP_->count(); ++i)
        if (cbbEntrustKP_->itemText(i).startsWith(code)) {
            cbbEntrustKP_->setCurrentIndex(i);
            break;
        }
    // Called here as well because an unchanged index sends no signal, and kpCode_ and the amounts
    // must be renewed all the same.
    directionChanged();
}

// ---- side, direction, price ----------------------------------------------------------------

void TEntryPanel::setSideColours() {
    const bool buy = bsCode_ == QLatin1String("1");
    QPalette p = cbbEntrustBS_->palette();
    p.setColor(QPalette::Text, buy ? QColor(0x80, 0, 0) : QColor(0, 0x80, 0));
    p.setColor(QPalette::ButtonText, buy ? QColor(0x80, 0, 0) : QColor(0, 0x80, 0));
    cbbEntrustBS_->setPalette(p);
    // The tint shows only because buildControls turned on automatic background filling; the Window
    // colour is what that filling uses.
    QPalette back = palette();
    back.setColor(QPalette::Window, buy ? QColor(0xFF, 0xEE, 0xEE) : QColor(0xEA, 0xF8, 0xEA));
    setPalette(back);
}

// Takes the side from the digit in the item, which is the same in all languages. With runPriceLink
// false it just refreshes the code and the colours, as validation needs; otherwise price and
// possible amounts follow the side.
void TEntryPanel::sideChanged(bool runPriceLink) {
    const QString text = cbbEntrustBS_->currentText();
    const QString before = bsCode_;
    if (text.contains(u'1'))
        bsCode_ = QStringLiteral("1");
    else if (text.contains(u'2'))
        bsCode_ = QStringLiteral("2");
    setSideColours();
    if (!runPriceLink)
        return;
    // The price is fetched only on a real change of side, and before the amounts are asked, so
    // that the query carries the new price.
    if (bsCode_ != before && !priceLinkOff_)
        PriceFromQuote();
    clearAmounts();
    if (!cbbEntrustCode_->currentText().trimmed().isEmpty() && !edtEntrustPrice_->text().trimmed().isEmpty())
        QueryMaxEnableAmount();
}

void TEntryPanel::directionChanged() {
    const QString text = cbbEntrustKP_->currentText();
    if (!text.isEmpty() && QStringLiteral("12456").contains(text.at(0)))
        kpCode_ = text.left(1);
    // The possible amounts depend on the direction, so the old ones are removed even when contract
    // or price is missing and no new query follows.
    clearAmounts();
    if (!cbbEntrustCode_->currentText().trimmed().isEmpty() && !edtEntrustPrice_->text().trimmed().isEmpty())
        QueryMaxEnableAmount();
}

// Runs when the price box loses the focus. Its complaints are advice: the focus is not pulled back
// and nothing is blocked, but the amount boxes stay empty until a price passes. ValidateEntrust
// checks again before an order leaves.
void TEntryPanel::priceExited() {
    clearAmounts();
    const QString text = edtEntrustPrice_->text().trimmed();
    if (cbbEntrustCode_->currentText().trimmed().isEmpty() || cbbEntrustBS_->currentText().isEmpty() ||
        cbbEntrustKP_->currentText().isEmpty() || text.isEmpty())
        return;
    auto price = EntryPrice::Parse(text);
    if (!price) {
        host_.ShowReturnMsg(0, msg(u"请输入正确的委托价格！"));
        return;
    }
    // The price is brought onto the contract's price step when one is known and the price can be
    // counted in it. The box is rewritten just when the formatted text differs from what was
    // typed.
    if (const auto tick = EntryPrice::TickOfTag(udEntrustPrice_->Tag))
        if (const auto snapped = EntryPrice::Snap(*price, *tick)) {
            price = snapped;
            if (EntryPrice::Format(*price) != text)
                edtEntrustPrice_->setText(EntryPrice::Format(*price));
        }
    if (*price > EntryPrice::kSystemLimit) {
        host_.ShowReturnMsg(0, msg(u"委托价格超出系统限制！"));
        return;
    }
    const auto up = EntryPrice::Parse(lbledtUpLimit_->text()), down = EntryPrice::Parse(lbledtDownLimit_->text());
    // Both limits must be known, and market prices are exempt, as in ValidateEntrust.
    if (up && down && *price > EntryPrice::kMarketLimit && (*price < *down || *price > *up)) {
        host_.ShowReturnMsg(0, msg(u"委托价格超出涨跌停价！"));
        return;
    }
    QueryMaxEnableAmount();
}

void TEntryPanel::udEntrustPriceClick(bool up) {
    // Without a usable step in the tag one thousandth is taken. Into an empty box either arrow
    // puts exactly one tick.
    const Units tick = EntryPrice::TickOfTag(udEntrustPrice_->Tag).value_or(EntryPrice::kScale / 1000);
    const QString text = edtEntrustPrice_->text().trimmed();
    if (text.isEmpty()) {
        setPriceText(EntryPrice::Format(tick), false);
        edtEntrustPrice_->setFocus();
        return;
    }
    const auto price = EntryPrice::Parse(text);
    if (!price) {
        PromptService::instance().error(QStringLiteral("委托价格输入非法！"), QStringLiteral("错误信息"));
        edtEntrustPrice_->setFocus();
        // Text that is no price is replaced by 0 after the message, so that the next click has a
        // number to start from.
        setPriceText(QStringLiteral("0"), false);
        return;
    }
    // At the floor the down arrow does nothing except keep the focus in the box.
    if (!up && *price <= EntryPrice::kStepFloor) {
        edtEntrustPrice_->setFocus();
        return;
    }
    // A price too large to count in ticks stays as typed: stepping it from one tick would
    // turn it into a different order.
    const auto snapped = EntryPrice::Snap(*price, tick);
    if (!snapped) {
        PromptService::instance().error(QStringLiteral("委托价格超出系统限制！"), QStringLiteral("错误信息"));
        edtEntrustPrice_->setFocus();
        return;
    }
    // Stepping starts from the snapped price, so the result stays on the contract's grid even when
    // the typed price lay between two ticks.
    setPriceText(EntryPrice::Format(up ? EntryPrice::StepUp(*snapped, tick) : EntryPrice::StepDown(*snapped, tick)),
                 false);
    edtEntrustPrice_->setFocus();
}

void TEntryPanel::udEntrustAmountClick(bool up) {
    const QString text = edtEntrustAmount_->text().trimmed();
    // Both arrows start an empty amount at 1.
    if (text.isEmpty()) {
        edtEntrustAmount_->setText(QStringLiteral("1"));
        edtEntrustAmount_->setFocus();
        return;
    }
    const auto amount = EntryPrice::ParseAmount(text);
    if (!amount) {
        PromptService::instance().error(QStringLiteral("委托手数输入非法！"), QStringLiteral("错误信息"));
        edtEntrustAmount_->setFocus();
        return;
    }
    long long lots = *amount;
    // Down stops at one lot: 2 becomes 1, and 1 stays 1. A typed 0 is not lowered either, while up
    // makes it 1.
    if (up)
        lots += 1;
    else if (lots > 1)
        lots -= 1;
    edtEntrustAmount_->setText(QString::number(lots));
    edtEntrustAmount_->setFocus();
}

void TEntryPanel::setPriceText(const QString& text, bool select) {
    edtEntrustPrice_->setText(text);
    if (select)
        edtEntrustPrice_->selectAll();
}

// Called when side, direction or price may have changed, since the two amounts were answered for
// the former combination.
void TEntryPanel::clearAmounts() {
    lbledtEnableAmount_->clear();
    lbledtMaxEnableAmount_->clear();
}

// Emptying has a meaning beyond the screen: empty limits switch the range checks off, and empty
// money and position boxes make later pushed figures be ignored.
void TEntryPanel::clearInfo() {
    for (QLineEdit* e : {lbledtBuyPrice_, lbledtSellPrice_, lbledtEnableMoney_, lbledtHoldInfo_, lbledtEnableAmount_,
                         lbledtMaxEnableAmount_, lbledtDownLimit_, lbledtUpLimit_})
        e->clear();
}

// The order is part of the contract between Contents and SetContents, which store and restore the
// texts by position.
QList<QLineEdit*> TEntryPanel::infoBoxes() const {
    return {lbledtBuyPrice_,      lbledtSellPrice_,        lbledtEnableMoney_, lbledtHoldInfo_,
            lbledtEnableAmount_, lbledtMaxEnableAmount_, lbledtDownLimit_,   lbledtUpLimit_};
}

QString TEntryPanel::ContractText() const {
    return cbbEntrustCode_->currentText().trimmed();
}

// A snapshot for SetContents. Besides the visible texts it carries the check state: exchange,
// checked code, price step and tag. Without these the restored panel would refuse to send until a
// new check had come back.
TEntryPanelContents TEntryPanel::Contents() const {
    TEntryPanelContents c;
    c.SideIndex = cbbEntrustBS_->currentIndex();
    c.Contract = cbbEntrustCode_->currentText();
    c.TradeCodeIndex = cbbFutuAccount_->currentIndex();
    for (int i = 0; i < cbbFutuAccount_->count(); ++i)
        c.TradeCodes << cbbFutuAccount_->itemText(i);
    c.TradeCodeExch = tradeCodeExch_;
    c.HedgeEnabled = chkHedge_->isEnabled();
    c.HedgeChecked = chkHedge_->isChecked();
    for (int i = 0; i < cbbEntrustKP_->count(); ++i)
        if (!c.Directions.contains(cbbEntrustKP_->itemText(i)))
            c.Directions << cbbEntrustKP_->itemText(i);
    c.DirectionIndex = cbbEntrustKP_->currentIndex();
    c.DirectionCode = kpCode_;
    c.Price = edtEntrustPrice_->text();
    c.Amount = edtEntrustAmount_->text();
    for (const QLineEdit* e : infoBoxes())
        c.Info << e->text();
    c.PriceTick = udEntrustPrice_->Tag;
    c.ExchType = exchType_;
    c.CheckedCode = checkedCode_;
    c.CodeTag = codeTag_;
    return c;
}

void TEntryPanel::SetContents(const TEntryPanelContents& c) {
    // The texts are put as they were: no change handler may clear price and amount or ask
    // a check on the way; the side change runs once all is in place.
    {
        // The blockers silence the boxes themselves, while settingCode_ guards codeChanged
        // separately. Both end before the side change below.
        QSignalBlocker blockBS(cbbEntrustBS_), blockCode(cbbEntrustCode_), blockKP(cbbEntrustKP_),
            blockPrice(edtEntrustPrice_);
        cbbEntrustBS_->setCurrentIndex(c.SideIndex >= 0 && c.SideIndex < cbbEntrustBS_->count() ? c.SideIndex : 0);
        settingCode_ = true;
        cbbEntrustCode_->setEditText(c.Contract);
        settingCode_ = false;
        // A negative index means that the snapshot had no account selected; the accounts already
        // in this box then stay, together with their exchange.
        if (c.TradeCodeIndex >= 0) {
            cbbFutuAccount_->clear();
            cbbFutuAccount_->addItems(c.TradeCodes);
            cbbFutuAccount_->setCurrentIndex(c.TradeCodeIndex);
            tradeCodeExch_ = c.TradeCodeExch;
        }
        chkHedge_->setEnabled(c.HedgeEnabled);
        chkHedge_->setChecked(c.HedgeChecked);
        cbbEntrustKP_->clear();
        cbbEntrustKP_->addItems(c.Directions);
        cbbEntrustKP_->setCurrentIndex(c.DirectionIndex);
        // Set by hand, because the blocked box does not run directionChanged.
        kpCode_ = c.DirectionCode;
        edtEntrustPrice_->setText(c.Price);
        edtEntrustAmount_->setText(c.Amount);
        const QList<QLineEdit*> boxes = infoBoxes();
        // Boxes for which the snapshot has no text are emptied rather than left with old figures.
        for (int i = 0; i < boxes.size(); ++i)
            boxes[i]->setText(i < c.Info.size() ? c.Info[i] : QString());
    }
    // The tag counts thousandths, so the fallback of 1 is a step of 0.001.
    udEntrustPrice_->Tag = c.PriceTick > 0 ? c.PriceTick : 1;
    exchType_ = c.ExchType;
    checkedCode_ = c.CheckedCode;
    codeTag_ = c.CodeTag;
    // The side handler still has to run for bsCode_, the colours and a fresh amount query. The
    // link is off meanwhile, so that the restored price survives.
    priceLinkOff_ = true;
    sideChanged();
    priceLinkOff_ = false;
}

// Rebuilds the open/close items for an exchange and tries to keep the chosen direction. Codes "4"
// and "6" exist on "F3" only, and "6" also needs its preference.
void TEntryPanel::setKPItems(const QString& exchType) {
    const QString selected = kpCode_;
    const bool shanghai = exchType == QLatin1String("F3");
    QStringList items{QStringLiteral("1 ") + dict(QStringLiteral("开仓")), QStringLiteral("2 ") + dict(QStringLiteral("平仓"))};
    if (shanghai) {
        items << QStringLiteral("4 ") + dict(QStringLiteral("平今仓"));
        if (host_.Preferences().OpenDropTodayAndHis)
            items << QStringLiteral("6 ") + dict(QStringLiteral("平今+平仓"));
    }
    // Clearing and refilling would run directionChanged on passing states and ask the server for
    // amounts each time.
    QSignalBlocker block(cbbEntrustKP_);
    cbbEntrustKP_->clear();
    cbbEntrustKP_->addItems(items);
    // The fallback is the open item. With "4" chosen on "F3" and a change to "F1", no item
    // matches, so index 0 is selected.
    int index = 0;
    for (int i = 0; i < items.size(); ++i)
        if (items[i].startsWith(selected))
            index = i;
    cbbEntrustKP_->setCurrentIndex(index);
    // Read back from the box, so that the cached code follows a fallback: in that example "4"
    // becomes "1".
    kpCode_ = cbbEntrustKP_->currentText().left(1);
}

// ---- IOrderPanelSink ------------------------------------------------------------------------

TOrderWindowsState TEntryPanel::OrderWindowsState() const {
    // The host reports on the other windows first; contract and direction are then overwritten
    // with what this panel shows.
    TOrderWindowsState state = host_.OtherOrderWindowsState();
    state.PanelContract = cbbEntrustCode_->currentText().trimmed();
    state.PanelDirection = kpCode_;
    return state;
}

// This and the forwarding methods after it concern other order windows and change nothing in the
// panel. When the host has no such receiver, the notice is dropped.
void TEntryPanel::SetLookupExchange(const QString& exchType) {
    if (IOrderPanelSink* other = host_.OtherOrderWindows())
        other->SetLookupExchange(exchType);
}
void TEntryPanel::MiniShowContractCheck(bool ok, const TContractCheckAnswer& answer) {
    if (IOrderPanelSink* other = host_.OtherOrderWindows())
        other->MiniShowContractCheck(ok, answer);
}
void TEntryPanel::MiniSetHint(int kind, const QString& text) {
    if (IOrderPanelSink* other = host_.OtherOrderWindows())
        other->MiniSetHint(kind, text);
}
void TEntryPanel::MiniShowEntrustAnswer(bool ok, const QString& text) {
    if (IOrderPanelSink* other = host_.OtherOrderWindows())
        other->MiniShowEntrustAnswer(ok, text);
}
void TEntryPanel::MiniShowAmounts(std::int64_t available, std::int64_t maximum) {
    if (IOrderPanelSink* other = host_.OtherOrderWindows())
        other->MiniShowAmounts(available, maximum);
}
void TEntryPanel::ModiPriceSetLimits(const TContractCheckAnswer& answer) {
    if (IOrderPanelSink* other = host_.OtherOrderWindows())
        other->ModiPriceSetLimits(answer);
}
void TEntryPanel::ReverseOpenApplyCheck(const QString& price, const TContractCheckAnswer& answer) {
    if (IOrderPanelSink* other = host_.OtherOrderWindows())
        other->ReverseOpenApplyCheck(price, answer);
}
void TEntryPanel::LockApplyCheck(const QString& price, const TContractCheckAnswer& answer) {
    if (IOrderPanelSink* other = host_.OtherOrderWindows())
        other->LockApplyCheck(price, answer);
}

// Takes back all that rested on a check. With checkedCode_ empty no order can be sent for the
// contract until a check succeeds. The 0 left in the price box counts as "no price", so the next
// good answer may replace it with the last price.
void TEntryPanel::PanelContractCheckFailed() {
    lbledtUpLimit_->clear();
    lbledtDownLimit_->clear();
    cbbFutuAccount_->clear();
    tradeCodeExch_.clear();
    checkedCode_.clear();
    exchType_.clear();
    setPriceText(QStringLiteral("0"), true);
}

// Takes over the rules of the checked contract. Exchange and items come first, then the contract
// is recorded as checked, and the figures and price step follow. A pending request for the
// opposing price is served last, so that it overrides the last price filled in on the way.
void TEntryPanel::PanelApplyContractCheck(const TContractCheckAnswer& a) {
    exchType_ = a.ExchType;
    host_.PanelContractChecked(a);
    QString code = cbbEntrustCode_->currentText().trimmed();
    if (!code.isEmpty()) {
        // Contract codes are written in upper case on "F1" and "F4" and in lower case on "F2" and
        // "F3": "sr501" becomes "SR501" and "CU2501" becomes "cu2501". On other exchanges the text
        // stays as entered.
        if (a.ExchType == QLatin1String("F1") || a.ExchType == QLatin1String("F4"))
            code = code.toUpper();
        else if (a.ExchType == QLatin1String("F2") || a.ExchType == QLatin1String("F3"))
            code = code.toLower();
        if (code != cbbEntrustCode_->currentText()) {
            settingCode_ = true;
            cbbEntrustCode_->setEditText(code);
            settingCode_ = false;
        }
        // A price the user has typed is kept; only an empty box or a plain 0 is filled with the
        // last price, and only in fixed price mode.
        const QString price = edtEntrustPrice_->text().trimmed();
        // The compact window leaves an empty price to the user.
        if ((price.isEmpty() || price == QLatin1String("0")) && priceMode_ == 0 && !compact_)
            setPriceText(a.LastPrice, true);
        if (priceMode_ == 1 && !host_.IsQuoteSubscribed(code))
            host_.SubscribeQuote(code);
        setKPItems(a.ExchType);
        if (a.ExchType == QLatin1String("F4")) {
            // "F4" tells hedging apart by the account itself, as the notes written by GetTradeCode
            // show, so the separate box is switched off and cleared.
            chkHedge_->setChecked(false);
            chkHedge_->setEnabled(false);
        } else {
            chkHedge_->setEnabled(true);
        }
        // The accounts are reloaded only for another exchange or an empty box; otherwise an
        // account chosen by the user or by FillOrder would fall back to the first one.
        if (tradeCodeExch_ != a.ExchType || cbbFutuAccount_->currentText().isEmpty())
            GetTradeCode(a.ExchType, QString());
    }
    codeTag_ = 0;
    checkedCode_ = code;
    ShowContractInfo(&a);
    udEntrustPrice_->Tag = a.PriceStepThousandths > 0 ? a.PriceStepThousandths : 1;
    if (opposingPrice_) {
        // The request holds for one answer. A buy takes the lowest selling price and a sell the
        // highest buying price, the side an order would meet at once.
        opposingPrice_ = false;
        setPriceText(bsCode_ == QLatin1String("1") ? a.SaleLow : a.BuyHigh, true);
    }
}

void TEntryPanel::PanelShowAmounts(std::int64_t available, std::int64_t maximum) {
    lbledtEnableAmount_->setText(QString::number(available));
    lbledtMaxEnableAmount_->setText(QString::number(maximum));
}

void TEntryPanel::MarkPanelContractUnchecked() {
    // checkedCode_ stays as it is, so orders may still go out; the next time the code box is left,
    // the check is asked anew.
    codeTag_ = 1;
}

void TEntryPanel::RecheckPanelContract() {
    QueryContractInfo(cbbEntrustCode_->currentText().trimmed());
}

// ---- keys and mouse -------------------------------------------------------------------------

bool TEntryPanel::keyDown(QWidget* control, int key, Qt::KeyboardModifiers modifiers) {
    const TUserPreferences& p = host_.Preferences();
    const bool price = control == edtEntrustPrice_, amount = control == edtEntrustAmount_;
    const auto step = [&](bool up) {
        if (price)
            udEntrustPriceClick(up);
        else if (amount)
            udEntrustAmountClick(up);
    };
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (control == cbbEntrustCode_ && host_.CodeCompletionLoaded()) {
        const bool erase = key == Qt::Key_Backspace || key == Qt::Key_Delete;
        const bool typing = (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z);
        int windowsKey = 0;
        if (enter)
            windowsKey = autocode::kKeyEnter;
        else if (key >= Qt::Key_Left && key <= Qt::Key_Down)
            windowsKey = autocode::kKeyLeft + (key - Qt::Key_Left);
        // The key arrives before the text changes, so the list is opened here and codeChanged
        // hands it the new text afterwards. The key is not used up, or the character would never
        // reach the box.
        if (typing || (erase && !cbbEntrustCode_->currentText().isEmpty())) {
            pnlautocode_->show();
            pnlautocode_->raise();
        } else if (windowsKey != 0 && pnlautocode_->isVisible()) {
            // An open list takes Enter and the arrows for itself, so they neither leave the field
            // nor step through the panel.
            host_.HandKeyToCodeCompletion(windowsKey);
            return true;
        } else if (!erase) {
            pnlautocode_->hide();
        }
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        // With the preference on, up and down move between the fields, even in price and amount;
        // otherwise they step those two and keep their usual effect elsewhere.
        if (p.UPDOWNTAB) {
            int k = key;
            TWidgetToolKit::NavigateUpDown(control, k, modifiers);
            return true;
        }
        if (price || amount) {
            step(key == Qt::Key_Up);
            return true;
        }
        return false;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        if (!p.LEFTRIGHTTAB) {
            // Without field navigation left and right also change price and amount, right being
            // up, so they do not move the cursor in these two boxes.
            if (price || amount) {
                step(key == Qt::Key_Right);
                return true;
            }
            return false;
        }
        int k = key;
        TWidgetToolKit::NavigateLeftRight(control, k, modifiers);
        return true;
    }
    if (enter) {
        if (control == cbbEntrustCode_)
            PriceFromQuote();
        int k = key;
        // Enter moves on like the down key. The left/right way is used only when that is the one
        // navigation switched on.
        if (p.LEFTRIGHTTAB && !p.UPDOWNTAB)
            TWidgetToolKit::NavigateLeftRight(control, k, modifiers);
        else
            TWidgetToolKit::NavigateUpDown(control, k, modifiers);
        return true;
    }
    return false;
}

bool TEntryPanel::eventFilter(QObject* watched, QEvent* event) {
    // Events of the inner line edit are treated as those of the combo box, so the branches below
    // need to know one code box only.
    QObject* target = watched == cbbEntrustCode_->lineEdit() ? cbbEntrustCode_ : watched;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (auto* w = qobject_cast<QWidget*>(target);
            w && (w == cbbEntrustCode_ || w == cbbFutuAccount_ || w == cbbEntrustBS_ || w == cbbEntrustKP_ ||
                  w == edtEntrustPrice_ || w == edtEntrustAmount_)) {
            auto* key = static_cast<QKeyEvent*>(event);
            // An unused key falls through to the base class and reaches the control as usual.
            if (keyDown(w, key->key(), key->modifiers()))
                return true;
        }
        break;
    case QEvent::FocusIn:
        // The combo box and its line edit both see the focus arrive and leave.
        if (target == cbbEntrustCode_ && !codeFocused_) {
            codeFocused_ = true;
            codeEntered();
        }
        break;
    case QEvent::FocusOut:
        // An opening list or menu takes the focus for a moment without the user leaving the field;
        // treating it as an exit would start a contract check or a price check too early.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
            break;
        // The focus may just pass between the box and its line edit, so hasFocus is asked before
        // this counts as leaving.
        if (target == cbbEntrustCode_ && codeFocused_ && !cbbEntrustCode_->hasFocus()) {
            codeFocused_ = false;
            codeExited();
        }
        else if (watched == edtEntrustPrice_)
            priceExited();
        break;
    case QEvent::MouseButtonPress:
        // The caption is a separate label, so a click on it has to switch the check box by hand,
        // and not while that is disabled.
        if (watched == lblHedge_ && chkHedge_->isEnabled())
            chkHedge_->toggle();
        break;
    case QEvent::MouseButtonDblClick:
        if (watched == lblEntrustPrice_) {
            TogglePriceMode();
        } else if (watched == lblFutuAccount_) {
            // A double click on the account caption requests the trade codes again, but only when
            // none have been loaded.
            if (host_.EntrySession().tradeCodes().empty())
                if (TFuturesK3Comm* comm = host_.TradeComm(); comm && host_.IsTradeLinkUp())
                    comm->SendQueryTradeCode(host_.EntrySession().loginInfo());
        } else if (watched == lbledtBuyPrice_ && !lbledtBuyPrice_->text().isEmpty()) {
            // The shown buying price is one to sell at, so it is taken over together with the sell
            // side; the selling price below goes with the buy side. An empty box does nothing.
            setPriceText(lbledtBuyPrice_->text(), false);
            cbbEntrustBS_->setCurrentIndex(1);
        } else if (watched == lbledtSellPrice_ && !lbledtSellPrice_->text().isEmpty()) {
            setPriceText(lbledtSellPrice_->text(), false);
            cbbEntrustBS_->setCurrentIndex(0);
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
