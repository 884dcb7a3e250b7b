/*
 * Lets the user switch quote linking on or off and edit a table of order defaults by contract. On
 * showing, the switch is read from the ini file and the entries are loaded into list_, from which
 * the grid is filled. Adding, changing and deleting go through list_ and then refill the grid, so
 * Cancel drops a changed switch but does not take back a changed entry. The account folder has to
 * be set before the dialog is shown.
 */
#include "ufrmPriceLink.h"

#include "foundation/ui/DialogRunner.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "platform/IniFile.h"
#include "TGridModel.h"
#include "TGridView.h"
#include "uDialogSupport.h"
#include "ufrmSetPriceLinkConfig.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kPriceLink = QStringLiteral("PriceLink");
const QString kUsePriceLink = QStringLiteral("UsePriceLink");

} // namespace

TfrmPriceLink::TfrmPriceLink(QWidget* parent) : TfrmBaseForm(parent) {
    setObjectName(QStringLiteral("frmPriceLink"));
    setWindowTitle(QStringLiteral("行情关联下单"));
    chkUsePriceLinkEntrust_ =
        new QCheckBox(QStringLiteral("启用行情关联（点击行情列表中买价、买量、卖价、卖量传递到委托界面）"), this);
    chkUsePriceLinkEntrust_->setObjectName(QStringLiteral("chkUsePriceLinkEntrust"));
    grpDefaultAmount_ = new QGroupBox(QStringLiteral("默认手数及超价设置"), this);
    grpDefaultAmount_->setObjectName(QStringLiteral("grpDefaultAmount"));
    // The columns stand in the order of the fields in a stored line, because modifyEntry reads an
    // entry back from the cells by column number.
    AdvGrid_DefaultAmount_ =
        MakeListGrid(QStringLiteral("AdvGrid_DefaultAmount"),
                     {QStringLiteral("合约代码"), QStringLiteral("买入默认手数"), QStringLiteral("卖出默认手数"),
                      QStringLiteral("超买超卖价"), QStringLiteral("超买超卖点数"), QStringLiteral("最小价差")},
                     {100, 105, 105, 105, 105, 0}, grpDefaultAmount_);
    btnNew_ = NamedButton(QStringLiteral("btnNew"), QStringLiteral("增加"), this);
    btnModify_ = NamedButton(QStringLiteral("btnModify"), QStringLiteral("修改"), this);
    btnDelete_ = NamedButton(QStringLiteral("btnDelete"), QStringLiteral("删除"), this);
    btnOK_ = NamedButton(QStringLiteral("btnOK"), QStringLiteral("确定"), this);
    btnCancel_ = NamedButton(QStringLiteral("btnCancel"), QStringLiteral("取消"), this);

    auto* inner = new QVBoxLayout(grpDefaultAmount_);
    inner->addWidget(AdvGrid_DefaultAmount_);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnNew_, btnModify_, btnDelete_})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chkUsePriceLinkEntrust_);
    layout->addWidget(grpDefaultAmount_, 1);
    layout->addLayout(buttons);
    setFixedSize(594, 353);

    connect(chkUsePriceLinkEntrust_, &QCheckBox::toggled, this, &TfrmPriceLink::enableButtons);
    connect(btnNew_, &QPushButton::clicked, this, &TfrmPriceLink::addEntry);
    connect(btnModify_, &QPushButton::clicked, this, &TfrmPriceLink::modifyEntry);
    // A double click does not pass through the button, so the button's state is tested here; with
    // linking off it does nothing.
    connect(AdvGrid_DefaultAmount_, &QTableView::doubleClicked, this, [this] {
        if (btnModify_->isEnabled())
            modifyEntry();
    });
    connect(btnDelete_, &QPushButton::clicked, this, &TfrmPriceLink::deleteEntry);
    connect(btnOK_, &QPushButton::clicked, this, &TfrmPriceLink::saveAndClose);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// Puts a list for the new folder in place of the old one. The grid keeps its former rows until
// LoadPriceLinks runs.
void TfrmPriceLink::SetAccountDir(const QString& folder) {
    accountFolder_ = folder;
    list_ = PriceLink::TDefaultAmountList(folder);
}

void TfrmPriceLink::showEvent(QShowEvent* event) {
    TranslateForm(this, QStringLiteral("SQuillmark"));
    LoadPriceLinks();
    TfrmBaseForm::showEvent(event);
}

void TfrmPriceLink::LoadPriceLinks() {
    const IniFile ini(QDir(accountFolder_).filePath(QStringLiteral("MyTrade.ini")));
    // With no stored value, linking counts as on.
    chkUsePriceLinkEntrust_->setChecked(ini.readBool(kPriceLink, kUsePriceLink, true));
    // setChecked emits toggled only when the state changes. A new box is unchecked, so a stored
    // false would send no signal and, without this call, leave the three buttons enabled.
    enableButtons();
    list_.Load();
    fillGrid();
}

// OK and Cancel stay usable, so that switching off can itself be saved.
void TfrmPriceLink::enableButtons() {
    const bool on = chkUsePriceLinkEntrust_->isChecked();
    for (QPushButton* b : {btnNew_, btnModify_, btnDelete_})
        b->setEnabled(on);
}

void TfrmPriceLink::fillGrid() {
    FillListGrid(*AdvGrid_DefaultAmount_->Grid(), list_.Lines(), u',');
}

// Callers pass the list call and its error text in one expression. Since error comes by reference,
// it is read here after the list call has filled it; taken by value it could be copied while still
// empty.
void TfrmPriceLink::reportSaveFailure(bool saved, const QString& error) {
    if (!saved)
        PromptService::instance().error(QStringLiteral("文件写入失败：") + PriceLink::defaultAmountPath(accountFolder_) +
                                            QLatin1Char(' ') + error,
                                        QStringLiteral("错误信息"));
}

void TfrmPriceLink::addEntry() {
    TfrmSetPriceLinkConfig editor(accountFolder_, list_.Lines(), this);
    if (DialogRunner::instance().run(editor) != QDialog::Accepted)
        return;
    QString error;
    reportSaveFailure(list_.Append(editor.Line(), &error), error);
    // Refilled after a failed save too, so the grid shows what list_ holds.
    fillGrid();
}

void TfrmPriceLink::modifyEntry() {
    TGridModel& grid = *AdvGrid_DefaultAmount_->Grid();
    const int row = grid.Row();
    // Row 1 is the first entry; when its code is blank there is nothing to edit.
    if (grid.Cell(PriceLink::kCode, 1).isEmpty())
        return;
    QStringList fields;
    for (int column = 0; column < PriceLink::kFieldCount; ++column)
        fields << grid.Cell(column, row);
    TfrmSetPriceLinkConfig editor(accountFolder_, {}, this);
    editor.SetEntry(fields);
    if (DialogRunner::instance().run(editor) != QDialog::Accepted)
        return;
    QString error;
    // Row 0 is the header, so grid row 3 replaces list index 2.
    reportSaveFailure(list_.Replace(row - 1, editor.Line(), &error), error);
    fillGrid();
    // Puts the selection back on the edited row after the refill.
    grid.SetRow(row);
}

void TfrmPriceLink::deleteEntry() {
    const int row = AdvGrid_DefaultAmount_->Grid()->Row();
    // With three entries, rows 1 to 3 pass and become indexes 0 to 2; with an empty list no row
    // passes. Tested before the question, so the user is not asked about a row that holds no
    // entry.
    if (row < 1 || row > list_.Lines().size())
        return;
    if (!PromptService::instance().question(QStringLiteral("确实要删除本条记录吗？"), QStringLiteral("操作提示")))
        return;
    QString error;
    reportSaveFailure(list_.Remove(row - 1, &error), error);
    fillGrid();
}

void TfrmPriceLink::saveAndClose() {
    IniFile ini(QDir(accountFolder_).filePath(QStringLiteral("MyTrade.ini")));
    ini.writeBool(kPriceLink, kUsePriceLink, chkUsePriceLinkEntrust_->isChecked());
    accept();
}
