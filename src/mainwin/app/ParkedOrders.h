#pragma once
// Parked orders in the main window: the page "预埋挂单" with its grid and buttons, the entry
// panel's "预埋" button, the grid's popup item "修改" and its double-click, answered by the
// parked-order page unit. Orders leave through the entry panel's placer, the one road of
// every order the user places, so a parked order is confirmed, headed and logged exactly as
// one typed into the panel. GUI thread only.

#include "mainwin/IPreEntrustHost.h"

#include <QObject>
#include <functional>
#include <memory>

class IMainWindowLink;
class QAction;
class QMenu;
class QWidget;
class TClientComm;
class TEntryPanel;
class TGridModel;
class TMainFrame;
class TMainMenus;
class TPreEntrustPage;
struct TUserPreferences;

class TParkedOrders : public QObject, public IPreEntrustHost {
public:
    struct Parts {
        TClientComm& comm;
        TMainFrame& frame;
        IMainWindowLink& link; // status and hint lines
        const TUserPreferences& preferences;
        std::function<TEntryPanel*()> panel; // null until the panel is built
        std::function<bool()> tradeLinkUp;
        const TMainMenus& menus; // "通用委托" (mniNCommEntrust) checked: general orders are on
        QWidget* dialogParent = nullptr;
    };
    explicit TParkedOrders(Parts parts, QObject* parent = nullptr);
    ~TParkedOrders() override;

    // After the login's preferences and the panel: the page over the account's store, shown
    // with the panel's button when the preferences ask for parked orders.
    void Start(const QString& accountFolder);
    // Null before Start.
    TPreEntrustPage* Page() { return page_.get(); }
    // The answer to an order sent with a marker: one sent from the list and refused returns
    // to it.
    void EntrustAnswered(int marker, bool accepted, const QString& error);
    QAction* EditAction() const { return mniPreMody_; }

    // ---- IPreEntrustHost ----------------------------------------------------------------
    bool ValidateEntrust(TEntrustReqParam& order) override;
    TPlaceResult PlaceEntrust(const TEntrustReqParam& order) override;
    void SplitCloseTodayOrder(const TEntrustReqParam& order, std::function<void(TPlaceResult)> done) override;
    bool IsTradeLinkUp() const override { return parts_.tradeLinkUp(); }
    bool BillAwaitingConfirmation() const override;
    bool GeneralOrdersOn() const override;
    void FillEntryPanel(const TParkedPanelFill& fill) override;
    void ShowReturnMsg(int kind, const QString& text) override;
    void ShowHintMsg(int kind, const QString& text) override;
    void ShowPreEntrustPage() override;
    void SetSendButtonEnabled(bool enabled) override;
    void SetSelectAllChecked(bool checked) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The edit dialog on the row, after a waited contract check for the contract's exchange.
    bool editRow(TGridModel& grid, int row);
    void showPopup(const QPoint& at);

    Parts parts_;
    std::unique_ptr<TPreEntrustPage> page_;
    QMenu* pmPreEntrust_ = nullptr;
    QAction* mniPreMody_ = nullptr;
};
