#pragma once
// The site menu pmConnect on the two link icons: one item per site of Client.ini, then
// "通讯配置" and "站点测试". While a link is down the user picks another site there and the
// switch thread moves the channels to it without a new login.

#include "comm/IMainWindowLink.h"
#include "comm/SiteList.h"
#include "comm/uSiteSwitch.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QAction;
class QMenu;
class QWidget;

class TSiteMenu : public QObject {
    Q_OBJECT
public:
    // TSiteSwitch::RequestSwitch, or a test's stand-in.
    using RequestSwitch = std::function<TSwitchRequest(const TServerItem& site, int siteIndex)>;
    using IsLinkUp = std::function<bool(TLinkKind link)>;

    TSiteMenu(QString clientIniPath, RequestSwitch requestSwitch, IsLinkUp isLinkUp, QWidget* parent = nullptr);
    ~TSiteMenu() override;

    QMenu* Menu() const { return menu_; }
    const QList<TServerItem>& Sites() const { return sites_; }

    // LoadServerConfig's part for the menu: re-reads the sites and rebuilds the items.
    void LoadSites();
    // [LoginServer] index of Client.ini, read each time (0: none).
    int CurrentSiteIndex() const;

    // Before the menu opens on a link icon: the site items shown only while that link is
    // down, the current site checked; "通讯配置" and "站点测试" always. Without a link
    // (after a switch) every item is hidden.
    void PreparePopup(std::optional<TLinkKind> link);

    // A site item (number from 1). Nothing for the current site while both links are up;
    // a switch already running is refused with a message. The switch's answer, or none.
    std::optional<TSwitchRequest> SiteItemClick(int siteIndex);
    // After the settings dialog or the speed test chose a site: asks, and switches on Yes.
    std::optional<TSwitchRequest> OfferSwitch(int siteIndex);

signals:
    // "通讯配置" and "站点测试": the main window runs the dialog, then LoadSites and
    // OfferSwitch with the site it chose.
    void CommConfigRequested();
    void SpeedTestRequested();

private:
    QString clientIniPath_;
    RequestSwitch requestSwitch_;
    IsLinkUp isLinkUp_;
    QMenu* menu_;
    QList<TServerItem> sites_;
};
