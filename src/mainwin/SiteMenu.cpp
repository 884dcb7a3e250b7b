/*
 * Builds a popup menu from the site list of an ini file and turns a click on a site into a switch
 * request. LoadSites fills sites_ and the menu together, so the place in the list, the item's data
 * and the number given to SiteItemClick stay in step. PreparePopup has to run before each opening,
 * since visibility and check marks are set only there. OfferSwitch asks first and then takes the
 * same path as a click.
 */
#include "SiteMenu.h"

#include "foundation/uTranslation.h"
#include "foundation/ui/PromptService.h"
#include "platform/IniFile.h"

#include <QAction>
#include <QMenu>

namespace {
const QString kCaption = QStringLiteral("操作提示");
}

TSiteMenu::TSiteMenu(QString clientIniPath, RequestSwitch requestSwitch, IsLinkUp isLinkUp, QWidget* parent)
    : QObject(parent), clientIniPath_(std::move(clientIniPath)), requestSwitch_(std::move(requestSwitch)),
      isLinkUp_(std::move(isLinkUp)), menu_(new QMenu(parent)) {
    menu_->setObjectName(QStringLiteral("pmConnect"));
    LoadSites();
}

TSiteMenu::~TSiteMenu() {
    // A menu with a parent widget is deleted by that widget; only a parentless one is left to this
    // object.
    if (!menu_->parent())
        delete menu_;
}

void TSiteMenu::LoadSites() {
    // Clearing deletes the actions the menu owns and their connections with them, so a reload
    // leaves no old item behind.
    menu_->clear();
    sites_ = LoadSiteList(IniFile(clientIniPath_));
    for (int i = 0; i < sites_.size(); ++i) {
        const TServerItem& site = sites_[i];
        QAction* item = menu_->addAction(site.Name);
        item->setObjectName(QStringLiteral("LoginServer%1").arg(i));
        item->setToolTip(site.Name);
        // Numbers start at 1 because 0 stands for no site: the first item, i = 0, carries 1.
        item->setData(i + 1);
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, i] { SiteItemClick(i + 1); });
    }
    menu_->addSeparator();
    QAction* config = menu_->addAction(TranslateText(QStringLiteral("通讯配置"), kTransMsg));
    config->setObjectName(QStringLiteral("mniCommConfig"));
    connect(config, &QAction::triggered, this, &TSiteMenu::CommConfigRequested);
    QAction* test = menu_->addAction(TranslateText(QStringLiteral("站点测试"), kTransMsg));
    test->setObjectName(QStringLiteral("mniTestSpeed"));
    connect(test, &QAction::triggered, this, &TSiteMenu::SpeedTestRequested);
}

int TSiteMenu::CurrentSiteIndex() const {
    return ReadCurrentSiteIndex(IniFile(clientIniPath_));
}

void TSiteMenu::PreparePopup(std::optional<TLinkKind> link) {
    const bool showSites = link && isLinkUp_ && !isLinkUp_(*link);
    const int current = CurrentSiteIndex();
    for (QAction* item : menu_->actions()) {
        // The site items and their separator only while the link is down; the settings and
        // the speed test whenever the menu opens on a link icon, so that the menu always
        // opens there and the trader can reach them while the links are up.
        if (item->isCheckable() || item->isSeparator())
            item->setVisible(showSites);
        else
            item->setVisible(link.has_value());
        // Set at each opening, because a click toggles a checkable item by itself even when no
        // switch follows.
        if (item->isCheckable())
            item->setChecked(item->data().toInt() == current);
    }
}

std::optional<TSwitchRequest> TSiteMenu::SiteItemClick(int siteIndex) {
    const TServerItem* site = SiteByIndex(sites_, siteIndex);
    if (!site || !requestSwitch_)
        return std::nullopt;
    // With site 2 current and only the push link down, a click on 2 still sends the request, so
    // the site can be connected again.
    const bool bothUp = isLinkUp_ && isLinkUp_(TLinkKind::Trade) && isLinkUp_(TLinkKind::Push);
    if (siteIndex == CurrentSiteIndex() && bothUp)
        return std::nullopt;
    const TSwitchRequest result = requestSwitch_(*site, siteIndex);
    if (result == TSwitchRequest::Busy)
        PromptService::instance().warning(QStringLiteral("服务器正在切换中，请稍后再试！"), kCaption);
    return result;
}

std::optional<TSwitchRequest> TSiteMenu::OfferSwitch(int siteIndex) {
    const TServerItem* site = SiteByIndex(sites_, siteIndex);
    if (!site)
        return std::nullopt;
    if (!PromptService::instance().question(QStringLiteral("是否切换到站点:") + site->Name + QStringLiteral(" ?"), kCaption))
        return std::nullopt;
    // Even after Yes the result can be empty, as the checks for the current site apply here too.
    return SiteItemClick(siteIndex);
}
