/*
 * Lists fund appointments for a date range and lets the user book, cancel or draw them. The dialog
 * sends nothing itself: it checks the input, fills a zeroed TAppointmentReqParam and passes it to
 * the host. Outcomes come back as a window message, which event hands to onResult, and a success
 * starts the query again. Bank lists reach it through AddBank and LoadBankList and are kept in
 * banks_ by list, from which the bank and account combos are filled for the chosen kind.
 */
#include "ufrmPreService.h"

#include "DialogGrid.h"
#include "platform/grid/TGridModel.h"
#include "platform/grid/TGridView.h"
#include "DialogWidgets.h"
#include "uDialogSupport.h"
#include "IAppointmentHost.h"
#include "ufrmInputPreService.h"

#include "comm/WindowMessages.h"
#include "comm/uReqParams.h"
#include "foundation/MoneyText.h"
#include "foundation/uSDK.h"
#include "foundation/uTranslation.h"
#include "foundation/ui/DialogRunner.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "foundation/ui/uWidgetToolKit.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("操作提示");
const QString kLinkDown = QStringLiteral("交易服务器断开连接，请稍候重试！");
// Days from the appointment date to the proposed end of its validity: 1 March proposes 31 March.
constexpr int kValidDays = 30;

QString yyyymmdd(const QDate& d) {
    return d.toString(QStringLiteral("yyyyMMdd"));
}

// The combo item's first two blank-separated fields.
QString firstTwoFields(const QString& item) {
    // "12 ABC Branch" gives "12 ABC"; whatever follows the second blank plays no part in the
    // comparison made by AddBank.
    return item.section(u' ', 0, 1);
}

} // namespace

// The host is kept by reference and must outlive the dialog. today_ is a function, so the date is
// asked for at each use and not fixed at construction.
TfrmPreService::TfrmPreService(IAppointmentHost& host, QWidget* parent)
    : TfrmBaseForm(parent), host_(host), today_([] { return QDate::currentDate(); }) {
    setObjectName(QStringLiteral("frmPreService"));
    setWindowTitle(QStringLiteral("预约服务"));

    dtpStart_ = NewNamedDate("dtpDateTimeQueryBaspeakFundStart", this);
    dtpEnd_ = NewNamedDate("dtpDateTimeQueryBaspeakFundEnd", this);
    btnQuery_ = NamedButton(QStringLiteral("btnQuery"), QStringLiteral("查询"), this);
    btnDrop_ = NamedButton(QStringLiteral("btnDropPreService"), QStringLiteral("预约作废"), this);
    btnDo_ = NamedButton(QStringLiteral("btnDoPreService"), QStringLiteral("预约取款"), this);
    btnExit_ = NamedButton(QStringLiteral("btnExit"), QStringLiteral("退出"), this);

    // The last three columns have no caption. They carry codes that the actions need: treat_status
    // decides whether a row may be cancelled or drawn, and DrawType and BankNo are copied into the
    // draw request.
    grid_ = NewDialogGrid(QStringLiteral("AdvGridPreService"),
                          {
                              {QStringLiteral("SerialNo"), QStringLiteral("流水号"), 0},
                              {QStringLiteral("OccurDate"), QStringLiteral("发生日期"), 1},
                              {QStringLiteral("PreType"), QStringLiteral("预约类型"), 2},
                              {QStringLiteral("OccurMoney"), QStringLiteral("预约金额"), 3},
                              {QStringLiteral("PreDate"), QStringLiteral("预约日期"), 4},
                              {QStringLiteral("DoneDate"), QStringLiteral("执行日期"), 5},
                              {QStringLiteral("EndDate"), QStringLiteral("有效日期"), 6},
                              {QStringLiteral("Status"), QStringLiteral("处理状态"), 7},
                              {QStringLiteral("Remark"), QStringLiteral("备注"), 8},
                              {QStringLiteral("treat_status"), QString(), 9},
                              {QStringLiteral("DrawType"), QString(), 10},
                              {QStringLiteral("BankNo"), QString(), 11},
                          },
                          this);
    gridView_ = NewDialogGridView(grid_, this);
    gridView_->setContextMenuPolicy(Qt::CustomContextMenu);
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("pmPreService"));
    QAction* draw = popup_->addAction(QStringLiteral("预约取款"));
    draw->setObjectName(QStringLiteral("mniDoPreService"));
    QAction* drop = popup_->addAction(QStringLiteral("预约作废"));
    drop->setObjectName(QStringLiteral("mniDropPreService"));

    auto* booking = new QGroupBox(QStringLiteral("预约登记"), this);
    booking->setObjectName(QStringLiteral("grpBaspeakFund"));
    cbbType_ = new QComboBox(booking);
    cbbType_->setObjectName(QStringLiteral("cbbFundPretype"));
    // The position of an item is cast to TAppointmentKind, so this order must match the values of
    // that enum.
    cbbType_->addItems({QStringLiteral("手工转账"), QStringLiteral("银期转账"), QStringLiteral("电子入金")});
    // Starts with no kind chosen. Several methods test for a negative index before they touch the
    // bank lists.
    cbbType_->setCurrentIndex(-1);
    cbbBank_ = new QComboBox(booking);
    cbbBank_->setObjectName(QStringLiteral("cbbFundPreBankList"));
    cbbAccount_ = new QComboBox(booking);
    cbbAccount_->setObjectName(QStringLiteral("cbbBankAccount"));
    edtFundAccount_ = new QLineEdit(booking);
    edtFundAccount_->setObjectName(QStringLiteral("edtFund_account"));
    edtBalance_ = new QLineEdit(booking);
    edtBalance_->setObjectName(QStringLiteral("edtBaspeakFundBalance"));
    // Keeps out letters and signs but not a second point; whether the amount is valid is decided
    // when the booking is checked.
    edtBalance_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edtBalance_));
    dtpPreDate_ = NewNamedDate("dtpDtpBaspeakFundPreDate", booking);
    dtpEndDate_ = NewNamedDate("dtpDtpBaspeakFundEndDate", booking);
    edtRemark_ = new QLineEdit(booking);
    edtRemark_->setObjectName(QStringLiteral("edtEdtBaspeakFundRemark"));
    btnOk_ = NamedButton(QStringLiteral("btnBtnBaspeakFundOk"), QStringLiteral("确认"), booking);
    btnClear_ = NamedButton(QStringLiteral("btnBtnBaspeakFundCancel"), QStringLiteral("置空"), booking);

    auto* form = new QGridLayout(booking);
    form->addWidget(NamedLabel(QStringLiteral("lblFundPretype"), QStringLiteral("预约类型"), booking), 0, 0);
    form->addWidget(cbbType_, 0, 1);
    form->addWidget(NamedLabel(QStringLiteral("lblFundPreBank"), QStringLiteral("预约银行"), booking), 0, 2);
    form->addWidget(cbbBank_, 0, 3);
    form->addWidget(NamedLabel(QStringLiteral("lblBankAccount"), QStringLiteral("银行帐号"), booking), 1, 0);
    form->addWidget(cbbAccount_, 1, 1);
    form->addWidget(NamedLabel(QStringLiteral("lblFundAccount"), QStringLiteral("资金帐号"), booking), 1, 2);
    form->addWidget(edtFundAccount_, 1, 3);
    form->addWidget(NamedLabel(QStringLiteral("lblBaspeakFundBalance"), QStringLiteral("预约金额"), booking), 2, 0);
    form->addWidget(edtBalance_, 2, 1);
    form->addWidget(NamedLabel(QStringLiteral("lblBaspeakFundRemark"), QStringLiteral("备注"), booking), 2, 2);
    form->addWidget(edtRemark_, 2, 3);
    form->addWidget(NamedLabel(QStringLiteral("lblBaspeakFundPreDate"), QStringLiteral("预约日期"), booking), 3, 0);
    form->addWidget(dtpPreDate_, 3, 1);
    form->addWidget(NamedLabel(QStringLiteral("lblBaspeakFundEndDate"), QStringLiteral("有效日期"), booking), 3, 2);
    form->addWidget(dtpEndDate_, 3, 3);
    auto* bookingButtons = new QHBoxLayout;
    bookingButtons->addStretch();
    bookingButtons->addWidget(btnOk_);
    bookingButtons->addWidget(btnClear_);
    form->addLayout(bookingButtons, 4, 0, 1, 4);

    auto* top = new QHBoxLayout;
    top->addWidget(NamedLabel(QStringLiteral("lblQueryStart"), QStringLiteral("起始日期"), this));
    top->addWidget(dtpStart_);
    top->addWidget(NamedLabel(QStringLiteral("lblQueryEnd"), QStringLiteral("结束日期"), this));
    top->addWidget(dtpEnd_);
    top->addWidget(btnQuery_);
    top->addStretch();
    top->addWidget(btnDo_);
    top->addWidget(btnDrop_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(gridView_, 1);
    layout->addWidget(booking);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnExit_);
    layout->addLayout(bottom);
    resize(860, 560);

    // The booking group: Enter and the arrows move between its fields.
    InstallFieldNavigation(this, {cbbType_, cbbBank_, cbbAccount_, edtFundAccount_, edtBalance_, dtpPreDate_, dtpEndDate_,
                            edtRemark_});

    connect(btnQuery_, &QPushButton::clicked, this, &TfrmPreService::QueryAppointments);
    connect(btnDrop_, &QPushButton::clicked, this, &TfrmPreService::CancelSelectedAppointment);
    connect(btnDo_, &QPushButton::clicked, this, &TfrmPreService::DrawSelectedAppointment);
    // The menu entries share their slots with the two buttons, so both ways go through the same
    // checks.
    connect(drop, &QAction::triggered, this, &TfrmPreService::CancelSelectedAppointment);
    connect(draw, &QAction::triggered, this, &TfrmPreService::DrawSelectedAppointment);
    connect(btnExit_, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnOk_, &QPushButton::clicked, this, &TfrmPreService::BookAppointment);
    connect(btnClear_, &QPushButton::clicked, this, &TfrmPreService::ClearBooking);
    // activated fires only on a choice by the user. ClearBooking can therefore reset the kind
    // without starting a bank query.
    connect(cbbType_, &QComboBox::activated, this, [this] { onKindChanged(); });
    // Unlike activated, this signal also fires when code changes the index, for example when the
    // first item enters an empty combo.
    connect(cbbBank_, &QComboBox::currentIndexChanged, this, [this] { onBankChanged(); });
    // Moving the appointment date proposes a new end date and replaces one the user had entered;
    // the end date can still be changed afterwards.
    connect(dtpPreDate_, &QDateEdit::dateChanged, this,
            [this](const QDate& d) { dtpEndDate_->setDate(d.addDays(kValidDays)); });
    // For a scroll area the requested position is in viewport coordinates, so it is the viewport
    // that maps it to the screen.
    connect(gridView_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup_->popup(gridView_->viewport()->mapToGlobal(at)); });
}

TfrmPreService::~TfrmPreService() = default;

// Only stores the date. It shows from the next showEvent or ClearBooking on, both of which go
// through startDate.
void TfrmPreService::SetTradingDate(const QString& initDate) {
    initDate_ = initDate.trimmed();
}

// Reads the trading date as eight digits, such as 20240315. An empty or unreadable text falls back
// to the local date, so the result is usable before a trading date is known.
QDate TfrmPreService::startDate() const {
    const QDate trading = QDate::fromString(initDate_, QStringLiteral("yyyyMMdd"));
    return trading.isValid() ? trading : today_();
}

void TfrmPreService::showEvent(QShowEvent* event) {
    TranslateForm(this, QStringLiteral("SQuillmark"));
    // The booking starts from the local date, whereas the query range starts from the trading
    // date.
    dtpPreDate_->setDate(today_());
    // Set explicitly because dateChanged stays silent when the appointment date is already
    // today's, and an end date left from an earlier showing would remain.
    dtpEndDate_->setDate(today_().addDays(kValidDays));
    dtpStart_->setDate(startDate());
    dtpEnd_->setDate(startDate());
    TfrmBaseForm::showEvent(event);
}

// Tells the user about a broken connection itself, so callers just return on false.
bool TfrmPreService::linkUp() {
    if (host_.IsTradeLinkUp())
        return true;
    PromptService::instance().warning(kLinkDown, kCaption);
    return false;
}

// Checks the range before the link, so wrong dates are reported even while offline. Besides the
// button, onResult calls this after each success, using whatever range is set at that moment.
void TfrmPreService::QueryAppointments() {
    const TAppointmentVerdict v = CheckAppointmentQueryDates(dtpStart_->date(), dtpEnd_->date());
    if (!v.Ok) {
        PromptService::instance().error(v.Message, kCaption);
        return;
    }
    if (!linkUp())
        return;
    // The record starts zeroed, so fields that a request does not use go out empty.
    auto input = zeroRecord<TAppointmentReqParam>();
    setFieldText(input.BeginDate, yyyymmdd(dtpStart_->date()));
    setFieldText(input.EndDate, yyyymmdd(dtpEnd_->date()));
    host_.QueryAppointments(input);
}

// With no kind chosen the index is -1 and this still answers AppointmentBanks. Callers must rule
// out a negative index first, as the present ones do.
int TfrmPreService::listOfKind() const {
    return cbbType_->currentIndex() == int(TAppointmentKind::BankFutures) ? TransferBanks : AppointmentBanks;
}

// Empties everything that depended on the former kind, then fills the banks from banks_ if that
// list is already there. Otherwise it asks the host, and the combo stays empty until AddBank or
// LoadBankList delivers entries.
void TfrmPreService::onKindChanged() {
    cbbBank_->clear();
    edtFundAccount_->clear();
    cbbAccount_->clear();
    if (cbbType_->currentIndex() < 0)
        return;
    const int list = listOfKind();
    // A filled list is used again, so switching between kinds does not repeat the query.
    if (!banks_[list].isEmpty()) {
        fillBankCombo(list);
        return;
    }
    if (list == TransferBanks)
        host_.QueryBankList();
    else
        host_.QueryAppointmentBanks();
}

// banks_ has an entry per account, while the combo shows each bank once. Two accounts at bank 12
// give one item here and two in the account combo.
void TfrmPreService::fillBankCombo(int list) {
    // Without the block, the first item added would select itself and run onBankChanged in the
    // middle of the filling. The block lasts to the end of the method, which is why onBankChanged
    // is called directly there.
    QSignalBlocker block(cbbBank_);
    cbbBank_->clear();
    for (const TBankAccountInfo& b : banks_[list]) {
        const QString item = QString::number(b.BankNo) + u' ' + b.BankName;
        if (cbbBank_->findText(item) < 0)
            cbbBank_->addItem(item);
    }
    TWidgetToolKit::FitComboDropDownWidth(cbbBank_);
    cbbBank_->setCurrentIndex(cbbBank_->count() > 0 ? 0 : -1);
    onBankChanged();
}

// Finds the accounts by rebuilding the item text from number, blank and name, and comparing it
// with the selected one. The text is thus the key, and its make-up must stay the same as in
// fillBankCombo.
void TfrmPreService::onBankChanged() {
    cbbAccount_->clear();
    const QString item = cbbBank_->currentText();
    if (item.isEmpty() || cbbType_->currentIndex() < 0)
        return;
    for (const TBankAccountInfo& b : banks_[listOfKind()])
        if (QString::number(b.BankNo) + u' ' + b.BankName == item)
            cbbAccount_->addItem(b.BankAccount);
    TWidgetToolKit::FitComboDropDownWidth(cbbAccount_);
    cbbAccount_->setCurrentIndex(cbbAccount_->count() > 0 ? 0 : -1);
}

// Takes in one bank account at a time and adds to the list, whereas LoadBankList replaces it. An
// unknown list number is ignored, which also keeps the index into banks_ within range.
void TfrmPreService::AddBank(int list, const QString& bankNo, const QString& bankAccount, const QString& bankName) {
    if (list != TransferBanks && list != AppointmentBanks)
        return;
    bool ok = false;
    const int no = bankNo.trimmed().toInt(&ok);
    // A bank number that cannot be read is stored as -1, so the entry is kept and not dropped.
    banks_[list].append({ok ? no : -1, bankAccount.trimmed(), bankName.trimmed()});
    // The combo shows the banks of the kind chosen; a bank arriving for another kind waits.
    if (cbbType_->currentIndex() < 0 || listOfKind() != list)
        return;
    const QString item = bankNo.trimmed() + u' ' + bankName.trimmed();
    bool known = false;
    for (int i = 0; i < cbbBank_->count() && !known; ++i)
        known = firstTwoFields(cbbBank_->itemText(i)) == firstTwoFields(item);
    if (!known)
        cbbBank_->addItem(item);
    // A selection already made is left alone. If the new account belongs to the bank on show, the
    // account combo is rebuilt so that it appears there.
    if (cbbBank_->currentIndex() < 0)
        cbbBank_->setCurrentIndex(0);
    else if (cbbBank_->currentText() == item)
        onBankChanged();
}

// Replaces a whole list from lines of number, account and name divided by bars: "3|1001|ABC"
// becomes bank 3, account 1001, name ABC. Missing fields read as empty, and a missing number
// becomes -1.
void TfrmPreService::LoadBankList(int list, const QStringList& lines) {
    if (list != TransferBanks && list != AppointmentBanks)
        return;
    banks_[list].clear();
    for (const QString& line : lines) {
        const QStringList f = line.split(u'|');
        bool ok = false;
        const int no = f.value(0).trimmed().toInt(&ok);
        banks_[list].append({ok ? no : -1, f.value(1).trimmed(), f.value(2).trimmed()});
    }
    // Fills the combo only if it is still empty and this list belongs to the chosen kind, so a
    // late list does not disturb a choice already made.
    if (cbbBank_->count() == 0 && cbbType_->currentIndex() >= 0 && listOfKind() == list)
        fillBankCombo(list);
}

// Collects the fields into a form, has it checked against today's date, and sends it only if the
// link is up. A refusal or a broken link leaves the fields as they are, so the user can correct
// them or try again.
void TfrmPreService::BookAppointment() {
    TAppointmentBookingForm form;
    // Without a choice this carries -1 into the check.
    form.Kind = TAppointmentKind(cbbType_->currentIndex());
    form.BankItem = cbbBank_->currentText();
    form.BankAccount = cbbAccount_->currentText();
    form.Amount = edtBalance_->text();
    form.Remark = edtRemark_->text();
    form.Date = dtpPreDate_->date();
    form.ValidDate = dtpEndDate_->date();
    const TAppointmentVerdict v = CheckAppointmentBooking(form, today_());
    if (!v.Ok) {
        PromptService::instance().warning(v.Message, kCaption);
        using Field = TAppointmentVerdict::Field;
        // The verdict names the field at fault, and the cursor goes there after the message.
        switch (v.Focus) {
        case Field::Kind: cbbType_->setFocus(); break;
        case Field::Bank: cbbBank_->setFocus(); break;
        case Field::Amount: edtBalance_->setFocus(); break;
        case Field::Date: dtpPreDate_->setFocus(); break;
        case Field::ValidDate: dtpEndDate_->setFocus(); break;
        default: break;
        }
        return;
    }
    if (!linkUp())
        return;
    auto input = zeroRecord<TAppointmentReqParam>();
    setFieldText(input.DrawType, AppointmentDrawType(form.Kind));
    // The item starts with the bank number, so the text before the first blank is taken: "12 ABC"
    // sends "12". It is cut at ten characters.
    setFieldText(input.BankNo, form.BankItem.section(u' ', 0, 0).left(10));
    // The amount goes out as the check read it: plain decimal text.
    setFieldText(input.Balance, money_text::CentsText(*money_text::ParseCents(form.Amount)));
    if (!form.Remark.isEmpty())
        setFieldText(input.Remark, form.Remark);
    setFieldText(input.Date, yyyymmdd(form.Date));
    setFieldText(input.ValidDate, yyyymmdd(form.ValidDate));
    host_.RegisterAppointment(input);
    // The amount and the remark go as soon as the request is handed over, not when the result
    // arrives, so pressing the button again does not repeat the same amount. Kind, bank and dates
    // stay for a further booking.
    edtBalance_->clear();
    edtRemark_->clear();
}

// Resets the fields but keeps banks_, so choosing a kind again can fill the combo without a query.
void TfrmPreService::ClearBooking() {
    cbbType_->setCurrentIndex(-1);
    cbbBank_->clear();
    cbbAccount_->clear();
    edtBalance_->clear();
    edtFundAccount_->clear();
    // The end date is not set here; it follows through dateChanged when this changes the date.
    dtpPreDate_->setDate(startDate());
    edtRemark_->clear();
}

// Returns 0 for no usable selection, which callers test for. A row without a serial number counts
// as none, because there would be no appointment to name in a request.
int TfrmPreService::selectedAppointment() const {
    const int row = SelectedDataRow(*grid_);
    return row > 0 && !grid_->CellByName(QStringLiteral("SerialNo"), row).isEmpty() ? row : 0;
}

// Goes through link, selection, status and confirmation in that order, so the user is asked to
// confirm only what can actually be sent.
void TfrmPreService::CancelSelectedAppointment() {
    if (!linkUp())
        return;
    const int row = selectedAppointment();
    if (row == 0)
        return;
    const QString status = grid_->CellByName(QStringLiteral("treat_status"), row);
    // Rows with status 0 or 1 may be cancelled, while drawing accepts 1 alone.
    if (status != QLatin1String("0") && status != QLatin1String("1")) {
        PromptService::instance().warning(QStringLiteral("此条记录不能进行预约作废操作！"), kCaption);
        return;
    }
    if (!PromptService::instance().question(QStringLiteral("确实要废除本条预约记录吗，是否继续?"), kCaption))
        return;
    auto input = zeroRecord<TAppointmentReqParam>();
    // The request names the appointment by its serial number together with the date it was
    // entered.
    input.SerialNo = grid_->CellByName(QStringLiteral("SerialNo"), row).toInt();
    setFieldText(input.Date, grid_->CellByName(QStringLiteral("OccurDate"), row));
    // The grid shows amounts with thousands separators, which must go before sending: "1,234.50"
    // becomes "1234.50".
    const QString amount = grid_->CellByName(QStringLiteral("OccurMoney"), row).remove(u',');
    setFieldText(input.Balance, amount);
    host_.CancelAppointment(input);
}

// Takes a row with status 1, asks for amount and password in a second dialog, and sends the draw.
// Leaving that dialog without OK sends nothing.
void TfrmPreService::DrawSelectedAppointment() {
    if (!linkUp())
        return;
    const int row = selectedAppointment();
    if (row == 0)
        return;
    if (grid_->CellByName(QStringLiteral("treat_status"), row) != QLatin1String("1")) {
        PromptService::instance().warning(QStringLiteral("此条记录不能进行预约取款操作！"), kCaption);
        return;
    }
    // The row's amount is handed over without its commas, as the second dialog's starting point.
    TfrmInputPreService input(grid_->CellByName(QStringLiteral("OccurMoney"), row).remove(u','), this);
    if (DialogRunner::instance().run(input) != QDialog::Accepted)
        return;
    const std::optional<std::int64_t> cents = money_text::ParseCents(input.DrawMoney());
    if (!cents)
        return; // the dialog's check passed only plain amounts
    auto record = zeroRecord<TAppointmentReqParam>();
    setFieldText(record.FundPassword, input.FundPassword());
    // A draw carries its amount with a leading minus, whereas a booking sends the same kind of
    // text without one.
    setFieldText(record.Balance, u'-' + money_text::CentsText(*cents));
    record.SerialNo = grid_->CellByName(QStringLiteral("SerialNo"), row).toInt();
    setFieldText(record.Date, grid_->CellByName(QStringLiteral("OccurDate"), row));
    // Draw type and bank come from the uncaptioned columns of the row, not from the booking fields
    // below the grid, which may show something else.
    setFieldText(record.DrawType, grid_->CellByName(QStringLiteral("DrawType"), row));
    setFieldText(record.BankNo, grid_->CellByName(QStringLiteral("BankNo"), row));
    host_.DrawAppointment(record);
}

// Picks the result message out of the window's events and leaves the others to the base form. The
// cast is valid only after the type test. A result without the fixed tag is consumed but not acted
// on.
bool TfrmPreService::event(QEvent* event) {
    if (event->type() == WindowMessageEvent::typeOf(WM_APPOINTMENT_RESULT)) {
        auto* message = static_cast<WindowMessageEvent*>(event);
        if (message->hasFixedTag())
            onResult(message->lParam());
        return true;
    }
    return TfrmBaseForm::event(event);
}

// The codes come in pairs, the odd one for success and the even one for failure: 1 and 2 for
// booking, 3 and 4 for drawing, 5 and 6 for cancelling. A success requests the list again before
// its message is shown; a failure leaves the grid alone.
void TfrmPreService::onResult(std::intptr_t code) {
    PromptService& prompts = PromptService::instance();
    switch (code) {
    case 1:
        QueryAppointments();
        prompts.information(QStringLiteral("预约登记成功！"), kCaption);
        break;
    case 2:
        prompts.error(QStringLiteral("预约登记失败！"), kCaption);
        break;
    case 3:
        QueryAppointments();
        prompts.information(QStringLiteral("预约取款成功！"), kCaption);
        break;
    case 4:
        prompts.error(QStringLiteral("预约取款失败！"), kCaption);
        break;
    case 5:
        QueryAppointments();
        prompts.information(QStringLiteral("预约作废成功！"), kCaption);
        break;
    case 6:
        prompts.error(QStringLiteral("预约作废失败！"), kCaption);
        break;
    // Other codes are ignored without a message.
    default:
        break;
    }
}
