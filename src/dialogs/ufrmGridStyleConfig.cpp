/*
 * Lets the user restyle one grid: visible columns, header and body fonts and colours, order state
 * colours and the price-grid switches. The opener first passes in the grid and its current look;
 * the first show then reads the style file's column widths to decide which fields start ticked and
 * which controls suit this grid. Edits change only members and widgets, and the sample labels are
 * repainted from them. OK writes fonts, colours and column widths to the style file, while state
 * colours and switches stay in memory for the opener to read.
 */
#include "ufrmGridStyleConfig.h"

#include "TGridModel.h"
#include "foundation/uTranslation.h"
#include "foundation/ui/DialogRunner.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uColorText.h"
#include "foundation/ui/uTranslateForm.h"
#include "platform/IniFile.h"
#include "uDialogSupport.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Section of the style file for the settings of the whole grid; each column has its own section,
// named after the column.
const QString kCommon = QStringLiteral("Common");

// Position is the key: entry i is the text for statusColors_[i], so reordering this table without
// the colours would pair states with the wrong colour.
constexpr const char* kStatusTexts[TfrmGridStyleConfig::kStatusCount] = {
    "撤废", "未报", "待报", "已报", "已报待撤", "部成待撤", "部撤", "已撤", "部成",
    "已成", "废单", "正报", "待撤", "正撤", "待查",     "已查",     "查错"};

QString colorText(const QColor& color) {
    return colortext::toText(colortext::fromQColor(color));
}

// Qt returns -1 as the point size of a font that was set in pixels; 9 then stands in, so neither
// the font size nor the row height derived from it is written as a negative-based value.
int pointSize(const QFont& font) {
    return font.pointSize() > 0 ? font.pointSize() : 9;
}

// 0 plain, 1 bold, 2 italic, 3 both: the style files keep no other font style.
int fontStyle(const QFont& font) {
    return (font.bold() ? 1 : 0) + (font.italic() ? 2 : 0);
}

bool isOrderGridName(const QString& name) {
    return name == QLatin1String("AdvGridEntrust") || name == QLatin1String("AdvGridQueryEntrust");
}

// QColor::name() gives #rrggbb, so transparency is dropped, and an invalid colour comes out as
// #000000.
QString sampleStyle(const QColor& text, const QColor& background) {
    return QStringLiteral("color: %1; background: %2; border: 1px solid #808080")
        .arg(text.name(), background.name());
}

} // namespace

// Signals are connected last, so filling in the start state here cannot run a slot on widgets that
// do not exist yet.
TfrmGridStyleConfig::TfrmGridStyleConfig(QString stylePath, QWidget* parent)
    : TfrmBaseForm(parent), stylePath_(std::move(stylePath)) {
    setObjectName(QStringLiteral("frmGridStyleConfig"));
    setWindowTitle(QStringLiteral("外观自定义"));
    // A default QColor is invalid; black gives every state a usable colour until SetStatusColors
    // replaces them.
    statusColors_.fill(Qt::black);

    auto* grpFields = new QGroupBox(QStringLiteral("显示字段选择"), this);
    grpFields->setObjectName(QStringLiteral("grpFiledSelect"));
    chklstFiledSelect_ = new QListWidget(grpFields);
    chklstFiledSelect_->setObjectName(QStringLiteral("chklstFiledSelect"));
    auto* fieldsLayout = new QVBoxLayout(grpFields);
    fieldsLayout->addWidget(chklstFiledSelect_);

    grpFont_ = new QGroupBox(QStringLiteral("字体、颜色"), this);
    grpFont_->setObjectName(QStringLiteral("grpFont"));
    pnlDemoHeader_ = NamedLabel("pnlDemoHeader", QStringLiteral("示例文字"), grpFont_);
    pnlDemo_ = NamedLabel("pnlDemo", QStringLiteral("示例文字"), grpFont_);
    for (QLabel* sample : {pnlDemoHeader_, pnlDemo_}) {
        sample->setAlignment(Qt::AlignCenter);
        sample->setMinimumHeight(34);
    }
    btnHeaderFont_ = NamedButton("btnHeaderFont", QStringLiteral("抬头字体"), grpFont_);
    btnFont_ = NamedButton("btnFont", QStringLiteral("正文字体"), grpFont_);
    btn1_ = NamedButton("btn1", QStringLiteral("抬头背景颜色"), grpFont_);
    btn2_ = NamedButton("btn2", QStringLiteral("正文背景颜色"), grpFont_);
    CbbEntrustStatusColor_ = new QComboBox(grpFont_);
    CbbEntrustStatusColor_->setObjectName(QStringLiteral("CbbEntrustStatusColor"));
    pnlDemoStatus_ = NamedLabel("pnlDemoStatus", QStringLiteral("ABC"), grpFont_);
    pnlDemoStatus_->setAlignment(Qt::AlignCenter);
    pnlDemoStatus_->setMinimumHeight(24);
    pnlDemoStatus_->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal, so eventFilter turns mouse presses on this label into
    // pnlDemoStatusClick. The filter on the group box serves only to clear the hint.
    pnlDemoStatus_->installEventFilter(this);
    grpFont_->installEventFilter(this);
    auto* fontLayout = new QGridLayout(grpFont_);
    fontLayout->addWidget(pnlDemoHeader_, 0, 0, 1, 2);
    fontLayout->addWidget(btnHeaderFont_, 1, 0);
    fontLayout->addWidget(btn1_, 1, 1);
    fontLayout->addWidget(pnlDemo_, 2, 0, 1, 2);
    fontLayout->addWidget(btnFont_, 3, 0);
    fontLayout->addWidget(btn2_, 3, 1);
    fontLayout->addWidget(CbbEntrustStatusColor_, 4, 0);
    fontLayout->addWidget(pnlDemoStatus_, 4, 1);

    chkUseHQGrid_ = new QCheckBox(QStringLiteral("启用行情网格"), this);
    chkUseHQGrid_->setObjectName(QStringLiteral("chkUseHQGrid"));
    chkUseHQFlash_ = new QCheckBox(QStringLiteral("启用行情闪烁"), this);
    chkUseHQFlash_->setObjectName(QStringLiteral("chkUseHQFlash"));
    lblHint_ = NamedLabel("lblHint", QString(), this);
    lblHint_->setStyleSheet(QStringLiteral("color: #800000"));
    btnOK_ = NamedButton("btnOK", QStringLiteral("确定"), this);
    btnCancel_ = NamedButton("btnCancel", QStringLiteral("取消"), this);

    auto* right = new QVBoxLayout;
    right->addWidget(grpFont_);
    right->addWidget(chkUseHQGrid_);
    right->addWidget(chkUseHQFlash_);
    right->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(grpFields, 1);
    body->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblHint_, 1);
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    resize(520, 380);

    CbbEntrustStatusColor_->setVisible(false);
    pnlDemoStatus_->setVisible(false);
    paintSamples();

    // currentRowChanged also fires for keyboard moves and when the list is refilled, so the slot
    // must cope with there being no current item.
    connect(chklstFiledSelect_, &QListWidget::currentRowChanged, this, &TfrmGridStyleConfig::chklstFiledSelectClick);
    connect(CbbEntrustStatusColor_, &QComboBox::currentIndexChanged, this,
            &TfrmGridStyleConfig::CbbEntrustStatusColorChange);
    connect(btnHeaderFont_, &QPushButton::clicked, this, &TfrmGridStyleConfig::btnHeaderFontClick);
    connect(btnFont_, &QPushButton::clicked, this, &TfrmGridStyleConfig::btnFontClick);
    connect(btn1_, &QPushButton::clicked, this, &TfrmGridStyleConfig::btn1Click);
    connect(btn2_, &QPushButton::clicked, this, &TfrmGridStyleConfig::btn2Click);
    connect(btnOK_, &QPushButton::clicked, this, &TfrmGridStyleConfig::btnOKClick);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// Gives an empty string for an index outside 0 to 16; the table holds UTF-8 text, which is decoded
// before the dictionary lookup.
QString TfrmGridStyleConfig::StatusText(int index) {
    return index >= 0 && index < kStatusCount ? TranslateText(QString::fromUtf8(kStatusTexts[index]), kTransDict)
                                              : QString();
}

// False until SetStyledGrid has been called; the same holds for IsPriceGrid.
bool TfrmGridStyleConfig::IsOrderGrid() const {
    return grid_ && isOrderGridName(grid_->Name());
}

bool TfrmGridStyleConfig::IsPriceGrid() const {
    static const QStringList kPriceGrids = {"AdvGridPrice_Select", "AdvGridPrice_ZZ", "AdvGridPrice_DL",
                                            "AdvGridPrice_SH",     "AdvGridPrice_ZJ", "AdvGridPrice_Arbit"};
    return grid_ && kPriceGrids.contains(grid_->Name());
}

// Keeps a pointer to the grid, not a copy, so the grid must outlive the use of this dialog, up to
// SaveGridStyle. Call it before the first show: FormShow reads the saved widths only once, and a
// list filled later would keep every box ticked.
void TfrmGridStyleConfig::SetStyledGrid(TGridModel& grid, bool english) {
    grid_ = &grid;
    chklstFiledSelect_->clear();
    const QString name = grid.Name();
    // Each half is translated on its own and then joined; the result has to equal the column's
    // header text exactly for the column to be locked below.
    const QString hedgeHeader = TranslateText(QStringLiteral("投机"), kTransDict) + TranslateText(QStringLiteral("套保"), kTransDict);
    const bool holdGrid = name == QLatin1String("AdvGridQueryHold") || name == QLatin1String("AdvGridQueryHoldF");
    for (int pos = 0; pos < grid.ColCount(); ++pos) {
        const TGridColumn& c = grid.Column(pos);
        if (english) {
            // A column left out here gets no list item, so SaveGridStyle has no item from which to
            // write its width.
            if ((name == QLatin1String("AdvGridEntrust") && c.Tag == 10) ||
                (name == QLatin1String("AdvGridQueryEntrust") && c.Tag == 16) ||
                (name == QLatin1String("AdvGridQueryHold") && (c.Tag == 11 || c.Tag == 12 || c.Tag == 13)))
                continue;
        }
        // Without a header there is no text to offer the user, nor one by which SaveGridStyle
        // could find the column again.
        if (c.Header.isEmpty())
            continue;
        auto* item = new QListWidgetItem(c.Header, chklstFiledSelect_);
        // The column name travels with the item because it is the section name in the style file;
        // FormShow reads the width through it, and chklstFiledSelectClick recognises the Status
        // column by it.
        item->setData(Qt::UserRole, c.Name);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Ticked is only the starting state; FormShow clears the tick of columns whose saved width
        // is 0.
        item->setCheckState(Qt::Checked);
        // The speculation/hedge column tells two positions of one contract apart.
        if (holdGrid && c.Header == hedgeHeader)
            item->setFlags(Qt::ItemIsSelectable);
    }
}

// Invalid font colours fall back to black, but the backgrounds are taken as given.
void TfrmGridStyleConfig::SetDemoStyle(const QFont& headerFont, const QColor& headerFontColor,
                                       const QColor& headerBackground, const QFont& bodyFont,
                                       const QColor& bodyFontColor, const QColor& bodyBackground) {
    headerFont_ = headerFont;
    headerFontColor_ = headerFontColor.isValid() ? headerFontColor : QColor(Qt::black);
    headerBackground_ = headerBackground;
    bodyFont_ = bodyFont;
    bodyFontColor_ = bodyFontColor.isValid() ? bodyFontColor : QColor(Qt::black);
    bodyBackground_ = bodyBackground;
    paintSamples();
}

// The boxes are set even for grids that hide them, so UseQuotationNet and UseHQFlash then simply
// return what was passed in.
void TfrmGridStyleConfig::SetPriceSwitches(bool useQuotationNet, bool useHQFlash) {
    chkUseHQGrid_->setChecked(useQuotationNet);
    chkUseHQFlash_->setChecked(useHQFlash);
}

bool TfrmGridStyleConfig::UseQuotationNet() const {
    return chkUseHQGrid_->isChecked();
}

bool TfrmGridStyleConfig::UseHQFlash() const {
    return chkUseHQFlash_->isChecked();
}

// The style sheet sets only colours and border, so the font given by setFont stays in effect. Call
// this after any change to the font or colour members, as the labels do not follow them by
// themselves.
void TfrmGridStyleConfig::paintSamples() {
    pnlDemoHeader_->setFont(headerFont_);
    pnlDemoHeader_->setStyleSheet(sampleStyle(headerFontColor_, headerBackground_));
    pnlDemo_->setFont(bodyFont_);
    pnlDemo_->setStyleSheet(sampleStyle(bodyFontColor_, bodyBackground_));
}

// A dialog can get several show events. The flag limits the set-up to the first, since a second
// FormShow would reread the file and could undo ticks the user has changed.
void TfrmGridStyleConfig::showEvent(QShowEvent* event) {
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
    TfrmBaseForm::showEvent(event);
}

// Needs the grid and the list from SetStyledGrid, because both the ticks and the visible controls
// depend on them.
void TfrmGridStyleConfig::FormShow() {
    TranslateForm(this, QStringLiteral("SQuillmark"));
    // The folder is created now so that OK can write the file later; a failure is reported, but
    // the dialog still opens.
    const QString styleFolder = QFileInfo(stylePath_).absolutePath();
    if (!QDir().mkpath(styleFolder))
        PromptService::instance().error(styleFolder, QStringLiteral("错误信息"));
    // With no style file yet, all columns stay ticked.
    if (QFileInfo::exists(stylePath_)) {
        const IniFile ini(stylePath_);
        for (int i = 0; i < chklstFiledSelect_->count(); ++i) {
            QListWidgetItem* item = chklstFiledSelect_->item(i);
            // The locked speculation/hedge column has no checkable flag; skipping it keeps it
            // ticked even if the file says 0, so it is saved as a visible column.
            if (!(item->flags() & Qt::ItemIsUserCheckable))
                continue;
            // The default of 0 means that a column without a Width entry in an existing file is
            // unticked, just like one saved as hidden: 0 or no entry clears the tick, 80 leaves
            // it.
            if (ini.readInteger(item->data(Qt::UserRole).toString(), QStringLiteral("Width"), 0) == 0)
                item->setCheckState(Qt::Unchecked);
        }
    }
    // Clearing and filling the box changes its current index; blocking the signals keeps the
    // change slot from running on a half-filled list. showStatusSample is called once afterwards
    // instead.
    CbbEntrustStatusColor_->blockSignals(true);
    CbbEntrustStatusColor_->clear();
    if (IsOrderGrid()) {
        for (int i = 0; i < kStatusCount; ++i)
            CbbEntrustStatusColor_->addItem(StatusText(i));
        CbbEntrustStatusColor_->setCurrentIndex(0);
    }
    CbbEntrustStatusColor_->blockSignals(false);
    showStatusSample();
    CbbEntrustStatusColor_->setVisible(false);
    pnlDemoStatus_->setVisible(false);
    ApplyTopmostBand(this, onTop_);
    chkUseHQGrid_->setVisible(IsPriceGrid());
    chkUseHQFlash_->setVisible(IsPriceGrid());
}

// For grids without order states the box is empty and its index is -1; the label then shows a
// neutral text and no colour is looked up.
void TfrmGridStyleConfig::showStatusSample() {
    const int index = CbbEntrustStatusColor_->currentIndex();
    if (index < 0 || index >= kStatusCount) {
        pnlDemoStatus_->setText(QStringLiteral("ABC"));
        return;
    }
    pnlDemoStatus_->setText(CbbEntrustStatusColor_->currentText());
    pnlDemoStatus_->setStyleSheet(QStringLiteral("color: %1").arg(statusColors_[std::size_t(index)].name()));
}

// The state colour controls appear only while the Status column of an order grid is the current
// row; moving to another row hides them again.
void TfrmGridStyleConfig::chklstFiledSelectClick() {
    const QListWidgetItem* item = chklstFiledSelect_->currentItem();
    const bool status = IsOrderGrid() && item && item->data(Qt::UserRole).toString() == QLatin1String("Status");
    CbbEntrustStatusColor_->setVisible(status);
    pnlDemoStatus_->setVisible(status);
}

void TfrmGridStyleConfig::CbbEntrustStatusColorChange() {
    showStatusSample();
}

// Works on a copy of the colour, so cancelling the chooser changes nothing. The accepted colour is
// kept only in statusColors_; SaveGridStyle does not write it. Cancelling the whole dialog does
// not restore earlier colours, so ChosenStatusColors is meaningful only after OK.
void TfrmGridStyleConfig::pnlDemoStatusClick() {
    const int index = CbbEntrustStatusColor_->currentIndex();
    QColor color = index >= 0 && index < kStatusCount ? statusColors_[std::size_t(index)] : QColor(Qt::black);
    if (!chooseColor(color))
        return;
    pnlDemoStatus_->setStyleSheet(QStringLiteral("color: %1").arg(color.name()));
    if (IsOrderGrid() && index >= 0 && index < kStatusCount)
        statusColors_[std::size_t(index)] = color;
}

bool TfrmGridStyleConfig::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pnlDemoStatus_) {
        // Qt reports the second press of a quick pair as a double click instead of a press, so
        // both types are handled. Returning true ends the event here; Enter is passed on after the
        // hint is set.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            pnlDemoStatusClick();
            return true;
        }
        if (event->type() == QEvent::Enter)
            lblHint_->setText(QStringLiteral("★ ") +
                              TranslateText(QStringLiteral("单击或双击修改委托状态颜色"), kTransMsg));
    } else if (watched == grpFont_ && event->type() == QEvent::Enter) {
        lblHint_->clear();
    }
    return TfrmBaseForm::eventFilter(watched, event);
}

// Qt's font dialog has no colour: the text colour is chosen right after the font.
bool TfrmGridStyleConfig::chooseFont(QFont& font, QColor& color) {
    // The font argument changes only when this dialog is accepted.
    QFontDialog dialog(font, this);
    dialog.setObjectName(QStringLiteral("dlgFont"));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (DialogRunner::instance().run(dialog) != QDialog::Accepted)
        return false;
    font = dialog.currentFont();
    // The result is ignored on purpose: cancelling the colour keeps the old one, but the chosen
    // font still counts, so the caller must repaint.
    chooseColor(color);
    return true;
}

// The argument is both the colour preselected in the chooser and the result; it is left untouched
// on cancel.
bool TfrmGridStyleConfig::chooseColor(QColor& color) {
    QColorDialog dialog(color, this);
    dialog.setObjectName(QStringLiteral("dlgColor"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (DialogRunner::instance().run(dialog) != QDialog::Accepted)
        return false;
    color = dialog.currentColor();
    return true;
}

// The members are passed by reference and changed directly, so the return value only decides
// whether to repaint. The other font and background buttons work the same way.
void TfrmGridStyleConfig::btnHeaderFontClick() {
    if (chooseFont(headerFont_, headerFontColor_))
        paintSamples();
}

void TfrmGridStyleConfig::btnFontClick() {
    if (chooseFont(bodyFont_, bodyFontColor_))
        paintSamples();
}

void TfrmGridStyleConfig::btn1Click() {
    if (chooseColor(headerBackground_))
        paintSamples();
}

void TfrmGridStyleConfig::btn2Click() {
    if (chooseColor(bodyBackground_))
        paintSamples();
}

// Returns true only if every write succeeded. The &= operator does not short-circuit, so one
// failed write does not stop the later ones from being tried.
bool TfrmGridStyleConfig::SaveGridStyle() {
    IniFile ini(stylePath_);
    bool ok = ini.writeString(kCommon, QStringLiteral("HeaderFont"), headerFont_.family());
    ok &= ini.writeInteger(kCommon, QStringLiteral("HeaderFontSize"), pointSize(headerFont_));
    ok &= ini.writeString(kCommon, QStringLiteral("HeaderFontColor"), colorText(headerFontColor_));
    // This colour is written as a number, while the other three colours go through colorText;
    // whatever reads the file has to treat the keys differently.
    ok &= ini.writeInteger(kCommon, QStringLiteral("HeaderBackGround"), colortext::fromQColor(headerBackground_));
    ok &= ini.writeInteger(kCommon, QStringLiteral("HeaderFontStyle"), fontStyle(headerFont_));
    ok &= ini.writeInteger(kCommon, QStringLiteral("FontStyle"), fontStyle(bodyFont_));
    // Both character set values are fixed and do not depend on the chosen fonts.
    ok &= ini.writeInteger(kCommon, QStringLiteral("HeaderFontCharSet"), 134);
    ok &= ini.writeInteger(kCommon, QStringLiteral("FontCharSet"), 134);
    ok &= ini.writeString(kCommon, QStringLiteral("Font"), bodyFont_.family());
    ok &= ini.writeInteger(kCommon, QStringLiteral("FontSize"), pointSize(bodyFont_));
    ok &= ini.writeString(kCommon, QStringLiteral("FontColor"), colorText(bodyFontColor_));
    ok &= ini.writeString(kCommon, QStringLiteral("BgColor"), colorText(bodyBackground_));
    // Row height follows the body font alone: size 9 gives 19, size 12 gives 22.
    ok &= ini.writeInteger(kCommon, QStringLiteral("RowHight"), pointSize(bodyFont_) + 10);
    // Without a grid only the common section can be written, since the column names and widths
    // come from the grid.
    if (!grid_)
        return ok;
    for (int i = 0; i < chklstFiledSelect_->count(); ++i) {
        const QListWidgetItem* item = chklstFiledSelect_->item(i);
        // The item is matched to the grid's current columns by header text; if none matches, that
        // column's section is left as it is.
        int found = -1;
        for (int pos = 0; pos < grid_->ColCount(); ++pos)
            if (grid_->Column(pos).Header.trimmed() == item->text())
                found = pos;
        if (found < 0)
            continue;
        const TGridColumn& column = grid_->Column(found);
        // A column shown again gets a width the user can see and widen.
        const int width = item->checkState() != Qt::Checked ? 0 : column.Width > 0 ? column.Width : 64;
        // Examples: unticked writes 0, which FormShow reads back as unticked; ticked with a
        // current width of 120 writes 120; ticked while hidden at 0 writes 64.
        ok &= ini.writeInteger(column.Name, QStringLiteral("Width"), width);
    }
    return ok;
}

// A failed save is reported, yet the dialog still closes as accepted, so the opener goes on to
// take the state colours and switches.
void TfrmGridStyleConfig::btnOKClick() {
    if (!SaveGridStyle())
        PromptService::instance().error(stylePath_, QStringLiteral("错误信息"));
    accept();
}
