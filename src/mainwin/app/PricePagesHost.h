#pragma once
// The window's side of the six price pages: a click or right-click gives the row to the
// depth frame, a double-click orders from the quote (order panel or plug-in), scrolling,
// resizing and page changes subscribe what is in view, the pages' popup menu ("加入自选",
// "行情设置", "总在最前"), the white outline of the current row, the timed repaint that lets
// highlights expire, the market open and close sounds, and the "行情盘口" switch.

#include "mainwin/PricePageActions.h"
#include "mainwin/QuoteOrderLink.h"

#include <QObject>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QMenu;
class Sound;
class TfrmMain;
class TGridModel;
class TPriceSubscriptions;
class TQuotationSounds;
class TQuoteRepaintTimer;
class TWatchLists;
struct TUserPreferences;

class TPricePagesHost : public QObject, public IQuoteOrderTargets {
    Q_OBJECT
public:
    TPricePagesHost(TfrmMain& window, TUserPreferences& preferences, TPriceSubscriptions& subscriptions,
                    Sound& sound);
    ~TPricePagesHost() override;

    // After the login's preferences: outline, highlight repaint, sounds, quote link, the
    // depth panel switch; the account's watch lists.
    void ApplyPreferences();
    // LoadWatchList: page 0 (kind 0) or page 5 (kind 1) from its file, then what is in view.
    void LoadWatchList(int kind);
    // SubscribeVisibleQuotes for the page shown.
    void SubscribeVisible();

    QMenu* Popup() const { return popup_; }
    QAction* OnTopItem() const { return onTop_; }
    QCheckBox* ShowLevelPriceBox() const { return chkShowLevelPrice_; }
    TQuoteOrderLink& OrderLink() { return *link_; }
    TPricePageActions& Actions() { return *actions_; }

    // ---- IQuoteOrderTargets ---------------------------------------------------------------
    bool ConditionPluginActive() const override;
    bool ConditionPageShown() const override;
    bool AgentOrderingOn() const override;
    bool BatchPluginOnItsPage() const override;
    bool ModuleLoaded() const override;
    bool GeneralOrderingOn() const override;
    void SendToCondition(const QString& text) override;
    void SendToBatch(const QString& text) override;
    void SendToModule(const QString& text) override;
    void SwitchGeneralOrderingOn() override;
    void FillOrderPanel(const TQuoteOrderFill& fill) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int pageOfView(const QObject* view) const;
    int activePage() const;
    void showLevelPrice(bool shown);
    void openPopup(int page, const QPoint& globalPos);
    void repaintPricePage();

    TfrmMain& window_;
    TUserPreferences& preferences_;
    TPriceSubscriptions& subscriptions_;
    std::unique_ptr<TWatchLists> watchLists_;
    std::unique_ptr<TPricePageActions> actions_;
    std::unique_ptr<TQuoteOrderLink> link_;
    std::unique_ptr<TQuotationSounds> sounds_;
    std::unique_ptr<TQuoteRepaintTimer> repaint_;
    QMenu* popup_ = nullptr;
    QAction* addToSelect_ = nullptr;
    QAction* priceConfig_ = nullptr;
    QAction* onTop_ = nullptr;
    QCheckBox* chkShowLevelPrice_ = nullptr;
    int popupPage_ = 0;
};
