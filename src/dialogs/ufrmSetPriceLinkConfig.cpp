/*
 * Edits one contract's order defaults and turns them into a line of text. Typing a code clears the
 * price step held in a label, and finishing the code looks it up in the contract lines read on
 * show and fills the step in again. Finishing the ticks field or pressing an arrow works out the
 * price offset from ticks and step, though the offset can also be typed by hand. The dialog
 * accepts only after the row passes its checks. The widgets hold the entry itself, so Line() and
 * the checks read them directly.
 */
#include "ufrmSetPriceLinkConfig.h"

#include "foundation/uTranslation.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "uDialogSupport.h"
#include "uPriceLinkDefaults.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// The choice of signal matters in the connections below, because SetEntry and the slots write the
// same fields with setText that the user types into.
TfrmSetPriceLinkConfig::TfrmSetPriceLinkConfig(QString accountFolder, QStringList configured, QWidget* parent)
    : TfrmBaseForm(parent), accountFolder_(std::move(accountFolder)), configured_(std::move(configured)) {
    setObjectName(QStringLiteral("frmSetPriceLinkConfig"));
    setWindowTitle(QStringLiteral("信息设置"));
    edtCodeName_ = NamedEdit("edtCodeName", this);
    edtBuyAmount_ = NamedEdit("edtBuyAmount", this);
    edtSellAmount_ = NamedEdit("edtSellAmount", this);
    edtPrice_ = NamedEdit("edtPrice", this);
    edtPricePoint_ = NamedEdit("edtPricePoint", this);
    AcceptDigitsOnly(edtBuyAmount_);
    // stepTicks reads this text as a whole number and counts from zero when it is anything else.
    AcceptDigitsOnly(edtPricePoint_);
    udPricePointUp_ = new QToolButton(this);
    udPricePointUp_->setObjectName(QStringLiteral("udPricePointUp"));
    udPricePointUp_->setArrowType(Qt::UpArrow);
    udPricePointDown_ = new QToolButton(this);
    udPricePointDown_->setObjectName(QStringLiteral("udPricePointDown"));
    udPricePointDown_->setArrowType(Qt::DownArrow);
    // Without focus the arrows leave the caret in the field being edited, so clicking one does not
    // end that edit.
    for (QToolButton* b : {udPricePointUp_, udPricePointDown_}) {
        b->setFixedSize(18, 11);
        b->setFocusPolicy(Qt::NoFocus);
    }
    // The label is also the only store of the price step. Empty means the step is unknown, and
    // then no offset is worked out from ticks.
    lblPriceStep_ = NamedLabel("lblPriceStep", QString(), this);
    btnOK_ = new QPushButton(QStringLiteral("确定"), this);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnCancel_ = new QPushButton(QStringLiteral("取消"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    // In a dialog, Enter presses an auto-default button. With that off, Enter in a field does not
    // accept or cancel the entry.
    for (QPushButton* b : {btnOK_, btnCancel_})
        b->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->addWidget(NamedLabel("lblCodeName", QStringLiteral("合约代码："), this), 0, 0, Qt::AlignRight);
    grid->addWidget(edtCodeName_, 0, 1);
    grid->addWidget(NamedLabel("lblBuyAmount", QStringLiteral("买默认手数："), this), 1, 0, Qt::AlignRight);
    grid->addWidget(edtBuyAmount_, 1, 1);
    grid->addWidget(NamedLabel("lblSellAmount", QStringLiteral("卖默认手数："), this), 2, 0, Qt::AlignRight);
    grid->addWidget(edtSellAmount_, 2, 1);
    grid->addWidget(NamedLabel("lblPricePoint", QStringLiteral("超买超卖价差点数："), this), 3, 0, Qt::AlignRight);
    auto* ticks = new QHBoxLayout;
    ticks->setSpacing(2);
    ticks->addWidget(edtPricePoint_);
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    arrows->addWidget(udPricePointUp_);
    arrows->addWidget(udPricePointDown_);
    ticks->addLayout(arrows);
    ticks->addWidget(NamedLabel("lblPoint", QStringLiteral("点"), this));
    grid->addLayout(ticks, 3, 1);
    grid->addWidget(NamedLabel("lblPriceStepCaption", QStringLiteral("最小价差："), this), 4, 0, Qt::AlignRight);
    grid->addWidget(lblPriceStep_, 4, 1);
    grid->addWidget(NamedLabel("lblPrice", QStringLiteral("实际设置价差："), this), 5, 0, Qt::AlignRight);
    grid->addWidget(edtPrice_, 5, 1);
    grid->setColumnStretch(1, 1);

    auto* note = NamedLabel("lblNote",
                            QStringLiteral("注：实际设置价差 = 超买超卖价差点数 * 最小价差                     "
                                           "如果自动计算有误或者最小价差获取失败不能自动计算的        "
                                           "情况下请手工修正实际设置价差。"),
                            this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #800000"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 14);
    layout->addLayout(grid);
    layout->addWidget(note);
    layout->addLayout(buttons);
    setFixedSize(360, 330);

    InstallFieldNavigation(this, {edtCodeName_, edtBuyAmount_, edtSellAmount_, edtPricePoint_, edtPrice_});
    // textEdited fires for the user's typing but not for setText, so a step filled in by SetEntry
    // or lookUpCode survives. Clearing it at the first keystroke keeps the old contract's step
    // from standing beside a new code.
    connect(edtCodeName_, &QLineEdit::textEdited, lblPriceStep_, &QLabel::clear);
    connect(edtCodeName_, &QLineEdit::editingFinished, this, &TfrmSetPriceLinkConfig::lookUpCode);
    connect(edtPricePoint_, &QLineEdit::editingFinished, this, &TfrmSetPriceLinkConfig::updateOffsetFromTicks);
    connect(udPricePointUp_, &QToolButton::clicked, this, [this] { stepTicks(1); });
    connect(udPricePointDown_, &QToolButton::clicked, this, [this] { stepTicks(-1); });
    connect(btnOK_, &QPushButton::clicked, this, &TfrmSetPriceLinkConfig::tryAccept);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// The contract lines are read afresh at each showing. lookUpCode searches this copy, so a lookup
// before the first showing would have nothing to find.
void TfrmSetPriceLinkConfig::showEvent(QShowEvent* event) {
    TranslateForm(this, QStringLiteral("SQuillmark"));
    contractLines_ = PriceLink::readContractLines(accountFolder_);
    TfrmBaseForm::showEvent(event);
}

// Fills the widgets from a kept row, including its stored price step, so no lookup is needed. With
// the code field disabled the user cannot type there and clear that step.
void TfrmSetPriceLinkConfig::SetEntry(const QStringList& fields) {
    // A row shorter than expected yields empty text for its missing fields instead of an index out
    // of range.
    const auto field = [&](int i) { return i < fields.size() ? fields[i] : QString(); };
    edtCodeName_->setText(field(PriceLink::kCode));
    edtBuyAmount_->setText(field(PriceLink::kBuyLots));
    edtSellAmount_->setText(field(PriceLink::kSellLots));
    edtPrice_->setText(field(PriceLink::kOffset));
    edtPricePoint_->setText(field(PriceLink::kOffsetTicks));
    lblPriceStep_->setText(field(PriceLink::kTick));
    edtCodeName_->setEnabled(false);
}

// Takes the texts as they stand and checks nothing; the checks belong to ValidatePriceLinkRow,
// which may also empty the ticks field.
QString TfrmSetPriceLinkConfig::Line() const {
    return PriceLink::formatLine(edtCodeName_->text(), edtBuyAmount_->text(), edtSellAmount_->text(),
                                 edtPrice_->text(), edtPricePoint_->text(), lblPriceStep_->text());
}

// Runs when the code field is finished by Enter or by losing focus. A code that is not found keeps
// what was typed, and the step stays empty since typing cleared it.
void TfrmSetPriceLinkConfig::lookUpCode() {
    if (edtCodeName_->text().isEmpty())
        return;
    if (const auto found = PriceLink::findContractTick(contractLines_, edtCodeName_->text())) {
        // The code is replaced by the one from the contract list, so the entry carries the list's
        // spelling. setText does not emit textEdited, so the step is not cleared by this.
        edtCodeName_->setText(found->code);
        lblPriceStep_->setText(found->tick);
    }
}

// Moves the tick count by delta and stops at zero: "3" with -1 gives 2, "0" with -1 stays 0, and
// an empty field with +1 gives 1.
void TfrmSetPriceLinkConfig::stepTicks(int delta) {
    bool ok = false;
    const long long count = edtPricePoint_->text().toLongLong(&ok);
    edtPricePoint_->setText(QString::number(std::max(0LL, (ok ? count : 0) + delta)));
    // setText does not emit editingFinished, so the offset has to be brought up to date by hand.
    updateOffsetFromTicks();
}

// Works in one direction only: ticks set the offset, while a typed offset leaves the ticks alone.
// If ticks or step is empty it does nothing, which keeps an offset entered by hand.
void TfrmSetPriceLinkConfig::updateOffsetFromTicks() {
    if (edtPricePoint_->text().isEmpty() || lblPriceStep_->text().isEmpty())
        return;
    // By the rule in the note on the form, 5 ticks of a 0.2 step make an offset of 1.
    edtPrice_->setText(PriceLink::offsetFromTicks(lblPriceStep_->text(), edtPricePoint_->text()));
}

// More than a check: on success it may clear the ticks field, so it has to run before Line() is
// read.
bool TfrmSetPriceLinkConfig::ValidatePriceLinkRow() {
    PromptService& prompts = PromptService::instance();
    const QString offset = edtPrice_->text().trimmed();
    const QString tick = lblPriceStep_->text();
    // Each refusal returns from inside the switch and only Accepted breaks out of it. A new
    // verdict needs its own returning case, or it would reach the end and count as accepted.
    switch (PriceLink::validateRow(edtCodeName_->text(), offset, tick, configured_)) {
    case PriceLink::RowVerdict::NoCode:
        prompts.warning(QStringLiteral("请输入合约代码！"), QStringLiteral("操作提示"));
        edtCodeName_->setFocus();
        return false;
    case PriceLink::RowVerdict::DuplicateCode:
        prompts.error(QStringLiteral("该合约代码设置已存在！"), QStringLiteral("错误信息"));
        edtCodeName_->setFocus();
        return false;
    case PriceLink::RowVerdict::OffsetBelowTick:
        prompts.error(QStringLiteral("超买超卖价不能小于该合约最小价差！\r\n") + TranslateText(QStringLiteral("合约"), kTransDict) +
                          edtCodeName_->text().trimmed() + TranslateText(QStringLiteral("最小价差"), kTransDict) +
                          QStringLiteral(":") + tick,
                      QStringLiteral("错误信息"));
        edtPrice_->setFocus();
        return false;
    case PriceLink::RowVerdict::OffsetNotMultiple:
        prompts.error(QStringLiteral("超买超卖价应为为该合约最小价差的整倍数！"), QStringLiteral("错误信息"));
        edtPrice_->setFocus();
        return false;
    case PriceLink::RowVerdict::PriceInvalid:
        prompts.error(QStringLiteral("价格输入非法！"), QStringLiteral("错误信息"));
        edtPrice_->setFocus();
        return false;
    case PriceLink::RowVerdict::Accepted:
        break;
    }
    // An accepted offset that is zero or does not convert to units has no tick count to go with
    // it. With offset "0" and ticks "3", the ticks are cleared so that the line does not carry
    // both.
    const std::optional<std::int64_t> units = PriceLink::decimalToUnits(offset);
    if (!units || *units == 0)
        edtPricePoint_->clear();
    return true;
}

// A refusal leaves the dialog open with the entered texts in place for correction.
void TfrmSetPriceLinkConfig::tryAccept() {
    if (ValidatePriceLinkRow())
        accept();
}
