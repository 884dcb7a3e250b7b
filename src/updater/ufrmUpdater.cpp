/*
 * Builds the updater's window and shows what UpdaterFlow tells it through the UpdaterView methods.
 * The constructor creates the widgets first and the flow last; the first show sets the translated
 * texts and the title. Cancel goes straight to the flow, and closing the window informs the flow
 * before the widget closes. Since show() runs showEvent before it returns, the texts are in place
 * when the caller starts the flow afterwards.
 */
#include "ufrmUpdater.h"

#include "foundation/uTranslation.h"
#include "foundation/ui/uTranslateForm.h"
#include "platform/VersionNote.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace updrift {

TfrmMain::TfrmMain(const QString& appFolder, const QString& clientExe, const UpdaterSettings& settings,
                   QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("frmMain"));
    resize(460, 340);

    pgcMain_ = new QStackedWidget(this);
    pgcMain_->setObjectName(QStringLiteral("pgcMain"));

    auto* listPage = new QWidget(pgcMain_);
    listPage->setObjectName(QStringLiteral("tsList"));
    lblHint1_ = new QLabel(listPage);
    lblHint1_->setObjectName(QStringLiteral("lblHint1"));
    lv1_ = new QTreeWidget(listPage);
    lv1_->setObjectName(QStringLiteral("lv1"));
    lv1_->setRootIsDecorated(false);
    lv1_->setColumnCount(3);
    auto* listLayout = new QVBoxLayout(listPage);
    listLayout->addWidget(lblHint1_);
    listLayout->addWidget(lv1_);

    auto* downloadPage = new QWidget(pgcMain_);
    downloadPage->setObjectName(QStringLiteral("tsDownload"));
    lbl2_ = new QLabel(downloadPage);
    lbl2_->setObjectName(QStringLiteral("lbl2"));
    lblDownFileName_ = new QLabel(downloadPage);
    lblDownFileName_->setObjectName(QStringLiteral("lblDownFileName"));
    lblPosition_ = new QLabel(downloadPage);
    // Reserves room for the widest text, so the bar beside it keeps its length while the label
    // grows from "0%" to "100%".
    lblPosition_->setMinimumWidth(lblPosition_->fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 4);
    lblPosition_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblPosition_->setObjectName(QStringLiteral("lblPosition"));
    pnlProcessBar_ = new QProgressBar(downloadPage);
    pnlProcessBar_->setObjectName(QStringLiteral("pnlProcessBar"));
    pnlProcessBar_->setRange(0, 100);
    pnlProcessBar_->setTextVisible(false);
    redtHint_ = new QPlainTextEdit(downloadPage);
    redtHint_->setObjectName(QStringLiteral("redtHint"));
    redtHint_->setReadOnly(true);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(pnlProcessBar_, 1);
    progressRow->addWidget(lblPosition_);
    auto* downloadLayout = new QVBoxLayout(downloadPage);
    downloadLayout->addWidget(lbl2_);
    downloadLayout->addWidget(lblDownFileName_);
    downloadLayout->addLayout(progressRow);
    downloadLayout->addWidget(redtHint_, 1);

    // The order of adding fixes the indexes ShowPage relies on: 0 is the list, 1 the download
    // page.
    pgcMain_->addWidget(listPage);
    pgcMain_->addWidget(downloadPage);

    btn2_ = new QPushButton(QStringLiteral("取消"), this);
    btn2_->setObjectName(QStringLiteral("btn2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn2_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgcMain_, 1);
    layout->addLayout(buttons);

    // The flow receives this window as its view, so it is created after the widgets that the view
    // methods write to.
    flow_ = new UpdaterFlow(*this, appFolder, clientExe, settings, this);
    connect(btn2_, &QPushButton::clicked, flow_, &UpdaterFlow::Cancel);
}

// The child objects are deleted by the QWidget base after this destructor has run, when the view
// part is already gone. A child's destructor must therefore not call the view.
TfrmMain::~TfrmMain() = default;

QString TfrmMain::GetExeVersion() {
    // A program without a version gives an empty text, and the title then ends in "-V".
    return version_note::readOwn().value_or(QString());
}

void TfrmMain::showEvent(QShowEvent* event) {
    // A window that is hidden and shown again gets another show event; shown_ limits FormShow to
    // the first.
    if (!std::exchange(shown_, true))
        FormShow();
    QWidget::showEvent(event);
}

void TfrmMain::FormShow() {
    TranslateForm(this, QString::fromLatin1(kTransKeyPrefixes[kUpdaterKeyPrefix]));
    lv1_->setHeaderLabels({TranslateText(QStringLiteral("文件名"), kTransMsg),
                           TranslateText(QStringLiteral("大小"), kTransMsg),
                           TranslateText(QStringLiteral("版本"), kTransMsg)});
    setWindowTitle(TranslateText(QStringLiteral("在线升级"), kTransDict) + QStringLiteral("-V") +
                   GetExeVersion());
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // Set before the flow is told, so that a CloseWindow call made from FormClose does not start a
    // second close inside this one.
    closing_ = true;
    flow_->FormClose();
    QWidget::closeEvent(event);
}

void TfrmMain::CloseWindow() {
    // Ends in closeEvent like a close by the user, so the flow's FormClose runs on both ways.
    if (!closing_)
        close();
}

void TfrmMain::AddLog(const QString& text) {
    redtHint_->appendPlainText(text);
}

void TfrmMain::AddListRow(const QString& name, const QString& size, const QString& version) {
    // The tree given as parent appends the item and owns it.
    new QTreeWidgetItem(lv1_, {name, size, version});
}

void TfrmMain::ShowPage(int page) {
    // Page 0 is the list; any other number shows the download page.
    pgcMain_->setCurrentIndex(page == 0 ? 0 : 1);
}
void TfrmMain::SetListHint(const QString& text) {
    lblHint1_->setText(text);
}
void TfrmMain::SetDownloadHint(const QString& text) {
    lbl2_->setText(text);
}
void TfrmMain::SetDownFileName(const QString& text) {
    lblDownFileName_->setText(text);
}

void TfrmMain::SetProgress(int percent) {
    // QProgressBar ignores a value outside its range, which would leave the bar at its old
    // position; a bounded value moves it to the nearest end.
    pnlProcessBar_->setValue(qBound(0, percent, 100));
    lblPosition_->setText(QString::number(percent) + u'%');
}

} // namespace updrift
