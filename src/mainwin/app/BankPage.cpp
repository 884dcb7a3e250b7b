/*
 * Builds the bank page in code: the input panel on the left, the transfer records with a note
 * beside it, and a fund-password panel that takes the place of both when SetFundPassPanel shows
 * it. The page sends nothing itself; Form copies the fields into a plain record for the caller to
 * check, and the caller then uses FocusField or ClearInputs on the result. Connections made in the
 * constructor keep the amount fields in step with the chosen transfer type. Some object names set
 * here are also used to find the widgets, so they cannot be changed alone.
 */
#include "BankPage.h"

#include "dialogs/uDialogSupport.h"
#include "foundation/ui/uSelfComponent.h"
#include "login/ufrmKeyBoard.h"
#include "mainwin/uRCCommnGrid.h"
#include "platform/grid/TGridModel.h"
#include "platform/grid/TGridView.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kEvenRowColor(0xF5, 0xF5, 0xF5);

QToolButton* keyboardButton(const char* name, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("键盘"));
    b->setToolTip(QStringLiteral("软键盘"));
    return b;
}

TPasswordEdit* passwordEdit(const char* name, int maxLength, QWidget* parent) {
    auto* e = new TPasswordEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    return e;
}

// The edit takes all spare width. Adding the two to the layout makes the row their parent,
// whatever parent they were created with.
QWidget* withButton(QWidget* edit, QWidget* button, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    layout->addWidget(button);
    return row;
}

// The soft keyboard opens under the edit whose button was pressed; a second press closes it.
void openKeyboard(TPasswordEdit* edit) {
    // This is the edit's lower left corner in screen coordinates: for an edit 20 pixels high, 20
    // below its top left corner.
    TfrmKeyBoard::Toggle(edit, edit->mapToGlobal(QPoint(0, edit->height())));
}

} // namespace

TBankPage::TBankPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pnlBankReq"));
    auto* pageLayout = new QHBoxLayout(this);
    pageLayout->setContentsMargins(2, 2, 2, 2);

    pnlBankInput_ = new QWidget(this);
    pnlBankInput_->setObjectName(QStringLiteral("pnlBankInput"));
    pnlBankInput_->setFixedWidth(290);
    auto* left = new QVBoxLayout(pnlBankInput_);
    left->setContentsMargins(0, 0, 0, 0);
    auto* form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->setVerticalSpacing(3);
    cbbBankID = new QComboBox(pnlBankInput_);
    cbbBankID->setObjectName(QStringLiteral("cbbBankID"));
    cbbBankBusiFlag = new QComboBox(pnlBankInput_);
    cbbBankBusiFlag->setObjectName(QStringLiteral("cbbBankBusiFlag"));
    // The order has to match TBankBusiKind, because Form casts the index to it. The number in the
    // text is not the index: "04" stands at index 2.
    cbbBankBusiFlag->addItems({QStringLiteral("01 银转期"), QStringLiteral("02 期转银"), QStringLiteral("04 查银行余额")});
    // Digits with at most one point pass, such as "12", "12.5" and ".5"; signs and thousands
    // separators do not. The empty text and a lone "." pass too, so a valid field is not yet a
    // usable amount.
    const auto* amountValidator =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), this);
    edtZzBalance = new QLineEdit(pnlBankInput_);
    edtZzBalance->setObjectName(QStringLiteral("edtZzBalance"));
    edtZzBalance->setValidator(amountValidator);
    edtZzConfirmBalance = new QLineEdit(pnlBankInput_);
    edtZzConfirmBalance->setObjectName(QStringLiteral("edtZzConfirmBalance"));
    edtZzConfirmBalance->setValidator(amountValidator);
    edtZzBalancCN = new QLineEdit(pnlBankInput_);
    edtZzBalancCN->setObjectName(QStringLiteral("edtZzBalancCN"));
    edtZzBalancCN->setReadOnly(true);
    edtCanDrawMoney = new QLineEdit(pnlBankInput_);
    edtCanDrawMoney->setObjectName(QStringLiteral("edtCanDrawMoney"));
    edtCanDrawMoney->setReadOnly(true);
    FFundPassEdit = passwordEdit("FFundPassEdit", kFundPasswordLength, pnlBankInput_);
    FBankPassEdit = passwordEdit("FBankPassEdit", kBankPasswordLength, pnlBankInput_);
    btnKBFund = keyboardButton("btnKBFund", pnlBankInput_);
    btnKBBank = keyboardButton("btnKBBank", pnlBankInput_);
    form->addRow(QStringLiteral("转帐银行："), cbbBankID);
    form->addRow(QStringLiteral("转帐类型："), cbbBankBusiFlag);
    form->addRow(QStringLiteral("转帐金额："), edtZzBalance);
    form->addRow(QStringLiteral("确认金额："), edtZzConfirmBalance);
    form->addRow(QStringLiteral("大写金额："), edtZzBalancCN);
    form->addRow(QStringLiteral("可取资金："), edtCanDrawMoney);
    form->addRow(QStringLiteral("资金密码："), withButton(FFundPassEdit, btnKBFund, pnlBankInput_));
    form->addRow(QStringLiteral("银行密码："), withButton(FBankPassEdit, btnKBBank, pnlBankInput_));
    left->addLayout(form);
    auto* buttons = new QHBoxLayout;
    btnBankReq = new QPushButton(QStringLiteral("确定"), pnlBankInput_);
    btnBankReq->setObjectName(QStringLiteral("btnBankReq"));
    btnBankRefresh = new QPushButton(QStringLiteral("刷新"), pnlBankInput_);
    btnBankRefresh->setObjectName(QStringLiteral("btnBankRefresh"));
    buttons->addStretch(1);
    buttons->addWidget(btnBankReq);
    buttons->addWidget(btnBankRefresh);
    left->addLayout(buttons);
    left->addStretch(1);
    pageLayout->addWidget(pnlBankInput_);

    auto* right = new QWidget(this);
    right->setObjectName(QStringLiteral("pnlBankRecords"));
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    AdvGridBankReq = new TGridModel(QStringLiteral("AdvGridBankReq"), this);
    TRCCommnGrid::SetUpGrid(*AdvGridBankReq);
    // Row 0 is left alone, and rows 2, 4, 6 and so on get the tint.
    AdvGridBankReq->OnGetCellColor = [](TGridModel&, int row, int, TCellColors& colors) {
        if (row > 0 && row % 2 == 0)
            colors.Brush = kEvenRowColor;
    };
    AdvGridBankReqView = new TGridView(AdvGridBankReq, right);
    AdvGridBankReqView->setObjectName(QStringLiteral("AdvGridBankReq"));
    rightLayout->addWidget(AdvGridBankReqView, 1);
    auto* note = new QPlainTextEdit(right);
    // The services host looks the note up under this name to replace its text after login.
    note->setObjectName(QStringLiteral("mmoZzRemark"));
    note->setReadOnly(true);
    note->setPlainText(QStringLiteral("1、每日出金最多3次，每次最大可转出金额为5万，超出5万需经经纪公司授权。\n"
                                      "2、大额转帐超出50万需经经纪公司授权。\n"
                                      "3、可转出资金总额为可取资金的70%，全额出金的需经经纪公司授权。"));
    // Room for the three lines plus a margin: with a line spacing of 16 the height is 16 * 3 + 24
    // = 72.
    note->setFixedHeight(note->fontMetrics().lineSpacing() * 3 + 24);
    rightLayout->addWidget(note);
    pageLayout->addWidget(right, 1);

    pnlBankReqCheckFundPass = new QWidget(this);
    pnlBankReqCheckFundPass->setObjectName(QStringLiteral("pnlBankReqCheckFundPass"));
    auto* check = new QHBoxLayout(pnlBankReqCheckFundPass);
    auto* checkLabel = new QLabel(QStringLiteral("转帐操作前需要校验资金密码"), pnlBankReqCheckFundPass);
    FCheckFundPassEdit = passwordEdit("FCheckFundPassEdit", kFundPasswordLength, pnlBankReqCheckFundPass);
    btnKBCheck = keyboardButton("btnKBCheck", pnlBankReqCheckFundPass);
    btnCheckFundPass = new QPushButton(QStringLiteral("校验"), pnlBankReqCheckFundPass);
    btnCheckFundPass->setObjectName(QStringLiteral("btnCheckFundPass"));
    check->addStretch(1);
    check->addWidget(checkLabel);
    check->addWidget(FCheckFundPassEdit);
    check->addWidget(btnKBCheck);
    check->addWidget(btnCheckFundPass);
    check->addStretch(1);
    pageLayout->addWidget(pnlBankReqCheckFundPass, 1);
    // Hidden at first, so the page opens with the input panel and the records until
    // SetFundPassPanel swaps them.
    pnlBankReqCheckFundPass->hide();

    // Connected after the items were added, so the first selection does not run the handler. Later
    // changes made by code do run it, such as AddBank going back to the first type.
    connect(cbbBankBusiFlag, &QComboBox::currentIndexChanged, this, [this] { cbbBankBusiFlagChange(); });
    // activated comes only from a choice by the user, so filling the list in AddBank does not set
    // off a fund query for each bank.
    connect(cbbBankID, &QComboBox::activated, this, [this] { emit BankChosen(); });
    connect(edtZzBalance, &QLineEdit::editingFinished, this, [this] { edtZzBalanceExit(); });
    connect(btnKBFund, &QToolButton::clicked, this, [this] { openKeyboard(FFundPassEdit); });
    connect(btnKBBank, &QToolButton::clicked, this, [this] { openKeyboard(FBankPassEdit); });
    connect(btnKBCheck, &QToolButton::clicked, this, [this] { openKeyboard(FCheckFundPassEdit); });
    edtZzBalance->installEventFilter(this);
    // Enter and the arrow keys move between the fields as in the order-entry panel.
    InstallFieldNavigation(this, {cbbBankID, cbbBankBusiFlag, edtZzBalance, edtZzConfirmBalance, FFundPassEdit,
                                  FBankPassEdit, btnBankReq});
}

bool TBankPage::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the field also updates the capitals, besides editingFinished. The event is still
    // passed on, so the edit handles its focus loss as usual.
    if (watched == edtZzBalance && event->type() == QEvent::FocusOut)
        edtZzBalanceExit();
    return QWidget::eventFilter(watched, event);
}

TBankTransferForm TBankPage::Form() const {
    TBankTransferForm f;
    // These are the texts shown in the box, not the full bank lines. With no banks the list is
    // empty and the index is -1.
    for (int i = 0; i < cbbBankID->count(); ++i)
        f.Banks << cbbBankID->itemText(i);
    f.BankIndex = cbbBankID->currentIndex();
    f.Amount = edtZzBalance->text();
    // The enabled flags let the check tell an amount left empty from one switched off for a
    // balance query.
    f.AmountEnabled = edtZzBalance->isEnabled();
    f.Confirm = edtZzConfirmBalance->text();
    f.ConfirmEnabled = edtZzConfirmBalance->isEnabled();
    f.Kind = static_cast<TBankBusiKind>(cbbBankBusiFlag->currentIndex());
    f.FundPassword = FFundPassEdit->value();
    f.BankPassword = FBankPassEdit->value();
    return f;
}

// The chosen bank, the transfer type and the withdrawable amount stay; only what was typed for
// this one transfer goes.
void TBankPage::ClearInputs() {
    edtZzBalance->clear();
    edtZzConfirmBalance->clear();
    edtZzBalancCN->clear();
    for (TPasswordEdit* e : {FFundPassEdit, FBankPassEdit}) {
        // Form reads value(), so that is reset as well as the text of the edit.
        e->setValue(QString());
        e->clear();
    }
}

void TBankPage::SetFundPassPanel(bool show) {
    // The choice is kept in a flag because isVisible() is also false whenever a parent is hidden,
    // for instance while another tab is in front.
    fundPassPanelShown_ = show;
    pnlBankReqCheckFundPass->setVisible(show);
    pnlBankInput_->setVisible(!show);
    // The records panel has no member of its own and is found by name. The result is used without
    // a null test, so the name must stay equal to the one set in the constructor.
    findChild<QWidget*>(QStringLiteral("pnlBankRecords"))->setVisible(!show);
    // The list type is spelled out because the edits and the buttons have different pointer types,
    // from which no common one would be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{FFundPassEdit, FBankPassEdit, btnKBFund, btnKBBank})
        w->setVisible(!show);
}

void TBankPage::FocusField(TBankField field) {
    switch (field) {
    case TBankField::Bank:
        cbbBankID->setFocus();
        break;
    case TBankField::Amount:
        edtZzBalance->setFocus();
        break;
    case TBankField::Confirm:
        edtZzConfirmBalance->setFocus();
        break;
    case TBankField::Kind:
        cbbBankBusiFlag->setFocus();
        break;
    case TBankField::None:
        break;
    }
}

void TBankPage::ClearBanks() {
    cbbBankID->clear();
}

void TBankPage::AddBank(const QString& line) {
    // Shows the first and third fields: "A|B|C" becomes "A C". A missing field reads as empty, so
    // a short line does not fail.
    const QStringList fields = line.split(u'|');
    cbbBankID->addItem(fields.value(0) + u' ' + fields.value(2));
    // Runs for each line added, so the first bank stays selected however many follow, and the type
    // returns to the first one.
    cbbBankID->setCurrentIndex(0);
    cbbBankBusiFlag->setCurrentIndex(0);
}

void TBankPage::cbbBankBusiFlagChange() {
    // Every change of type empties the amounts, also between the two transfer directions, so a
    // figure typed for one is not sent as the other. A balance query needs no amount and disables
    // the fields.
    const bool balance = cbbBankBusiFlag->currentIndex() == int(TBankBusiKind::BankBalance);
    for (QLineEdit* e : {edtZzBalance, edtZzConfirmBalance}) {
        e->clear();
        e->setEnabled(!balance);
        e->setBackgroundRole(balance ? QPalette::Button : QPalette::Base);
    }
    edtZzBalancCN->clear();
    edtZzBalancCN->setEnabled(!balance);
}

// Starts from the current amount text each time, so being called by both editingFinished and the
// focus event gives the same capitals.
void TBankPage::edtZzBalanceExit() {
    if (!edtZzBalance->text().isEmpty())
        edtZzBalancCN->setText(AmountInCapitals(edtZzBalance->text()));
}
