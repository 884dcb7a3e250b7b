/*
 * Builds the settlement-bill page and answers what the user has picked on it. The constructor lays
 * out a bar of pickers and buttons above a read-only text area, and the other methods read the two
 * pickers back. The bill kind steers the rest: it decides how the date is shown, while the date
 * itself is kept whole.
 */
#include "BillPage.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* button(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

TBillPage::TBillPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pnlQueryBill"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* bar = new QHBoxLayout;
    cbbBillType = new QComboBox(this);
    cbbBillType->setObjectName(QStringLiteral("cbbBillType"));
    cbbBillType->addItems({QStringLiteral("日帐单"), QStringLiteral("月帐单")});
    dtpBillDayDate = new QDateEdit(QDate::currentDate(), this);
    dtpBillDayDate->setObjectName(QStringLiteral("dtpBillDayDate"));
    dtpBillDayDate->setCalendarPopup(true);
    btnQueriBillReport = button("btnQueriBillReport", QStringLiteral("查询"), this);
    btnConfirmBill = button("btnConfirmBill", QStringLiteral("帐单确认"), this);
    btnPrint = button("btnPrint", QStringLiteral("打印"), this);
    btnSaveAs = button("btnSaveAs", QStringLiteral("另存为"), this);
    btnQueryCfmmcBill = button("btnQueryCfmmcBill", QStringLiteral("查询监控中心结算单"), this);
    bar->addWidget(new QLabel(QStringLiteral("帐单类型："), this));
    bar->addWidget(cbbBillType);
    bar->addWidget(new QLabel(QStringLiteral("日期："), this));
    bar->addWidget(dtpBillDayDate);
    for (QPushButton* b : {btnQueriBillReport, btnConfirmBill, btnPrint, btnSaveAs, btnQueryCfmmcBill})
        bar->addWidget(b);
    bar->addStretch(1);
    layout->addLayout(bar);
    mmoBillReport = new QPlainTextEdit(this);
    mmoBillReport->setObjectName(QStringLiteral("mmoBillReport"));
    mmoBillReport->setReadOnly(true);
    mmoBillReport->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The bill's columns line up only in a fixed-pitch font.
    QFont mono(QStringLiteral("monospace"));
    // The hint makes Qt choose a typewriter face where no family called "monospace" is installed.
    mono.setStyleHint(QFont::TypeWriter);
    mmoBillReport->setFont(mono);
    layout->addWidget(mmoBillReport, 1);
    // Called once by hand because the connection below is made after the list was filled, so that
    // first index change reaches no one.
    cbbBillTypeChange();
    connect(cbbBillType, &QComboBox::currentIndexChanged, this, [this] { cbbBillTypeChange(); });
}

// Depends on the order in which the constructor adds the two kinds; index 0, or -1 for no
// selection, counts as a day bill.
bool TBillPage::Monthly() const {
    return cbbBillType->currentIndex() == 1;
}

// For a month bill the result still carries a day that the picker does not show, so use just its
// year and month then.
QDate TBillPage::BillDate() const {
    return dtpBillDayDate->date();
}

void TBillPage::cbbBillTypeChange() {
    dtpBillDayDate->setDisplayFormat(Monthly() ? QStringLiteral("yyyy-MM") : QStringLiteral("yyyy-MM-dd"));
}
