/*
 * Shows a two-column list of names and addresses and opens the address of the row that is
 * double-clicked. LoadLinks fills the grid from a text file; OpenLink takes the address back out
 * of the grid, passes it through WebLinkOf and hands the resulting URL to the opener callback. A
 * refused address and a failed opener each end in a message, and the dialog stays open.
 */
#include "ufrmCommonLink.h"

#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "TGridModel.h"
#include "TGridView.h"
#include "uDialogSupport.h"

#include <QDesktopServices>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// Strict parsing makes a malformed address invalid instead of repairing it, and blanks around it
// are trimmed first. A bare host name has an empty scheme and is refused; "https:" alone passes
// the scheme test but has no host.
std::optional<QUrl> WebLinkOf(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        return std::nullopt;
    return url;
}

TfrmCommonLink::TfrmCommonLink(QWidget* parent, UrlOpener opener)
    : TfrmBaseForm(parent),
      opener_(opener ? std::move(opener) : UrlOpener([](const QUrl& url) { return QDesktopServices::openUrl(url); })) {
    setObjectName(QStringLiteral("frmCommonLink"));
    setWindowTitle(QStringLiteral("个性化链接"));
    grpLinks_ = new QGroupBox(QStringLiteral("双击打开链接"), this);
    grpLinks_->setObjectName(QStringLiteral("grpLinks"));
    AdvGrid_Link_ = MakeListGrid(QStringLiteral("AdvGrid_Link"), {QStringLiteral("名称"), QStringLiteral("地址")},
                                 {130, 345}, grpLinks_);
    btnOK_ = new QPushButton(QStringLiteral("确定"), this);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    // QDialog makes its buttons auto-default, so without this Enter in the grid could press the
    // button and close the box.
    btnOK_->setAutoDefault(false);

    auto* inner = new QVBoxLayout(grpLinks_);
    inner->addWidget(AdvGrid_Link_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpLinks_, 1);
    layout->addLayout(buttons);
    setFixedSize(530, 353);

    // The view counts data rows from 0 and the grid counts them from 1 below its header, so the
    // first link goes from 0 to 1.
    connect(AdvGrid_Link_, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { OpenLink(index.row() + 1); });
    connect(btnOK_, &QPushButton::clicked, this, &QDialog::accept);
}

QString TfrmCommonLink::LinkFilePath(const QString& programFolder) {
    return QDir(programFolder).filePath(QStringLiteral("CommonLink.csv"));
}

bool TfrmCommonLink::LoadLinks(const QString& path) {
    const std::optional<QStringList> lines = ReadGbkLines(path);
    // Just a missing result counts as failure; a file that yields an empty list still returns
    // true.
    if (!lines)
        return false;
    FillListGrid(*AdvGrid_Link_->Grid(), *lines, u',');
    return true;
}

void TfrmCommonLink::showEvent(QShowEvent* event) {
    TranslateForm(this, QStringLiteral("SQuillmark"));
    TfrmBaseForm::showEvent(event);
}

void TfrmCommonLink::OpenLink(int row) {
    const QString address = AdvGrid_Link_->Grid()->Cell(1, row);
    if (row < 1 || address.isEmpty())
        return;
    // The file is outside input: a link must not start a program or open a local file.
    const std::optional<QUrl> url = WebLinkOf(address);
    if (!url) {
        PromptService::instance().warning(QStringLiteral("只能打开以http://或https://开头的网址：") + address,
                                          QStringLiteral("操作提示"));
        return;
    }
    if (!opener_(*url))
        PromptService::instance().error(QStringLiteral("打开链接失败：") + address, QStringLiteral("错误信息"));
}
