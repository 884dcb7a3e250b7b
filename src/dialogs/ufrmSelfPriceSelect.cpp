/*
 * Two list widgets mirror a TWatchList, which holds the real state: available codes on the left,
 * chosen ones on the right. Each button hands a row number to list_, lets tell report a refusal,
 * and then redraws the widgets from list_ or repeats the same change in them. Row numbers are the
 * only link between widget and list, so both must keep the same order and length after every step.
 * Nothing reaches the file until saveAndClose.
 */
#include "ufrmSelfPriceSelect.h"

#include "foundation/uTranslation.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "uDialogSupport.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Signals are connected last, so filling the exchange box, which moves its index from -1 to 0,
// doesn't yet call fillAvailable. The lists stay empty until showEvent loads them.
TfrmSelfPriceSelect::TfrmSelfPriceSelect(TWatchListMode mode, const QString& accountFolder,
                                         const QStringList& contractLines, QWidget* parent)
    : TfrmBaseForm(parent), list_(mode, accountFolder, contractLines) {
    setObjectName(QStringLiteral("frmSelfPriceSelect"));
    setWindowTitle(QStringLiteral("自选行情设置"));
    cbbExch_ = new QComboBox(this);
    cbbExch_->setObjectName(QStringLiteral("cbbExch"));
    // The order matters: fillAvailable passes the index plus 1 to the list as the exchange number.
    // Inserting or sorting entries would shift every exchange after them.
    cbbExch_->addItems({QStringLiteral("郑州交易所"), QStringLiteral("大连交易所"), QStringLiteral("上海交易所"),
                        QStringLiteral("中金交易所")});
    lstAll_ = new QListWidget(this);
    lstAll_->setObjectName(QStringLiteral("lstAll"));
    lstSelect_ = new QListWidget(this);
    lstSelect_->setObjectName(QStringLiteral("lstSelect"));
    QPushButton* btnToRight = NamedButton("btnToRight", QStringLiteral("右移->"), this);
    QPushButton* btnAllToRight = NamedButton("btnAllToRight", QStringLiteral("全部右移->"), this);
    QPushButton* btnToLeft = NamedButton("btnToLeft", QStringLiteral("<-左移"), this);
    QPushButton* btnAllToLeft = NamedButton("btnAllToLeft", QStringLiteral("<-全部左移"), this);
    QPushButton* btnUPMove = NamedButton("btnUPMove", QStringLiteral("上移"), this);
    QPushButton* btnDownMove = NamedButton("btnDownMove", QStringLiteral("下移"), this);
    QPushButton* btnOK = NamedButton("btnOK", QStringLiteral("确定"), this);
    QPushButton* btnCancel = NamedButton("btnCancel", QStringLiteral("取消"), this);

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    for (QPushButton* b : {btnToRight, btnAllToRight, btnToLeft, btnAllToLeft})
        middle->addWidget(b);
    middle->addStretch();
    auto* right = new QVBoxLayout;
    right->addStretch();
    right->addWidget(btnUPMove);
    right->addWidget(btnDownMove);
    right->addStretch();
    right->addWidget(btnOK);
    right->addWidget(btnCancel);

    auto* grid = new QGridLayout(this);
    auto* exchange = new QHBoxLayout;
    exchange->addWidget(NamedLabel("lblExch", QStringLiteral("交易所："), this));
    exchange->addWidget(cbbExch_, 1);
    grid->addLayout(exchange, 0, 0);
    grid->addWidget(NamedLabel("lblAll", QStringLiteral("可选行情合约代码"), this), 1, 0);
    grid->addWidget(lstAll_, 2, 0);
    grid->addLayout(middle, 2, 1);
    grid->addWidget(NamedLabel("lblSelect", QStringLiteral("已选行情合约代码"), this), 1, 2);
    grid->addWidget(lstSelect_, 2, 2);
    grid->addLayout(right, 2, 3);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    setFixedSize(594, 353);

    connect(cbbExch_, &QComboBox::currentIndexChanged, this, [this] { fillAvailable(); });
    connect(btnToRight, &QPushButton::clicked, this, &TfrmSelfPriceSelect::toRight);
    // A double click goes through the same slot as the button. The slot ignores the item it is
    // given and works on the current row.
    connect(lstAll_, &QListWidget::itemDoubleClicked, this, &TfrmSelfPriceSelect::toRight);
    connect(btnAllToRight, &QPushButton::clicked, this, &TfrmSelfPriceSelect::allToRight);
    connect(btnToLeft, &QPushButton::clicked, this, &TfrmSelfPriceSelect::toLeft);
    connect(lstSelect_, &QListWidget::itemDoubleClicked, this, &TfrmSelfPriceSelect::toLeft);
    connect(btnAllToLeft, &QPushButton::clicked, this, &TfrmSelfPriceSelect::allToLeft);
    connect(btnUPMove, &QPushButton::clicked, this, [this] { moveUpDown(true); });
    connect(btnDownMove, &QPushButton::clicked, this, [this] { moveUpDown(false); });
    connect(btnOK, &QPushButton::clicked, this, &TfrmSelfPriceSelect::saveAndClose);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSelfPriceSelect::SetCombinationRequest(TWatchList::CombinationRequest request) {
    list_.SetCombinationRequest(std::move(request));
}

// Reloads the list on each showing, so edits that were not saved are replaced by what Load brings
// in. Load has to come before both fills, which only show what list_ holds.
void TfrmSelfPriceSelect::showEvent(QShowEvent* event) {
    TranslateForm(this, QStringLiteral("SQuillmark"));
    // Set after TranslateForm and translated separately, since the constructor gives the window
    // the contracts title in both modes.
    if (list_.Mode() == TWatchListMode::Combinations)
        setWindowTitle(TranslateText(QStringLiteral("自选组合行情设置"), kTransMsg));
    list_.Load();
    fillSelected();
    {
        // Without the blocker, going back from another exchange would fill the left list through
        // the signal and again through the call below. With the index already at 0 no signal would
        // come at all, so the explicit call is needed in either case.
        const QSignalBlocker block(cbbExch_);
        cbbExch_->setCurrentIndex(0);
    }
    fillAvailable();
    TfrmBaseForm::showEvent(event);
}

// Used when codes arrive after the exchange was picked. The list is told only to refresh, without
// an exchange number, and the right side with its selection is left alone.
void TfrmSelfPriceSelect::RefreshAvailableContracts() {
    list_.RefreshAvailable();
    lstAll_->clear();
    lstAll_->addItems(list_.Available());
}

void TfrmSelfPriceSelect::fillAvailable() {
    // The first entry, index 0, asks for exchange 1, and the last, index 3, for exchange 4.
    list_.FillAvailable(cbbExch_->currentIndex() + 1);
    lstAll_->clear();
    lstAll_->addItems(list_.Available());
}

// Rebuilding the widget loses its current row, so callers that want one kept pass it in current.
// The default of -1, or a row past the end, leaves none chosen.
void TfrmSelfPriceSelect::fillSelected(int current) {
    lstSelect_->clear();
    lstSelect_->addItems(list_.SelectedTexts());
    if (current >= 0 && current < lstSelect_->count())
        lstSelect_->setCurrentRow(current);
}

// Returns true only for Done, so callers can go on with the widgets exactly when list_ has
// changed. A verdict added to the enum needs its own case, or the warning would appear with no
// text.
bool TfrmSelfPriceSelect::tell(TWatchListVerdict verdict) {
    const char* text = nullptr;
    switch (verdict) {
    case TWatchListVerdict::Done:
        return true;
    case TWatchListVerdict::NothingSelected:
        text = "请选择合约！";
        break;
    case TWatchListVerdict::NoRecordChosen:
        text = "请先选择一条合约记录！";
        break;
    case TWatchListVerdict::AlreadyFirst:
        text = "该条记录已经是第一条记录！";
        break;
    case TWatchListVerdict::AlreadyLast:
        text = "该条记录已经是最后一条记录！";
        break;
    }
    PromptService::instance().warning(QString::fromUtf8(text), QStringLiteral("操作提示"));
    return false;
}

// With no current item the row is -1, which leaves the refusal and its message to list_ and tell.
// The move in list_ comes first, so a refused move leaves the widgets untouched.
void TfrmSelfPriceSelect::toRight() {
    const int row = lstAll_->currentItem() ? lstAll_->currentRow() : -1;
    if (!tell(list_.MoveRight(row)))
        return;
    fillSelected();
    // Taking out the one row avoids a refill and keeps the scroll position. takeItem hands the
    // item over to the caller, hence the delete.
    delete lstAll_->takeItem(row);
    lstAll_->setFocus();
}

// Needs no verdict and no selection: whatever was offered is gone from the left afterwards, so
// that widget is just cleared.
void TfrmSelfPriceSelect::allToRight() {
    list_.MoveAllRight();
    fillSelected();
    lstAll_->clear();
}

// Unlike toRight, the left side is filled anew, because list_ decides whether and where the
// returned code appears among those offered.
void TfrmSelfPriceSelect::toLeft() {
    const int row = lstSelect_->currentItem() ? lstSelect_->currentRow() : -1;
    if (!tell(list_.MoveLeft(row)))
        return;
    fillSelected();
    lstSelect_->setFocus();
    lstAll_->clear();
    lstAll_->addItems(list_.Available());
}

void TfrmSelfPriceSelect::allToLeft() {
    list_.MoveAllLeft();
    fillSelected();
    lstAll_->clear();
    lstAll_->addItems(list_.Available());
}

// The selection follows the moved entry, so repeated clicks carry the same one further. Moving row
// 3 up selects row 2, and moving it down selects row 4. A refusal at either end changes nothing.
void TfrmSelfPriceSelect::moveUpDown(bool up) {
    const int row = lstSelect_->currentItem() ? lstSelect_->currentRow() : -1;
    if (tell(up ? list_.MoveUp(row) : list_.MoveDown(row)))
        fillSelected(up ? row - 1 : row + 1);
}

// When the file can't be written, the path and the reason are shown and the dialog stays open with
// the edits intact, so OK can be pressed again. accept is reached only after a successful save.
void TfrmSelfPriceSelect::saveAndClose() {
    QString error;
    if (!list_.Save(&error)) {
        PromptService::instance().error(QStringLiteral("文件写入失败：") + list_.FilePath() + u' ' + error,
                                        QStringLiteral("错误信息"));
        return;
    }
    accept();
}
