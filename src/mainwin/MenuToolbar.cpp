/*
 * Builds the main menu from a constant table and keeps one on-top state across several menu items.
 * AddEntry turns a table entry into an action of a menu; Build then hangs the filled menus on
 * toolbar buttons and registers their actions with the window. Build reads each menu once, so the
 * entries must be in place before it runs. TAlwaysOnTop works apart from the table: a click goes
 * through Toggle to Set, which stores the state, marks the items and calls back.
 */
#include "MenuToolbar.h"

#include "foundation/uTranslation.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace {

using G = TMenuGroup;

// The items the trading pages, the view and the account dialogs open, with the shortcuts
// the traders know them by.
constexpr TMenuEntry kEntries[] = {
    {G::System, "mnuChangePass", "修改密码", ""},
    {G::System, "mnuSetIdentityInfo", "设置预留验证信息", ""},
    {G::System, "mniSetProxy", "代理客户设置", ""},
    {G::System, "mniNMenuHotKey", "菜单快捷键设置", ""},
    {G::System, "mniOnTop", "总在最前", "", true},
    {G::System, "NEntrustConfig", "委托参数", ""},
    {G::Trade, "mnuEntrust0", "F3委托挂单", "F3"},
    {G::Trade, "NWithDraw", "撤单", ""},
    {G::Trade, "mniNWithDrawAll", "全部撤单", ""},
    {G::Trade, "mnuEntrust8", "清空委托数据", "Esc"},
    {G::Trade, "mniMiniEntrust", "迷你委托", ""},
    {G::Query, "mnuFlash", "刷新", "F5"},
    {G::Query, "mnuEntrust1", "F4委托查询", "F4"},
    {G::Query, "mnuEntrust2", "F6成交查询", "F6"},
    {G::Query, "mnuEntrust3", "资金查询", ""},
    {G::Query, "mnuEntrust4", "F7资金/持仓查询", "F7"},
    {G::Query, "mnuEntrust5", "F8流水查询", "F8"},
    {G::Query, "mnuEntrust6", "F9银期转账", "F9"},
    {G::Query, "mnuEntrust7", "结算单查询", ""},
    {G::Query, "NShowCodeBailInfo", "合约保证金信息", ""},
    {G::Query, "mniNHisQuery", "历史查询", ""},
    {G::Query, "mniNEntrustLog", "委托日志", ""},
    {G::Query, "mniNPreService", "预约服务", ""},
    {G::Quote, "NSelfPriceSelect", "自选普通行情", ""},
    {G::Quote, "mniNSelfArbiPriceSelect", "自选组合行情", ""},
    {G::Quote, "NPriceLink", "行情关联下单", ""},
    {G::Quote, "NQuickCode", "快捷合约", ""},
    {G::Quote, "NQuickModel", "快捷品种", ""},
    {G::View, "NShowPrice", "显示行情", "", true},
    {G::View, "NShowInfoHint", "显示信息提示栏", "", true},
    {G::View, "NShowStatus", "显示状态栏", "", true},
    {G::View, "mniShowToolBar", "显示工具栏", "", true},
    {G::View, "mniLockTB", "锁定工具栏", "", true},
    {G::View, "mniChinese", "简体中文", "", true},
    {G::View, "mniEnglish", "English", "", true},
    {G::Help, "NHelp", "使用说明", "F1"},
    {G::Help, "mniNPersonLink", "个性化链接", ""},
    {G::Help, "mniNAbout", "关于", ""},
};

constexpr int kButtonWidth = 55;
constexpr int kButtonHeight = 20;

} // namespace

std::span<const TMenuEntry> MainMenu::Entries() {
    return kEntries;
}

// Compares the whole name, case included. The result points into the constant table and stays
// valid; an unknown name gives nullptr, which the caller must check.
const TMenuEntry* MainMenu::Find(const QString& name) {
    for (const TMenuEntry& e : kEntries)
        if (name == QLatin1String(e.Name))
            return &e;
    return nullptr;
}

QAction* TMenuToolbar::AddEntry(QMenu* menu, const TMenuEntry& entry) {
    QAction* action = menu->addAction(TranslateText(QString::fromUtf8(entry.Caption), kTransMsg));
    action->setObjectName(QString::fromLatin1(entry.Name));
    action->setCheckable(entry.Checkable);
    // An entry without key text gets no shortcut. PortableText reads names such as Esc the same
    // way in every interface language.
    if (*entry.Shortcut)
        action->setShortcut(QKeySequence(QString::fromLatin1(entry.Shortcut), QKeySequence::PortableText));
    return action;
}

QList<QAction*> TMenuToolbar::Build(QWidget* window, QToolBar* toolBar, const QList<QMenu*>& menus) {
    QList<QAction*> actions;
    for (QMenu* menu : menus) {
        auto* button = new QToolButton(toolBar);
        button->setObjectName(menu->objectName() + QStringLiteral("Button"));
        button->setText(menu->title());
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setFixedSize(kButtonWidth, kButtonHeight);
        toolBar->addWidget(button);
        for (QAction* action : menu->actions()) {
            // A separator triggers nothing, and the entries inside a submenu are not visited: they
            // are neither registered with the window nor returned.
            if (action->isSeparator() || action->menu())
                continue;
            // A closed drop-down menu takes no keys: the window carries the shortcut.
            action->setShortcutContext(Qt::WindowShortcut);
            // Adding an action to a widget does not change its owner, so the action lives as long
            // as it did before.
            window->addAction(action);
            actions.append(action);
        }
    }
    return actions;
}

TAlwaysOnTop::TAlwaysOnTop(Apply apply, QObject* parent) : QObject(parent), apply_(std::move(apply)) {}

void TAlwaysOnTop::AddItem(QAction* item) {
    // The check marks are this object's: a checkable action would flip its own mark first
    // and the three items could disagree.
    item->setCheckable(true);
    // An item added late takes the present state.
    item->setChecked(state_);
    items_.append(item);
    // Example: with the state off, a click makes Qt check the item, the handler unchecks it again,
    // and Toggle then reads "off" and sets "on" for all items.
    connect(item, &QAction::triggered, this, [this, item] {
        item->setChecked(!item->isChecked()); // undo the action's own flip
        Toggle(item);
    });
}

void TAlwaysOnTop::Toggle(QAction* clicked) {
    // value(0) gives nullptr for an empty list; the stored state is then inverted instead.
    QAction* item = clicked ? clicked : items_.value(0);
    Set(item ? !item->isChecked() : !state_);
}

void TAlwaysOnTop::Set(bool onTop) {
    state_ = onTop;
    // setChecked emits toggled but not triggered, so marking the items does not lead back into
    // Toggle.
    for (QAction* item : items_)
        item->setChecked(onTop);
    if (apply_)
        apply_(onTop);
}
