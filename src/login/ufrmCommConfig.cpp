/*
 * Edits the site list and the proxy settings held in one client ini file. Site changes go through
 * lines_, the working copy: a change alters it, saves the whole list and redraws the grid, so
 * Cancel does not undo them. Proxy fields are loaded by the constructor and written on OK, after
 * CheckProxyInput has passed. The site list and the AutoFast box are filled by LoadServers alone,
 * which has to run before the dialog is used. Rows are counted from 1 outside lines_ and from 0
 * inside it.
 */
#include "login/ufrmCommConfig.h"

#include "foundation/ui/DialogRunner.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "login/ProxySettings.h"
#include "login/SiteLines.h"
#include "login/ufrmSetConfig.h"
#include "platform/IniFile.h"

#include <QCheckBox>
#include <QShowEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString kCaution = QStringLiteral("操作提示");
const QString kMasked = QStringLiteral("********");
// The order has to match the header labels and the cells array in fillServerGrid, which is filled
// by position.
enum Column { ColNo, ColName, ColAddress, ColPort };
} // namespace

TfrmCommConfig::TfrmCommConfig(QString clientIniPath, QWidget* parent)
    : QDialog(parent), clientIni_(std::move(clientIniPath)) {
    setObjectName(QStringLiteral("frmCommConfig"));
    setWindowTitle(QStringLiteral("通讯配置"));
    auto* root = new QVBoxLayout(this);

    auto* sites = new QGroupBox(QStringLiteral("站点设置"), this);
    sites->setObjectName(QStringLiteral("grpServer"));
    auto* sitesLayout = new QVBoxLayout(sites);
    grid_ = new QTableWidget(0, 4, sites);
    grid_->setObjectName(QStringLiteral("AdvGrid_ServerList"));
    grid_->setHorizontalHeaderLabels(
        {QStringLiteral("序号"), QStringLiteral("服务器名称"), QStringLiteral("地址"), QStringLiteral("端口")});
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    grid_->setColumnWidth(ColNo, 50);
    grid_->setColumnWidth(ColAddress, 110);
    grid_->setColumnWidth(ColPort, 70);
    sitesLayout->addWidget(grid_);
    auto* siteButtons = new QHBoxLayout;
    // The buttons start as children of the dialog; the layout they join moves them into its group
    // box, so the widget tree owns and frees them.
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    QPushButton* btnNew = button("btnNew", QStringLiteral("增加站点"));
    QPushButton* btnModify = button("btnModify", QStringLiteral("修改站点"));
    QPushButton* btnDelete = button("btnDelete", QStringLiteral("删除站点"));
    chkAutoFast_ = new QCheckBox(QStringLiteral("登录时自动选择最快站点"), this);
    chkAutoFast_->setObjectName(QStringLiteral("chkAutoFast"));
    siteButtons->addWidget(chkAutoFast_);
    siteButtons->addStretch();
    siteButtons->addWidget(btnNew);
    siteButtons->addWidget(btnModify);
    siteButtons->addWidget(btnDelete);
    sitesLayout->addLayout(siteButtons);
    root->addWidget(sites);

    auto* proxy = new QGroupBox(QStringLiteral("代理设置"), this);
    proxy->setObjectName(QStringLiteral("grpProxy"));
    auto* p = new QGridLayout(proxy);
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    chkUseProxy_ = new QCheckBox(QStringLiteral("使用"), this);
    chkUseProxy_->setObjectName(QStringLiteral("chkUseProxy"));
    cbbServer_ = new QComboBox(this);
    cbbServer_->setObjectName(QStringLiteral("cbbServer"));
    cbbServer_->addItems({QStringLiteral("socks4"), QStringLiteral("socks5"), QStringLiteral("http")});
    edtServerIP_ = new QLineEdit(this);
    edtServerIP_->setObjectName(QStringLiteral("edtServerIP"));
    edtServerPort_ = new QLineEdit(this);
    edtServerPort_->setObjectName(QStringLiteral("edtServerPort"));
    // The pattern also matches an empty text, so a missing or unusable port can still be entered
    // here and is refused later by CheckProxyInput.
    edtServerPort_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtServerPort_));
    chkCheckUser_ = new QCheckBox(QStringLiteral("用户验证"), this);
    chkCheckUser_->setObjectName(QStringLiteral("chkCheckUser"));
    edtUserName_ = new QLineEdit(this);
    edtUserName_->setObjectName(QStringLiteral("edtUserName"));
    edtPassword_ = new QLineEdit(this);
    edtPassword_->setObjectName(QStringLiteral("edtPassword"));
    edtPassword_->setEchoMode(QLineEdit::Password);
    p->addWidget(chkUseProxy_, 0, 0);
    p->addWidget(label("lblProxyType", QStringLiteral("类型：")), 0, 1);
    p->addWidget(cbbServer_, 0, 2);
    p->addWidget(label("lblServerIP", QStringLiteral("地址：")), 1, 0);
    p->addWidget(edtServerIP_, 1, 1, 1, 2);
    p->addWidget(label("lblServerPort", QStringLiteral("端口：")), 1, 3);
    p->addWidget(edtServerPort_, 1, 4);
    p->addWidget(chkCheckUser_, 2, 0);
    p->addWidget(label("lblUserName", QStringLiteral("用户名：")), 3, 0);
    p->addWidget(edtUserName_, 3, 1, 1, 2);
    p->addWidget(label("lblPassword", QStringLiteral("密码：")), 3, 3);
    p->addWidget(edtPassword_, 3, 4);
    root->addWidget(proxy);

    auto* buttons = new QHBoxLayout;
    QPushButton* ok = button("btnOk", QStringLiteral("确定"));
    QPushButton* cancel = button("btnCancel", QStringLiteral("取消"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    root->addLayout(buttons);
    resize(520, 440);

    connect(btnNew, &QPushButton::clicked, this, &TfrmCommConfig::newServer);
    connect(btnModify, &QPushButton::clicked, this, &TfrmCommConfig::modifyServer);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmCommConfig::deleteServer);
    // The signal's row and column are dropped; a double click makes its cell current first, so
    // modifyServer finds the same row through SelectedRow.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, &TfrmCommConfig::modifyServer);
    connect(chkUseProxy_, &QCheckBox::toggled, this, &TfrmCommConfig::applyEnabling);
    connect(chkCheckUser_, &QCheckBox::toggled, this, &TfrmCommConfig::applyEnabling);
    // The dialog closes only when both steps succeed. A refused input skips SaveProxy, and a
    // failed save leaves the dialog open with the fields as typed.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (CheckProxyInput() && SaveProxy())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Fills the proxy part only. Until LoadServers runs, lines_ is empty and AutoFast is
    // unchecked, so an OK would store false for it and a new site would be saved as the whole
    // list.
    loadProxy();
}

// Spontaneous show events come from the window system, for instance when a minimized window is
// restored; the texts need no new translation then.
void TfrmCommConfig::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        TranslateForm(this, QStringLiteral("SQuillmark"));
}

// Replaces lines_ with the stored list and redraws the grid from it. AutoFast is read here
// although SaveProxy writes it.
void TfrmCommConfig::LoadServers() {
    IniFile ini(clientIni_);
    lines_ = site_lines::Read(ini);
    chkAutoFast_->setChecked(ini.readBool("LoginServer", "AutoFast", false));
    fillServerGrid();
}

void TfrmCommConfig::loadProxy() {
    const TProxySettings s = ReadProxySettings(IniFile(clientIni_));
    // The stored type is the combo index: 0 socks4, 1 socks5, 2 http. A value outside that range,
    // such as -1 or 7, falls back to 0, so the combo never ends up without a selection.
    cbbServer_->setCurrentIndex(s.ProxyType >= 0 && s.ProxyType <= 2 ? s.ProxyType : 0);
    edtServerIP_->setText(s.Address);
    edtServerPort_->setText(s.Port);
    edtUserName_->setText(s.UserName);
    edtPassword_->setText(s.Password);
    chkUseProxy_->setChecked(s.UseProxy);
    chkCheckUser_->setChecked(s.UserCheck);
    // setChecked emits toggled only when the state changes. With both boxes stored as off no
    // signal comes, and without this call the fields would stay enabled.
    applyEnabling();
}

void TfrmCommConfig::applyEnabling() {
    const bool use = chkUseProxy_->isChecked();
    cbbServer_->setEnabled(use);
    edtServerIP_->setEnabled(use);
    edtServerPort_->setEnabled(use);
    chkCheckUser_->setEnabled(use);
    const bool user = chkCheckUser_->isChecked();
    edtUserName_->setEnabled(user);
    edtPassword_->setEnabled(user);
}

// Rebuilds every row from lines_, so it must follow each change of the list. The table owns the
// items and deletes the old one when setItem replaces it.
void TfrmCommConfig::fillServerGrid() {
    grid_->setRowCount(int(lines_.size()));
    for (int i = 0; i < lines_.size(); ++i) {
        const QString& line = lines_[i];
        // The number is the position in the list, not stored data, so it moves up after a
        // deletion. A non-empty address shows as the mask; the real one stays in lines_, which is
        // why editing reads from there and not from the grid.
        const QString cells[] = {QString::number(i + 1), site_lines::Field(line, 0),
                                 site_lines::Field(line, 1).isEmpty() ? QString() : kMasked,
                                 site_lines::Field(line, 2)};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Shades the even-numbered rows, 2, 4 and so on, counted as the user sees them.
            if ((i + 1) % 2 == 0)
                item->setBackground(QColor(0xF5, 0xF5, 0xF5));
            grid_->setItem(i, c, item);
        }
    }
}

// currentRow is -1 when nothing is selected, which gives 0; the first row gives 1.
int TfrmCommConfig::SelectedRow() const {
    return grid_->currentRow() + 1;
}

// Hands over the complete list each time, so lines_ must already hold the change when this is
// called.
void TfrmCommConfig::saveServers() {
    IniFile ini(clientIni_);
    site_lines::Save(ini, lines_);
}

void TfrmCommConfig::AddServer(const QString& name, const QString& address, const QString& port) {
    lines_ << site_lines::Join(name, address, port);
    saveServers();
    fillServerGrid();
}

// Row counts from 1: with three lines, row 2 replaces lines_[1], while 0 or 4 changes and saves
// nothing. The grid is redrawn in either case.
void TfrmCommConfig::ReplaceServer(int row, const QString& line) {
    if (row >= 1 && row <= lines_.size()) {
        lines_[row - 1] = line;
        saveServers();
    }
    fillServerGrid();
}

// Uses the same bounds as ReplaceServer. The lines after the removed one move up, so a row number
// taken earlier may then mean another site.
void TfrmCommConfig::DeleteServer(int row) {
    if (row >= 1 && row <= lines_.size()) {
        lines_.removeAt(row - 1);
        saveServers();
    }
    fillServerGrid();
}

void TfrmCommConfig::newServer() {
    TfrmSetConfig editor(this);
    // Mode 0 is used for adding and 1 for changing an existing site.
    editor.SetEditMode(0);
    if (DialogRunner::instance().run(editor) == QDialog::Accepted)
        AddServer(editor.Name(), editor.Address(), editor.Port());
}

// The editor gets the fields from lines_, so it starts with the real address instead of the mask.
// The row is taken before the editor runs and used again after it is accepted; a cancelled editor
// leaves the list untouched.
void TfrmCommConfig::modifyServer() {
    const int row = SelectedRow();
    if (row < 1 || row > lines_.size())
        return;
    const QString line = lines_[row - 1];
    // A line whose name is blank is not offered for editing.
    if (site_lines::Field(line, 0).trimmed().isEmpty())
        return;
    TfrmSetConfig editor(this);
    editor.SetEditMode(1);
    editor.SetFields(site_lines::Field(line, 0), site_lines::Field(line, 1), site_lines::Field(line, 2));
    if (DialogRunner::instance().run(editor) == QDialog::Accepted)
        ReplaceServer(row, site_lines::Join(editor.Name(), editor.Address(), editor.Port()));
}

// Asks first, because DeleteServer saves at once and Cancel cannot bring the site back.
void TfrmCommConfig::deleteServer() {
    const int row = SelectedRow();
    if (row < 1)
        return;
    if (PromptService::instance().question(QStringLiteral("确实要删除本条记录吗？"), kCaution))
        DeleteServer(row);
}

// Checks address, port and user name in that order and stops at the first fault, so one warning
// appears and the focus goes to the field it names. Blanks around the text are ignored for the
// check. An empty password is accepted.
bool TfrmCommConfig::CheckProxyInput() {
    // With the proxy off the fields do not matter; half-filled ones must not keep the user from
    // closing with OK.
    if (!chkUseProxy_->isChecked())
        return true;
    auto refuse = [](const QString& text, QWidget* field) {
        PromptService::instance().warning(text, kCaution);
        field->setFocus();
        return false;
    };
    const QString address = edtServerIP_->text().trimmed();
    // The empty case comes before the format check so that the user is asked for an address rather
    // than told that it is wrong.
    if (address.isEmpty())
        return refuse(QStringLiteral("请输入服务器地址！"), edtServerIP_);
    if (!site_lines::IsDottedQuad(address))
        return refuse(QStringLiteral("请正确输入服务器地址！"), edtServerIP_);
    if (edtServerPort_->text().trimmed().isEmpty())
        return refuse(QStringLiteral("请输入服务器端口！"), edtServerPort_);
    if (!site_lines::ParsePort(edtServerPort_->text().trimmed()))
        return refuse(QStringLiteral("请正确输入服务器端口！"), edtServerPort_);
    if (chkCheckUser_->isChecked() && edtUserName_->text().trimmed().isEmpty())
        return refuse(QStringLiteral("请输入用户名！"), edtUserName_);
    return true;
}

// Collects the fields as they stand without checking them, so CheckProxyInput has to come first.
// Disabled fields are stored too, which keeps the proxy data when its use is switched off.
bool TfrmCommConfig::SaveProxy() {
    TProxySettings s;
    s.UseProxy = chkUseProxy_->isChecked();
    s.ProxyType = cbbServer_->currentIndex();
    s.Address = edtServerIP_->text();
    s.Port = edtServerPort_->text();
    s.UserCheck = chkCheckUser_->isChecked();
    s.UserName = edtUserName_->text();
    s.Password = edtPassword_->text();
    IniFile ini(clientIni_);
    // On failure the user is told and false keeps the dialog open; AutoFast is then not written
    // either.
    if (!WriteProxySettings(ini, s)) {
        PromptService::instance().error(QStringLiteral("代理密码无法加密保存！"), QStringLiteral("错误信息"));
        return false;
    }
    ini.writeBool("LoginServer", "AutoFast", chkAutoFast_->isChecked());
    return true;
}
