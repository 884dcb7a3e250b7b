/*
 * Edits the order-entry preferences on tabbed pages and moves them between the widgets and a
 * settings file. The constructor builds the pages; each show translates the form, loads the file
 * into the widgets and decides whether the stop page is visible. The confirm button gathers the
 * widgets through Values and closes the dialog only after a successful save. The two profit and
 * loss colours live in members, because one sample label displays whichever the combo box selects.
 * The check box vectors follow the order of their tables, and loading, saving and hiding address
 * them by position.
 */
#include "ufrmEntrustConfig.h"

#include "IStopConfigPage.h"
#include "foundation/uTranslation.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/Sound.h"
#include "foundation/ui/uColorText.h"
#include "foundation/ui/uTranslateForm.h"
#include "foundation/ui/uWidgetToolKit.h"
#include "uDialogSupport.h"
#include "uSoundManager.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The object name comes from the table, which lets the auto-lock box be found by name later. The
// hint is stored as the tool tip, and eventFilter takes it from there for the hint line of the
// general page.
QCheckBox* check(const TConfigCheck& c, QWidget* parent) {
    auto* box = new QCheckBox(QString::fromUtf8(c.caption), parent);
    box->setObjectName(QLatin1String(c.control));
    box->setToolTip(QString::fromUtf8(c.hint));
    return box;
}

// The colour numbers of the preferences on the screen.
QColor colourOf(int number) {
    return colortext::toQColor(colortext::TColor(number));
}

QString hintText(const QString& hint) {
    return QStringLiteral("★ ") + hint;
}

} // namespace

// sound may be null: the play and stop handlers test it before each use. The pickers are held as
// callbacks, so the methods that use them depend on their result and not on a particular dialog.
TfrmEntrustConfig::TfrmEntrustConfig(QString programFolder, Sound* sound, QWidget* parent)
    : TfrmBaseForm(parent), programFolder_(std::move(programFolder)), sound_(sound) {
    setObjectName(QStringLiteral("frmEntrustConfig"));
    setWindowTitle(QStringLiteral("委托参数"));
    chooseFile_ = [this](const QString& current) {
        return QFileDialog::getOpenFileName(this, QString(), QFileInfo(current).absolutePath(),
                                            TranslateText(QStringLiteral("声音文件(*.wav)"), kTransMsg));
    };
    // QColorDialog returns an invalid colour when it is cancelled; that becomes an empty optional,
    // which pickColour treats as no change.
    chooseColour_ = [this](const QColor& current) -> std::optional<QColor> {
        const QColor chosen = QColorDialog::getColor(current, this);
        return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
    };

    pgc1_ = new QTabWidget(this);
    pgc1_->setObjectName(QStringLiteral("pgc1"));
    pgc1_->addTab(buildGeneralPage(), QStringLiteral("常规"));
    pgc1_->addTab(buildOrderPage(), QStringLiteral("下单顺序"));
    pgc1_->addTab(buildSoundPage(), QStringLiteral("声音设置"));
    pgc1_->addTab(buildQuotationPage(), QStringLiteral("开盘收盘"));
    pgc1_->addTab(buildOtherPage(), QStringLiteral("其它设置"));
    tsStop_ = new QWidget;
    tsStop_->setObjectName(QStringLiteral("tsStop"));
    pnlStopConfig_ = new QWidget(tsStop_);
    pnlStopConfig_->setObjectName(QStringLiteral("pnlStopConfig"));
    // The plug-in's panel reports its size changes through this filter; without it
    // SettingsPanelResized would not be called.
    pnlStopConfig_->installEventFilter(this);
    (new QVBoxLayout(tsStop_))->addWidget(pnlStopConfig_);
    pgc1_->addTab(tsStop_, QStringLiteral("止损/盈设置"));
    // The tab starts hidden and setUpStopPage shows it once a plug-in has accepted the panel. It
    // is looked up by widget, so adding a tab before it does no harm.
    pgc1_->setTabVisible(pgc1_->indexOf(tsStop_), false);

    QPushButton* btnOk = NamedButton(QStringLiteral("btnOk"), QStringLiteral("确定"), this);
    QPushButton* btnCancel = NamedButton(QStringLiteral("btnCancel"), QStringLiteral("取消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(pgc1_, 1);
    layout->addLayout(buttons);
    setFixedSize(700, 470);

    connect(btnOk, &QPushButton::clicked, this, &TfrmEntrustConfig::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after the tabs are added, so the change signal sent for the first tab does not
    // arrive here. stopPageShown_ becomes true only through a non-null stopPage_, which is why the
    // flag alone guards the call; clearing the pointer later would break that.
    connect(pgc1_, &QTabWidget::currentChanged, this, [this](int index) {
        if (pgc1_->widget(index) == tsStop_ && stopPageShown_)
            stopPage_->SettingsPageShown();
    });
}

QWidget* TfrmEntrustConfig::buildGeneralPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsNormal"));
    page->installEventFilter(this);
    // Without mouse tracking Qt sends move events only while a button is held, and the hint line
    // would not be cleared when the mouse moves over the empty page.
    page->setMouseTracking(true);
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(4);
    const std::span<const TConfigCheck> checks = GeneralChecks();
    for (std::size_t i = 0; i < checks.size(); ++i) {
        QCheckBox* box = check(checks[i], page);
        box->installEventFilter(this);
        generalChecks_.push_back(box);
        // Two boxes to a row, filled from left to right: entry 5 lands in row 2, column 1.
        grid->addWidget(box, int(i / 2), int(i % 2));
    }
    // "使用快捷合约" and "使用快捷品种": one key cannot stand for both.
    connect(generalChecks_[0], &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            generalChecks_[1]->setChecked(false);
    });
    connect(generalChecks_[1], &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            generalChecks_[0]->setChecked(false);
    });

    // The minutes sit in the blank of "系统在            分钟内无操作自动锁屏".
    QCheckBox* autoLock = page->findChild<QCheckBox*>(QStringLiteral("chkAutoLock"));
    // The spin box is a child of the check box, so it moves along with it and its coordinates are
    // relative to it. The table must contain an entry named chkAutoLock, as the lookup result is
    // used without a test.
    edtAutoLock_ = new QSpinBox(autoLock);
    edtAutoLock_->setObjectName(QStringLiteral("edtAutoLock"));
    edtAutoLock_->setRange(1, 9999);
    const QFontMetrics metrics = autoLock->fontMetrics();
    // The field is as wide as 12 spaces less 4 pixels, but at least 36. With a space of 4 pixels
    // that is 48 - 4 = 44; with one of 3 pixels it would be 32, so 36 is used.
    const int blanks = metrics.horizontalAdvance(QString(12, u' '));
    edtAutoLock_->setFixedSize(std::max(36, blanks - 4), 18);
    edtAutoLock_->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // The left edge is the indicator, its label spacing and the text before the blank, plus 2
    // pixels: 13 + 6 + 36 + 2 = 57, for instance. It is computed once from the Chinese caption, so
    // a change to the words before the blank has to be repeated in the measured string.
    const int indicator = autoLock->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                          autoLock->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    edtAutoLock_->move(indicator + metrics.horizontalAdvance(QStringLiteral("系统在")) + 2, 0);

    lblDropOpenType_ = NamedLabel(QStringLiteral("lblDropOpenType"), QStringLiteral("市价反手和反向开仓委托方式："), page);
    lblDropOpenType_->installEventFilter(this);
    cbbDropOpenType_ = new QComboBox(page);
    cbbDropOpenType_->setObjectName(QStringLiteral("cbbDropOpenType"));
    cbbDropOpenType_->addItems({QStringLiteral("1 开仓依赖平仓回报(先发送平仓指令,平仓全部成交后再发送开仓指令)"),
                                QStringLiteral("2 开仓不依赖平仓回报(平仓指令和开仓指令同时发出)")});
    // The long entries would otherwise set the width of the box in a dialog of fixed size. The
    // closed box is sized for 20 characters, and showEvent fits the width of the drop-down list.
    cbbDropOpenType_->setMinimumContentsLength(20);
    cbbDropOpenType_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lblWithdrawType_ = NamedLabel(QStringLiteral("lblWithdrawType"), QStringLiteral("全部撤单选项："), page);
    lblWithdrawType_->installEventFilter(this);
    cbbWithdrawType_ = new QComboBox(page);
    cbbWithdrawType_->setObjectName(QStringLiteral("cbbWithdrawType"));
    cbbWithdrawType_->addItems({QStringLiteral("撤委托界面所有委托"), QStringLiteral("撤委托界面最近可撤委托"),
                                QStringLiteral("撤委托界面选择的委托"), QStringLiteral("撤所有可撤委托")});
    lblhint_ = NamedLabel(QStringLiteral("lblhint"), QString(), page);
    lblhint_->setStyleSheet(QStringLiteral("color: #000080"));
    lblhint_->setWordWrap(true);
    // Keeps room for the hint while the label is empty.
    lblhint_->setMinimumHeight(30);

    auto* combos = new QGridLayout;
    combos->addWidget(lblDropOpenType_, 0, 0);
    combos->addWidget(cbbDropOpenType_, 0, 1);
    combos->addWidget(lblWithdrawType_, 1, 0);
    combos->addWidget(cbbWithdrawType_, 1, 1);
    combos->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addLayout(combos);
    layout->addWidget(lblhint_);
    layout->addStretch();
    return page;
}

QWidget* TfrmEntrustConfig::buildOrderPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsOrder"));
    lstEntrustOrder_ = new QListWidget(page);
    lstEntrustOrder_->setObjectName(QStringLiteral("lstEntrustOrder"));
    QPushButton* btnUp = NamedButton(QStringLiteral("btnUp"), QStringLiteral("上移"), page);
    QPushButton* btnDown = NamedButton(QStringLiteral("btnDown"), QStringLiteral("下移"), page);
    QPushButton* btnReset = NamedButton(QStringLiteral("btnReset"), QStringLiteral("还原默认顺序"), page);
    auto* rgEntrustStyle = new QGroupBox(QStringLiteral("委托界面风格"), page);
    rgEntrustStyle->setObjectName(QStringLiteral("rgEntrustStyle"));
    auto* styleLayout = new QVBoxLayout(rgEntrustStyle);
    // Radio buttons with the same parent exclude each other, so loading checks one of them and
    // Values needs to look at the first alone.
    entrustStyles_ = {new QRadioButton(QStringLiteral("横向排列"), rgEntrustStyle),
                      new QRadioButton(QStringLiteral("纵向排列"), rgEntrustStyle)};
    for (QRadioButton* r : entrustStyles_)
        styleLayout->addWidget(r);
    auto* note = NamedLabel(QStringLiteral("lblStyleNote"), QStringLiteral("注：横向排列风格仅适用于普通委托"), page);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnUp);
    buttons->addWidget(btnDown);
    buttons->addWidget(btnReset);
    buttons->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(rgEntrustStyle);
    right->addWidget(note);
    right->addStretch();
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(lstEntrustOrder_, 1);
    layout->addLayout(buttons);
    layout->addLayout(right, 1);
    connect(btnUp, &QPushButton::clicked, this, [this] { moveField(-1); });
    connect(btnDown, &QPushButton::clicked, this, [this] { moveField(1); });
    connect(btnReset, &QPushButton::clicked, this, &TfrmEntrustConfig::resetFieldOrder);
    return page;
}

// Builds one line of a sound page around edits the caller has created; adding them to the row's
// layout makes the row their parent. The index becomes part of the object names, so it has to
// differ between rows: the sound page uses 1 to 6 and the quotation page 7 and 8. interval is null
// for a sound without a repeat interval, and the row then ends after the buttons.
QWidget* TfrmEntrustConfig::addSoundRow(QWidget* page, int index, const QString& caption, QLineEdit* path,
                                        QLineEdit* interval) {
    auto* row = new QWidget(page);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString n = QString::number(index);
    auto* name = NamedLabel(QStringLiteral("lblSound") + n, caption, row);
    name->setMinimumWidth(56);
    layout->addWidget(name);
    layout->addWidget(path, 1);
    QPushButton* browse = NamedButton(QStringLiteral("btnBrowse") + n, QStringLiteral("浏览"), row);
    QPushButton* play = NamedButton(QStringLiteral("btnPlay") + n, QStringLiteral("播放"), row);
    QPushButton* stop = NamedButton(QStringLiteral("btnStop") + n, QStringLiteral("停止"), row);
    for (QPushButton* b : {browse, play, stop}) {
        b->setFixedWidth(44);
        layout->addWidget(b);
    }
    if (interval) {
        layout->addWidget(NamedLabel(QStringLiteral("lblInterval") + n, QStringLiteral("连续播放间隔"), row));
        interval->setFixedWidth(40);
        layout->addWidget(interval);
        layout->addWidget(NamedLabel(QStringLiteral("lblSeconds") + n, QStringLiteral("秒"), row));
    }
    connect(browse, &QPushButton::clicked, this, [this, path] { selectSoundFile(path); });
    connect(play, &QPushButton::clicked, this, [this, path] { playSoundFile(path); });
    // The stop button names no file: all rows share the one player.
    connect(stop, &QPushButton::clicked, this, [this] {
        if (sound_)
            sound_->Stop();
    });
    return row;
}

QWidget* TfrmEntrustConfig::buildSoundPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsSound"));
    auto* layout = new QVBoxLayout(page);
    chkUseSound_ = check(kUseSoundCheck, page);
    layout->addWidget(chkUseSound_);
    const std::array<const char*, 4> names{"edtEntrustOkSound", "edtEntrustFalseSound", "edtRealBackSound",
                                           "edtWithDrawSound"};
    const std::array<const char*, 4> captions{"委托成功", "委托失败", "成交回报", "撤单成功"};
    // The position in these arrays is also the position in SoundFiles and SoundTimes of the stored
    // values, while the names and rows shown count from 1. Entry 2 is edtRealBackSound with
    // edtSoundTime3 in row 3. Reordering the names or captions alone would put a sound under the
    // wrong label.
    for (std::size_t i = 0; i < 4; ++i) {
        soundFiles_[i] = NamedEdit(QLatin1String(names[i]), page);
        soundTimes_[i] = NamedEdit(QStringLiteral("edtSoundTime%1").arg(i + 1), page);
        layout->addWidget(addSoundRow(page, int(i) + 1, QString::fromUtf8(captions[i]), soundFiles_[i], soundTimes_[i]));
    }
    chkDisConnectTip_ = new QCheckBox(QStringLiteral("断线时声音提示"), page);
    chkDisConnectTip_->setObjectName(QStringLiteral("chkDisConnectTip"));
    layout->addSpacing(6);
    layout->addWidget(chkDisConnectTip_);
    edtTrade1_ = NamedEdit(QStringLiteral("edtTrade1"), page);
    edtTrade2_ = NamedEdit(QStringLiteral("edtTrade2"), page);
    edtHQ1_ = NamedEdit(QStringLiteral("edtHQ1"), page);
    edtHQ2_ = NamedEdit(QStringLiteral("edtHQ2"), page);
    layout->addWidget(addSoundRow(page, 5, QStringLiteral("交易断开"), edtTrade1_, edtTrade2_));
    layout->addWidget(addSoundRow(page, 6, QStringLiteral("行情断开"), edtHQ1_, edtHQ2_));
    layout->addStretch();
    return page;
}

QWidget* TfrmEntrustConfig::buildQuotationPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsQuotation"));
    auto* layout = new QVBoxLayout(page);
    ckbUseQuoSound_ = check(kUseQuoSoundCheck, page);
    layout->addWidget(ckbUseQuoSound_);
    edtOpen_ = NamedEdit(QStringLiteral("edtOpen"), page);
    edtClose_ = NamedEdit(QStringLiteral("edtClose"), page);
    layout->addWidget(addSoundRow(page, 7, QStringLiteral("开盘"), edtOpen_, nullptr));
    layout->addWidget(addSoundRow(page, 8, QStringLiteral("收盘"), edtClose_, nullptr));

    auto* times = new QGridLayout;
    times->addWidget(NamedLabel(QStringLiteral("lblOpenTime"), QStringLiteral("开盘"), page), 0, 1);
    times->addWidget(NamedLabel(QStringLiteral("lblCloseTime"), QStringLiteral("收盘"), page), 0, 2);
    const std::array<const char*, 4> exchanges{"郑州", "大连", "上海", "中金"};
    // Runs parallel to the captions above, and the index is also the one used for the stored
    // OpenTimes and CloseTimes. Index 2 gives edtSHOT and edtSHCT in grid row 3, below the heading
    // row.
    const std::array<const char*, 4> codes{"ZZ", "DL", "SH", "ZJ"};
    for (std::size_t i = 0; i < 4; ++i) {
        const QString code = QLatin1String(codes[i]);
        times->addWidget(NamedLabel(QStringLiteral("lbl") + code, QString::fromUtf8(exchanges[i]), page), int(i) + 1, 0);
        openTimes_[i] = NamedEdit(QStringLiteral("edt") + code + QStringLiteral("OT"), page);
        closeTimes_[i] = NamedEdit(QStringLiteral("edt") + code + QStringLiteral("CT"), page);
        for (QLineEdit* e : {openTimes_[i], closeTimes_[i]}) {
            e->setFixedWidth(60);
            // editingFinished comes on Enter or when the field loses the focus, so a half-typed
            // time is left alone, and the setText here does not raise it again. The pointer is
            // captured by value because the loop variable is gone when the signal arrives.
            connect(e, &QLineEdit::editingFinished, this, [e] { e->setText(NormalisedTimeField(e->text())); });
        }
        times->addWidget(openTimes_[i], int(i) + 1, 1);
        times->addWidget(closeTimes_[i], int(i) + 1, 2);
    }
    times->addWidget(NamedLabel(QStringLiteral("lblTimeNote"), QStringLiteral("时间格式为HH:MM,如09:00,15:00 "), page), 1, 3,
                     2, 1);
    times->setColumnStretch(3, 1);
    layout->addLayout(times);
    layout->addStretch();
    return page;
}

QWidget* TfrmEntrustConfig::buildOtherPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsOther"));
    auto* grid = new QGridLayout;
    cbbProfitLoseColor_ = new QComboBox(page);
    cbbProfitLoseColor_->setObjectName(QStringLiteral("cbbProfitLoseColor"));
    cbbProfitLoseColor_->addItems({QStringLiteral("盈利"), QStringLiteral("亏损")});
    pnlDemoStatus_ = NamedLabel(QStringLiteral("pnlDemoStatus"), QStringLiteral("ABC"), page);
    pnlDemoStatus_->setAlignment(Qt::AlignCenter);
    pnlDemoStatus_->setFixedSize(80, 22);
    pnlDemoStatus_->setFrameShape(QFrame::Panel);
    pnlDemoStatus_->setFrameShadow(QFrame::Sunken);
    pnlDemoStatus_->setCursor(Qt::PointingHandCursor);
    // A label has no click signal; the filter turns a mouse release on the sample into the colour
    // choice.
    pnlDemoStatus_->installEventFilter(this);
    cbbFundHold_ = new QComboBox(page);
    cbbFundHold_->setObjectName(QStringLiteral("cbbFundHold"));
    cbbFundHold_->addItems({QStringLiteral("分开显示"), QStringLiteral("合并且持仓在上"), QStringLiteral("合并且持仓在下")});
    grid->addWidget(NamedLabel(QStringLiteral("lblProfitLoseColor"), QStringLiteral("盈亏颜色："), page), 0, 0);
    grid->addWidget(cbbProfitLoseColor_, 0, 1);
    grid->addWidget(pnlDemoStatus_, 0, 2);
    grid->addWidget(NamedLabel(QStringLiteral("lblFundHold"), QStringLiteral("资金持仓："), page), 1, 0);
    grid->addWidget(cbbFundHold_, 1, 1);
    grid->setColumnStretch(3, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    for (const TConfigCheck& c : OtherChecks()) {
        otherChecks_.push_back(check(c, page));
        layout->addWidget(otherChecks_.back());
    }
    layout->addStretch();
    // Filling the combo box already changes its index from -1 to 0. The connection is made after
    // that and after the sample label exists, so the slot has a label to paint.
    connect(cbbProfitLoseColor_, &QComboBox::currentIndexChanged, this, &TfrmEntrustConfig::showColourSample);
    return page;
}

void TfrmEntrustConfig::showEvent(QShowEvent* event) {
    TranslateForm(this, QStringLiteral("SQuillmark"));
    // Loading at every show replaces what the widgets hold, so edits cancelled earlier do not come
    // back. It follows the translation pass, which leaves the loaded texts as the last ones
    // written.
    LoadEntrustConfig();
    // Positions 8 and 10 refer to the table of general checks, so an entry inserted before them
    // would hide the wrong boxes. Hidden widgets are still loaded, and Values still reads them, so
    // their settings survive a save.
    for (QWidget* w : std::initializer_list<QWidget*>{lblDropOpenType_, cbbDropOpenType_, generalChecks_[8],
                                                      generalChecks_[10]})
        w->setVisible(reverseOpenAllowed_);
    TWidgetToolKit::FitComboDropDownWidth(cbbDropOpenType_);
    setUpStopPage();
    TfrmBaseForm::showEvent(event);
}

// Copies the stored values into the widgets and into the two colour members. The value lists need
// at least as many entries as there are check boxes, since they are indexed without a test. A
// stored choice outside its combo box is replaced by a default here, and a later save writes that
// default.
void TfrmEntrustConfig::LoadEntrustConfig() {
    const TEntrustConfigValues v = TEntrustConfigFile(iniPath_, programFolder_).Load(look_, sounds_);
    for (std::size_t i = 0; i < generalChecks_.size(); ++i) {
        // With signals on, checking box 1 would clear box 0 through the exclusive pair's handlers;
        // blocked, the boxes show the stored values as read.
        const QSignalBlocker block(generalChecks_[i]);
        generalChecks_[i]->setChecked(v.General[i]);
    }
    for (std::size_t i = 0; i < otherChecks_.size(); ++i)
        otherChecks_[i]->setChecked(v.Other[i]);
    bool ok = false;
    // Text that is not a number gives 1, and the spin box clamps the rest to its range: "15" stays
    // 15, "0" becomes 1 and "20000" becomes 9999.
    const int minutes = v.AutoLockTime.trimmed().toInt(&ok);
    edtAutoLock_->setValue(ok ? minutes : 1);
    cbbDropOpenType_->setCurrentIndex(v.DropOpenType >= 0 && v.DropOpenType < cbbDropOpenType_->count() ? v.DropOpenType : 0);
    cbbWithdrawType_->setCurrentIndex(v.WithDrawAllType >= 0 && v.WithDrawAllType < cbbWithdrawType_->count() ? v.WithDrawAllType
                                                                                                              : 0);
    lstEntrustOrder_->clear();
    lstEntrustOrder_->addItems(v.FieldOrder);
    entrustStyles_[v.EntrustStyle == 0 ? 0 : 1]->setChecked(true);
    chkUseSound_->setChecked(v.UseSoundHint);
    for (std::size_t i = 0; i < 4; ++i) {
        soundFiles_[i]->setText(v.SoundFiles[i]);
        soundTimes_[i]->setText(v.SoundTimes[i]);
        openTimes_[i]->setText(v.OpenTimes[i]);
        closeTimes_[i]->setText(v.CloseTimes[i]);
    }
    chkDisConnectTip_->setChecked(v.DisconnectSound);
    edtTrade1_->setText(v.TradeSound);
    edtTrade2_->setText(v.TradeInterval);
    edtHQ1_->setText(v.PushSound);
    edtHQ2_->setText(v.PushInterval);
    ckbUseQuoSound_->setChecked(v.UseQuoSound);
    edtOpen_->setText(v.OpenSound);
    edtClose_->setText(v.CloseSound);
    profitColour_ = v.ProfitColour;
    loseColour_ = v.LoseColour;
    // An unknown value falls back to the last entry here, not to the first as in the combo boxes
    // above: with three entries, 3 or -1 becomes 2.
    cbbFundHold_->setCurrentIndex(v.FundHold >= 0 && v.FundHold < cbbFundHold_->count() ? v.FundHold : 2);
    {
        const QSignalBlocker block(cbbProfitLoseColor_);
        cbbProfitLoseColor_->setCurrentIndex(0);
    }
    // Called directly because the index may have been 0 already, in which case Qt sends no change
    // signal even though the colours are newly loaded.
    showColourSample();
}

// The reverse of LoadEntrustConfig: a setting added to one of them has to be added to the other,
// or a save would write its default value. The checks are appended in the order of the vectors,
// which keeps their positions the same in both directions.
TEntrustConfigValues TfrmEntrustConfig::Values() const {
    TEntrustConfigValues v;
    for (QCheckBox* box : generalChecks_)
        v.General.push_back(box->isChecked());
    for (QCheckBox* box : otherChecks_)
        v.Other.push_back(box->isChecked());
    v.AutoLockTime = QString::number(edtAutoLock_->value());
    v.DropOpenType = cbbDropOpenType_->currentIndex();
    v.WithDrawAllType = cbbWithdrawType_->currentIndex();
    // The names are taken as displayed, so after a reset these are the translated ones.
    for (int i = 0; i < lstEntrustOrder_->count(); ++i)
        v.FieldOrder << lstEntrustOrder_->item(i)->text();
    v.EntrustStyle = entrustStyles_[0]->isChecked() ? 0 : 1;
    v.UseSoundHint = chkUseSound_->isChecked();
    for (std::size_t i = 0; i < 4; ++i) {
        v.SoundFiles[i] = soundFiles_[i]->text();
        v.SoundTimes[i] = soundTimes_[i]->text();
        v.OpenTimes[i] = openTimes_[i]->text();
        v.CloseTimes[i] = closeTimes_[i]->text();
    }
    v.DisconnectSound = chkDisConnectTip_->isChecked();
    v.TradeSound = edtTrade1_->text();
    v.TradeInterval = edtTrade2_->text();
    v.PushSound = edtHQ1_->text();
    v.PushInterval = edtHQ2_->text();
    v.UseQuoSound = ckbUseQuoSound_->isChecked();
    v.OpenSound = edtOpen_->text();
    v.CloseSound = edtClose_->text();
    v.ProfitColour = profitColour_;
    v.LoseColour = loseColour_;
    v.FundHold = cbbFundHold_->currentIndex();
    return v;
}

void TfrmEntrustConfig::moveField(int delta) {
    const int row = lstEntrustOrder_->currentItem() ? lstEntrustOrder_->currentRow() : -1;
    // With nothing chosen row is -1, and moving down would give target 0, a valid place; hence the
    // separate test of row below.
    const int target = row + delta;
    if (row < 0 || target < 0 || target >= lstEntrustOrder_->count())
        return;
    // The target stays right after the removal because the move is by one place: in A B C, moving
    // A down leaves B C, and inserting at 1 gives B A C. Taking the item changes the current row,
    // so it is set again for repeated clicks.
    QListWidgetItem* item = lstEntrustOrder_->takeItem(row);
    lstEntrustOrder_->insertItem(target, item);
    lstEntrustOrder_->setCurrentRow(target);
}

// Changes the list alone; the stored order stays until the dialog is confirmed.
void TfrmEntrustConfig::resetFieldOrder() {
    lstEntrustOrder_->clear();
    for (const QString& name : DefaultEntrustFieldOrder())
        lstEntrustOrder_->addItem(TranslateText(name, kTransDict));
}

void TfrmEntrustConfig::selectSoundFile(QLineEdit* field) {
    // A cancelled choice comes back empty and leaves the field as it was.
    const QString chosen = chooseFile_ ? chooseFile_(field->text()) : QString();
    if (!chosen.isEmpty())
        field->setText(chosen);
}

void TfrmEntrustConfig::playSoundFile(QLineEdit* field) {
    // A relative path is beside the program, as the sounds are found when they play.
    const QString path = ResolveProgramPath(programFolder_, field->text().trimmed());
    // A missing file, an empty field or a null player ends quietly, without a message.
    if (sound_ && !path.isEmpty() && QFileInfo(path).isFile())
        sound_->Play(path);
}

void TfrmEntrustConfig::showColourSample() {
    const int colour = cbbProfitLoseColor_->currentIndex() == 1 ? loseColour_ : profitColour_;
    pnlDemoStatus_->setStyleSheet(QStringLiteral("color: %1; background: white").arg(colourOf(colour).name()));
}

void TfrmEntrustConfig::pickColour() {
    // A reference to the member itself, so the assignment below is what showColourSample and
    // Values read afterwards. Entry 1 is the loss colour and any other index the profit colour,
    // the same rule as in showColourSample.
    int& colour = cbbProfitLoseColor_->currentIndex() == 1 ? loseColour_ : profitColour_;
    const std::optional<QColor> chosen = chooseColour_ ? chooseColour_(colourOf(colour)) : std::nullopt;
    if (chosen) {
        colour = int(colortext::fromQColor(*chosen));
        showColourSample();
    }
}

// The plug-in is asked for its page unless the language type is kEnglishLType. If it returns null
// the flag stays false, the tab stays hidden and the next show asks again.
void TfrmEntrustConfig::setUpStopPage() {
    // The page is made once per dialog: a second showing keeps what the plug-in placed.
    if (!stopPageShown_ && stopPage_ && LType() != kEnglishLType)
        stopPageShown_ = stopPage_->SettingsDialogOpened(pnlStopConfig_) != nullptr;
    pgc1_->setTabVisible(pgc1_->indexOf(tsStop_), stopPageShown_);
}

// Serves all watched widgets: the colour sample, the plug-in's panel and the hint sources of the
// general page. Only the release on the sample is consumed; everything else goes on to the base
// class, so the widgets keep their normal behaviour.
bool TfrmEntrustConfig::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pnlDemoStatus_ && event->type() == QEvent::MouseButtonRelease) {
        pickColour();
        return true;
    }
    if (watched == pnlStopConfig_ && event->type() == QEvent::Resize && pnlStopConfig_->isVisible() &&
        stopPageShown_)
        stopPage_->SettingsPanelResized();
    if (event->type() == QEvent::Enter) {
        // The filter is installed on the check boxes of the general page alone, so tool tips of
        // other pages do not appear in this line. The two labels carry no tool tip, and their
        // hints are put together below.
        if (auto* box = qobject_cast<QCheckBox*>(watched); box && !box->toolTip().isEmpty())
            lblhint_->setText(hintText(box->toolTip()));
        else if (watched == lblDropOpenType_)
            lblhint_->setText(hintText(TranslateText(QStringLiteral("1 先发送平仓指令,平仓全部成交后再发送开仓指令."), kTransMsg) +
                                       QStringLiteral("\n    ") +
                                       TranslateText(QStringLiteral("2 平仓指令和开仓指令同时发出."), kTransMsg)));
        else if (watched == lblWithdrawType_)
            lblhint_->setText(hintText(TranslateText(QStringLiteral("使用全部撤单命令时撤销定义选项"), kTransMsg)));
    }
    // The page is recognised by its object name, so renaming it in buildGeneralPage would leave
    // old hints standing.
    if (event->type() == QEvent::MouseMove && watched->objectName() == QLatin1String("tsNormal"))
        lblhint_->clear();
    return TfrmBaseForm::eventFilter(watched, event);
}

void TfrmEntrustConfig::btnOkClick() {
    // On a failed write the dialog stays open with the edits in place, so the user can try again
    // or cancel.
    if (!TEntrustConfigFile(iniPath_, programFolder_).Save(Values(), sounds_)) {
        PromptService::instance().error(QStringLiteral("文件写入失败：") + iniPath_, QStringLiteral("错误信息"));
        return;
    }
    accept();
}
