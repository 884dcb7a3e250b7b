/*
 * Shows and changes the members of an agent group, with the server's answers as the source of what
 * is displayed. Each showing resets the group state and queries the group; the answer fills the
 * grid, asks for a group to be created if there is none, or blocks editing. Adding and deleting
 * only send requests through the host, and the grid changes when a later answer reaches
 * OnAgentGroupReply. The group number "0" stands for no usable group, and the add path tests for
 * it before opening the dialog and again before sending.
 */
#include "ufrmSetProxy.h"

#include "DialogGrid.h"
#include "DialogWidgets.h"
#include "uDialogSupport.h"
#include "IAgentGroupHost.h"
#include "ufrmAddProxy.h"

#include "platform/grid/TGridModel.h"
#include "platform/grid/TGridView.h"

#include "comm/uAnswerFields.h"
#include "comm/uRCTradeProc.h"
#include "foundation/BizPacket.h"
#include "foundation/Cl_crypt32.h"
#include "foundation/uTranslation.h"
#include "foundation/ui/DialogRunner.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("操作提示");
const QString kLinkDown = QStringLiteral("交易服务器断开连接，请稍候重试！");
// These two names define the grid's columns and also key the row maps and cell reads, so all of
// them have to use the same constants.
const QString kAccount = QStringLiteral("FundAccount");
const QString kName = QStringLiteral("ClientName");
} // namespace

// Returns the first failing check's message. The account is compared trimmed, so " 1001 " is a
// duplicate of "1001"; the password is not trimmed, so one made of spaces counts as entered.
// submitMember recognises the password message by its exact text, so a change of wording has to be
// made in both places.
QString ValidateProxyClient(const QString& account, const QString& password, const QString& ownMember,
                            const QStringList& members) {
    const QString a = account.trimmed();
    if (a.isEmpty())
        return QStringLiteral("请输入资产账号！");
    if ((!ownMember.isEmpty() && a == ownMember) || members.contains(a))
        return QStringLiteral("资产账号已存在！");
    if (password.isEmpty())
        return QStringLiteral("请输入代理账号交易密码以进行校验！");
    return {};
}

// Only a reference to the host is kept, so the host has to outlive the dialog.
TfrmSetProxy::TfrmSetProxy(IAgentGroupHost& host, QWidget* parent) : TfrmBaseForm(parent), host_(host) {
    setObjectName(QStringLiteral("frmSetProxy"));
    setWindowTitle(QStringLiteral("设置代理客户信息"));
    auto* group = new QGroupBox(QStringLiteral("代理客户列表"), this);
    group->setObjectName(QStringLiteral("grpProxyClient"));
    grid_ = NewDialogGrid(QStringLiteral("AdvGridProxyClient"),
                          {{kAccount, QStringLiteral("资产帐号"), 0}, {kName, QStringLiteral("客户姓名"), 1}}, this);
    gridView_ = NewDialogGridView(grid_, group);
    gridView_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    auto* inGroup = new QVBoxLayout(group);
    inGroup->addWidget(gridView_);
    btnAdd_ = NamedButton(QStringLiteral("btnAdd"), QStringLiteral("增加"), this);
    btnDelete_ = NamedButton(QStringLiteral("btnDelete"), QStringLiteral("删除"), this);
    lblHint_ = NamedLabel(QStringLiteral("lblHint"), QStringLiteral(""), this);
    QPalette red = lblHint_->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblHint_->setPalette(red);
    lblHint_->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblHint_, 1);
    buttons->addWidget(btnAdd_);
    buttons->addWidget(btnDelete_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);
    resize(460, 360);

    connect(btnAdd_, &QPushButton::clicked, this, &TfrmSetProxy::AddMember);
    connect(btnDelete_, &QPushButton::clicked, this, &TfrmSetProxy::DeleteSelectedMember);
}

TfrmSetProxy::~TfrmSetProxy() = default;

void TfrmSetProxy::showEvent(QShowEvent* event) {
    TranslateForm(this, QStringLiteral("SQuillmark"));
    TfrmBaseForm::showEvent(event);
    // The state is reset before the query goes out, so that an answer cannot be overwritten by the
    // reset, and nothing from an earlier showing decides whether a group is created.
    groupNo_ = QStringLiteral("0");
    groupName_.clear();
    ownMember_.clear();
    createSent_ = false;
    addAfterCreate_ = false;
    QueryGroup();
}

void TfrmSetProxy::QueryGroup() {
    // The answer may come after the dialog has been destroyed; the guarded pointer is then null
    // and the answer is dropped, as is a missing one.
    QPointer<TfrmSetProxy> self(this);
    host_.QueryAgentGroup([self](std::unique_ptr<TBizUnpacker> answer, bool failed) {
        if (self && answer)
            self->OnAgentGroupReply(*answer, failed);
    });
}

// Row 0 is the header, and blank rows are skipped, so an empty grid gives an empty list. The login
// account is not included, as it is kept in ownMember_.
QStringList TfrmSetProxy::Members() const {
    QStringList out;
    for (int row = 1; row < grid_->RowCount(); ++row)
        if (!grid_->CellByName(kAccount, row).isEmpty())
            out << grid_->CellByName(kAccount, row);
    return out;
}

// Takes over the group and its members from an answer, then decides what the user may do. A failed
// answer only reports its error and leaves the grid and group as they were.
void TfrmSetProxy::OnAgentGroupReply(TBizUnpacker& answer, bool failed) {
    using namespace AnswerFields;
    lblHint_->hide();
    if (failed) {
        host_.ShowStatus(0, TranslateText(QStringLiteral("获取代理小组信息失败:"), kTransMsg) +
                                TProcessRecvData::ServerErrorText(answer));
        return;
    }
    // Read before the refill replaces the rows.
    const int selected = SelectedDataRow(*grid_);
    const QString login = host_.LoginAccount().trimmed();
    QList<QMap<QString, QString>> rows;
    for (answer.First(); !answer.Eof(); answer.Next()) {
        // Type "1" rows describe the group and type "2" rows its members; other types are ignored.
        // The login account goes to ownMember_ instead of the grid, so it cannot be picked there
        // for deletion.
        const QString type = text(answer, "credited_type");
        if (type == QLatin1String("1")) {
            groupNo_ = text(answer, "combine_no");
            groupName_ = text(answer, "combine_name");
        } else if (type == QLatin1String("2")) {
            const QString account = text(answer, "fund_account");
            if (account == login)
                ownMember_ = account;
            else
                rows.append({{kAccount, account}, {kName, text(answer, "client_name")}});
        }
    }
    FillDialogGrid(*grid_, rows);
    // The position is restored, not the account. After the last of three members is deleted,
    // selected is 3 and RowCount is 3 with the header, so the old row is not selected again.
    if (selected > 0 && selected < grid_->RowCount())
        grid_->SetRow(selected);

    // An empty number becomes "0", so that one comparison covers both forms of having no group.
    if (groupNo_.isEmpty())
        groupNo_ = QStringLiteral("0");
    if (groupNo_ == QLatin1String("0")) {
        // Members without a group number mean the group exists but cannot be used, so it is not
        // created again. With neither, a creation request is sent.
        if (!ownMember_.isEmpty() || !Members().isEmpty()) {
            btnAdd_->setEnabled(false);
            btnDelete_->setEnabled(false);
            lblHint_->setText(TranslateText(QStringLiteral("已冻结或注销，禁止设置！"), kTransMsg));
            lblHint_->show();
        } else {
            createGroup();
        }
        return;
    }
    // An earlier answer may have disabled the buttons.
    btnAdd_->setEnabled(true);
    btnDelete_->setEnabled(true);
    // "增加" asked while the group was being created goes on now that the server has it; it
    // runs after this answer's handling, not inside it.
    if (addAfterCreate_) {
        addAfterCreate_ = false;
        QTimer::singleShot(0, this, &TfrmSetProxy::showAddDialog);
    }
}

void TfrmSetProxy::createGroup() {
    // Once per showing: a server that answers without a group must not be asked in a loop.
    if (createSent_)
        return;
    // Set before the request, so an answer handled during the call cannot send a second one.
    createSent_ = true;
    host_.SetAgentGroup(0, host_.LoginAccount().trimmed(), 1);
}

void TfrmSetProxy::AddMember() {
    if (!host_.IsTradeLinkUp()) {
        PromptService::instance().warning(kLinkDown, kCaption);
        return;
    }
    if (groupNo_ == QLatin1String("0")) {
        // No member goes to group "0": the add dialog opens once the creation is answered.
        addAfterCreate_ = true;
        // A click on 增加 is a fresh request by the user, so it may send the creation again even if
        // this showing has already sent one.
        createSent_ = false;
        createGroup();
        return;
    }
    showAddDialog();
}

void TfrmSetProxy::showAddDialog() {
    // Also reached from a timer, so the group is tested again at the moment of opening.
    if (groupNo_ == QLatin1String("0"))
        return;
    TfrmAddProxyClient dialog(this);
    // While the group is empty, the login account is offered as its first member.
    if (Members().isEmpty() && ownMember_.isEmpty())
        dialog.PresetMainAccount(host_.LoginAccount().trimmed());
    dialog.Submit = [this](TfrmAddProxyClient& d) { submitMember(d); };
    DialogRunner::instance().run(dialog);
}

// Called through the dialog's Submit. Each refusal returns with the dialog still open; it is
// accepted only after the server has confirmed the password and the add has been sent.
void TfrmSetProxy::submitMember(TfrmAddProxyClient& dialog) {
    PromptService& prompts = PromptService::instance();
    const QString message = ValidateProxyClient(dialog.FundAccount(), dialog.Password(), ownMember_, Members());
    if (!message.isEmpty()) {
        prompts.warning(message, kCaption);
        if (message == QLatin1String("请输入代理账号交易密码以进行校验！"))
            dialog.FocusPassword();
        else
            dialog.FocusAccount();
        return;
    }
    if (!host_.IsTradeLinkUp()) {
        prompts.warning(kLinkDown, kCaption);
        return;
    }
    // Text that is not a number converts to 0 and is refused along with "0".
    const int groupNo = groupNo_.toInt();
    if (groupNo <= 0)
        return; // the group went away meanwhile: nothing is added to group "0"
    const QString account = dialog.FundAccount();
    dialog.SetBusy(true);
    QPointer<TfrmAddProxyClient> add(&dialog);
    // Account and group number are captured by value, so the add uses exactly what was checked
    // even if the fields or the group change before the answer.
    host_.CheckGroupAccount(account, dialog.Password(), EncodeText(dialog.Password()), groupNo,
                            [this, add, account, groupNo](bool accepted) {
                                // A dialog closed meanwhile was cancelled: nothing is added.
                                if (!add || !add->isVisible())
                                    return;
                                // Released before the verdict is looked at, so a refused password
                                // can be corrected and submitted again.
                                add->SetBusy(false);
                                if (!accepted) {
                                    PromptService::instance().warning(QStringLiteral("资金账号或交易密码错误！"),
                                                                      kCaption);
                                    return;
                                }
                                host_.AddGroupAccount(groupNo, account, QStringLiteral("客户增加"));
                                add->accept();
                            });
}

// Sends the deletion after a confirmation. The row is not removed here; it goes when the next
// group answer refills the grid.
void TfrmSetProxy::DeleteSelectedMember() {
    PromptService& prompts = PromptService::instance();
    if (!host_.IsTradeLinkUp()) {
        prompts.warning(kLinkDown, kCaption);
        return;
    }
    const int row = SelectedDataRow(*grid_);
    const QString account = row > 0 ? grid_->CellByName(kAccount, row) : QString();
    if (account.isEmpty())
        return;
    if (account == host_.LoginAccount().trimmed()) {
        prompts.warning(QStringLiteral("不能删除主资产账号"), kCaption);
        return;
    }
    if (!prompts.question(TranslateText(QStringLiteral("确定要删除该资产账号吗？"), kTransMsg) + u'[' + account + u']',
                          kCaption))
        return;
    host_.DeleteGroupAccount(groupNo_.toInt(), account);
}

// accept() and reject() both end here, so the reminder appears however the dialog is closed, and
// before it is hidden.
void TfrmSetProxy::done(int result) {
    if (host_.AgentOrderingOn())
        PromptService::instance().information(QStringLiteral("请重新加载代理委托以使设置生效！"), kCaption);
    TfrmBaseForm::done(result);
}
