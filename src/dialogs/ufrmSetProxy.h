#pragma once
// "设置代理客户信息": the members of the account's agent group, added after the server has
// checked each member's password, and deleted. A member is only ever added to a group the
// server has created: while the group is still being created, "增加" waits for its answer.
// Made for one showing and freed after it.

#include "foundation/ui/ufrmBaseForm.h"

#include <QString>
#include <QStringList>

class IAgentGroupHost;
class QLabel;
class QPushButton;
class TBizUnpacker;
class TGridModel;
class TGridView;
class TfrmAddProxyClient;

// The add check: a message (untranslated) or empty when it passed.
QString ValidateProxyClient(const QString& account, const QString& password, const QString& ownMember,
                            const QStringList& members);

class TfrmSetProxy : public TfrmBaseForm {
    Q_OBJECT
public:
    explicit TfrmSetProxy(IAgentGroupHost& host, QWidget* parent = nullptr);
    ~TfrmSetProxy() override;

    // The agent-group answer (1017), from the dialog's own query and from the main window
    // after every group change.
    void OnAgentGroupReply(TBizUnpacker& answer, bool failed);
    void QueryGroup();

    QString GroupNo() const { return groupNo_; }
    QString GroupName() const { return groupName_; }
    QString OwnMember() const { return ownMember_; }
    QStringList Members() const;
    TGridModel& MemberGrid() const { return *grid_; }

    void AddMember();
    void DeleteSelectedMember();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void createGroup();
    void showAddDialog();
    void submitMember(TfrmAddProxyClient& dialog);

    IAgentGroupHost& host_;
    QString groupNo_ = QStringLiteral("0");
    QString groupName_;
    QString ownMember_;
    bool createSent_ = false;
    bool addAfterCreate_ = false;
    TGridModel* grid_;
    TGridView* gridView_;
    QPushButton* btnAdd_;
    QPushButton* btnDelete_;
    QLabel* lblHint_;
};
