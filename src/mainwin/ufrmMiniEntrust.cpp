#include "ufrmMiniEntrust.h"

#include "foundation/uTranslation.h"
#include "foundation/ui/DialogRunner.h"
#include "foundation/ui/uTranslateForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString msg(const char16_t* text) {
    return TranslateText(QString::fromUtf16(text), kTransMsg);
}

} // namespace

QRect PlaceMiniWindow(QPoint stored, QSize size, const QRect& screen) {
    const int left = stored.x(), top = stored.y();
    QRect centred(QPoint(0, 0), size);
    centred.moveCenter(screen.center());
    if (left == 0 && top == 0)
        return centred;
    if (screen.width() < left || screen.height() < top)
        return centred;
    return QRect(QPoint(left, top), size);
}

TfrmMiniEntrust::TfrmMiniEntrust(IEntryPanelHost& mainHost, IMiniEntrustHost& main)
    : QDialog(main.MainWindow()), main_(mainHost), mainWindow_(main) {
    setObjectName(QStringLiteral("frmMiniEntrust"));
    setWindowTitle(QStringLiteral("迷你委托"));
    // A tool window stays in front of its owner, the main window.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Modal to the main window it stands in for, not to the whole program: the tray icon's
    // menu must answer while the compact window is open (minimised to the tray, it is the
    // only way back).
    setWindowModality(Qt::WindowModal);

    panel_ = new TEntryPanel(*this, true, this);
    lblHint_ = new QLabel(this);
    lblHint_->setObjectName(QStringLiteral("lblHint"));
    lblHint_->setWordWrap(false);
    lblHint_->setMinimumHeight(18);
    chkTopShow_ = new QCheckBox(QStringLiteral("窗体置顶"), this);
    chkTopShow_->setObjectName(QStringLiteral("chkTopShow"));
    connect(chkTopShow_, &QCheckBox::toggled, this, [this](bool on) { SetTopShow(on); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(panel_);
    layout->addWidget(lblHint_);
    layout->addWidget(chkTopShow_);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Opening the window takes the main window out of the top-most band; "窗体置顶" puts it
    // back when the user wants it.
    mainWindow_.SetMainTopMost(false);
    mainWindow_.CompactWindowChanged(this);
}

TfrmMiniEntrust::~TfrmMiniEntrust() {
    // The panel goes while the window is still whole: its event filter and handlers call
    // this window as their host, and ~QDialog would otherwise deliver the focus changes of
    // its dying children to them after this window's own parts are gone.
    delete panel_;
    panel_ = nullptr;
    mainWindow_.CompactWindowChanged(nullptr);
}

void TfrmMiniEntrust::Run(TEntryPanel& panel, IEntryPanelHost& mainHost, IMiniEntrustHost& main) {
    QWidget* owner = main.MainWindow();
    if (!owner || !owner->isVisible())
        return;
    TfrmMiniEntrust window(mainHost, main);
    window.TakeOver(panel);
    main.StepAside();
    // The main window comes back whatever way the window ends, an exception included.
    struct StepBack {
        IMiniEntrustHost& main;
        ~StepBack() { main.StepBack(); }
    } stepBack{main};
    window.adjustSize();
    const QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    window.setGeometry(PlaceMiniWindow(main.StoredMiniPosition(), window.size(), screen->geometry()));
    DialogRunner::instance().run(window);
    window.HandBack(panel);
}

// ---- hand-over -------------------------------------------------------------------------------

void TfrmMiniEntrust::TakeOver(const TEntryPanel& from) {
    panel_->SetContents(from.Contents());
}

void TfrmMiniEntrust::HandBack(TEntryPanel& to) const {
    to.SetContents(panel_->Contents());
}

// ---- showing and closing ---------------------------------------------------------------------

void TfrmMiniEntrust::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Back from the tray the window is as the user left it.
    if (event->spontaneous() || hiddenToTray_)
        return;
    TranslateForm(this, QStringLiteral("SQuillmark"));
    TranslateForm(panel_, QStringLiteral("SQuillmark"));
    ApplyTranslatedFonts(this);
    panel_->ApplyEntrustOrder();
    panel_->FocusFirstEntryField();
    const bool top = mainWindow_.StayOnTop();
    {
        QSignalBlocker block(chkTopShow_);
        chkTopShow_->setChecked(top);
    }
    mainWindow_.SetMainTopMost(top);
    if (top != windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        setFlagShown(Qt::WindowStaysOnTopHint, top);
}

void TfrmMiniEntrust::SetTopShow(bool on) {
    if (chkTopShow_->isChecked() != on) {
        chkTopShow_->setChecked(on); // comes back here through toggled
        return;
    }
    mainWindow_.SetStayOnTop(on);
    // The main window is hidden while this one shows: the window itself must keep the band.
    if (on != windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
        if (isVisible())
            setFlagShown(Qt::WindowStaysOnTopHint, on);
        else
            setWindowFlag(Qt::WindowStaysOnTopHint, on);
    }
}

void TfrmMiniEntrust::setFlagShown(Qt::WindowType flag, bool on) {
    // The flag re-makes the native window hidden; that hide leaves the window open.
    setWindowFlag(flag, on);
    show();
}

void TfrmMiniEntrust::setVisible(bool visible) {
    // QDialog ends its modal run on every hide. Only closing ends this window: hidden to the
    // tray, behind the screen lock or while its native window is made again, it stays open
    // and comes back modal. QWidget's own hide leaves the run going.
    if (!visible && !closed_) {
        QWidget::setVisible(false);
        return;
    }
    QDialog::setVisible(visible);
    if (visible)
        hiddenToTray_ = false;
}

void TfrmMiniEntrust::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized() || !mainWindow_.MinimizeToTray())
        return;
    // After the minimise has run its course.
    QTimer::singleShot(0, this, [this] {
        if (isMinimized() && isVisible())
            hideToTray();
    });
}

void TfrmMiniEntrust::hideToTray() {
    hide();
    hiddenToTray_ = true;
}

void TfrmMiniEntrust::RestoreFromTray() {
    if (isMinimized() || !isVisible())
        showNormal();
    raise();
    activateWindow();
}

void TfrmMiniEntrust::closeEvent(QCloseEvent* event) {
    formClose();
    QDialog::closeEvent(event);
}

void TfrmMiniEntrust::done(int result) {
    formClose();
    QDialog::done(result);
}

void TfrmMiniEntrust::formClose() {
    if (closed_)
        return;
    closed_ = true;
    const QRect frame = frameGeometry();
    mainWindow_.StoreMiniPosition(frame.top(), frame.left());
    mainWindow_.SetMainTopMost(false);
    mainWindow_.SetMainTopMost(chkTopShow_->isChecked());
}

// ---- answers ---------------------------------------------------------------------------------

void TfrmMiniEntrust::AddOrderWindowsState(TOrderWindowsState& state) const {
    if (!isVisible())
        return;
    state.MiniEntrustShowing = true;
    state.MiniContract = panel_->ContractText();
    state.MiniDirection = panel_->DirectionCode();
}

void TfrmMiniEntrust::SetHint(int kind, const QString& text) {
    QPalette p = lblHint_->palette();
    p.setColor(QPalette::WindowText, kind == 0 ? QColor(Qt::red) : QColor(Qt::black));
    lblHint_->setPalette(p);
    lblHint_->setText(text);
    lblHint_->setToolTip(text);
}

void TfrmMiniEntrust::ShowContractCheck(bool ok, const TContractCheckAnswer& answer) {
    if (!ok) {
        SetHint(0, msg(u"检查合约代码失败"));
        return;
    }
    panel_->PanelApplyContractCheck(answer);
}

void TfrmMiniEntrust::ShowEntrustAnswer(bool ok, const QString& text) {
    if (!ok) {
        // The line is short: the reason stays in its tooltip.
        SetHint(0, msg(u"委托指令发送失败") + QStringLiteral("！"));
        lblHint_->setToolTip(text);
        return;
    }
    SetHint(1, text);
    // The positions and the money changed: a fresh check refreshes the information boxes.
    panel_->RecheckPanelContract();
}

void TfrmMiniEntrust::ShowAmounts(std::int64_t available, std::int64_t maximum) {
    panel_->PanelShowAmounts(available, maximum);
}

void TfrmMiniEntrust::ShowReturnMsg(int kind, const QString& text) {
    if (kind == 0)
        SetHint(0, text);
    else if (text.isEmpty())
        SetHint(1, QString());
    else
        main_.ShowReturnMsg(kind, text);
}

// ---- TMiniEntrustSink ------------------------------------------------------------------------

TOrderWindowsState TMiniEntrustSink::OrderWindowsState() const {
    TOrderWindowsState state;
    window_.AddOrderWindowsState(state);
    return state;
}
void TMiniEntrustSink::MiniShowContractCheck(bool ok, const TContractCheckAnswer& answer) {
    window_.ShowContractCheck(ok, answer);
}
void TMiniEntrustSink::MiniSetHint(int kind, const QString& text) {
    window_.SetHint(kind, text);
}
void TMiniEntrustSink::MiniShowEntrustAnswer(bool ok, const QString& text) {
    window_.ShowEntrustAnswer(ok, text);
}
void TMiniEntrustSink::MiniShowAmounts(std::int64_t available, std::int64_t maximum) {
    window_.ShowAmounts(available, maximum);
}
