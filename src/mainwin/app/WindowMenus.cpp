/*
 * Carries out the view, language and trade page items of the window's menus. A click has already
 * flipped the item's mark, so the bound handler reads the mark and passes it to a Show or Lock
 * method, which changes the widget and stores the choice. The Apply methods set the same widgets
 * from stored values after the login, without storing or signalling. Trade page items go through
 * ShowSheet, and a language change is written to Client.ini before the restart.
 */
#include "WindowMenus.h"

#include "CoolBar.h"
#include "MainFrame.h"
#include "MainMenus.h"
#include "QuickToolbar.h"

#include "foundation/ui/PromptService.h"
#include "foundation/uTranslation.h"
#include "mainwin/MenuToolbar.h"
#include "mainwin/QueryRefresh.h"
#include "mainwin/UserPreferences.h"
#include "mainwin/ViewSwitches.h"
#include "platform/IniFile.h"

#include <QAction>
#include <QMainWindow>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>

TWindowMenus::TWindowMenus(Parts parts, QObject* parent) : QObject(parent), parts_(std::move(parts)) {
    onTop_ = std::make_unique<TAlwaysOnTop>([this](bool onTop) { applyOnTop(onTop); });
    // The cool bar takes the quick toolbar's bar by reference, so the quick toolbar has to be made
    // first.
    quick_ = std::make_unique<TQuickToolbar>(parts_.window, parts_.menus);
    coolBar_ = new TCoolBar(parts_.window, *parts_.menus.ToolBar(), *quick_->ToolBar());
}

TWindowMenus::~TWindowMenus() = default;

void TWindowMenus::Bind(const QList<QAction*>& onTopItems) {
    TMainMenus& menus = parts_.menus;
    menus.Bind(QStringLiteral("NShowPrice"), [this] {
        ShowPrice(parts_.menus.Action(QStringLiteral("NShowPrice"))->isChecked());
    });
    menus.Bind(QStringLiteral("NShowStatus"), [this] {
        ShowStatus(parts_.menus.Action(QStringLiteral("NShowStatus"))->isChecked());
    });
    menus.Bind(QStringLiteral("NShowInfoHint"), [this] {
        ShowInfoHint(parts_.menus.Action(QStringLiteral("NShowInfoHint"))->isChecked());
    });
    menus.Bind(QStringLiteral("mniShowToolBar"), [this] {
        ShowToolBar(parts_.menus.Action(QStringLiteral("mniShowToolBar"))->isChecked());
    });
    menus.Bind(QStringLiteral("mniLockTB"), [this] {
        LockToolBar(parts_.menus.Action(QStringLiteral("mniLockTB"))->isChecked());
    });
    // The three items keep their marks through the always-on-top object alone.
    menus.Bind(QStringLiteral("mniOnTop"), [] {});
    onTop_->AddItem(menus.Action(QStringLiteral("mniOnTop")));
    for (QAction* item : onTopItems)
        onTop_->AddItem(item);

    QAction* chinese = menus.Action(QStringLiteral("mniChinese"));
    QAction* english = menus.Action(QStringLiteral("mniEnglish"));
    chinese->setChecked(LType() != kEnglishLType);
    english->setChecked(LType() == kEnglishLType);
    menus.Bind(QStringLiteral("mniChinese"), [this, chinese] { SwitchLanguage(chinese, kChineseLType); });
    menus.Bind(QStringLiteral("mniEnglish"), [this, english] { SwitchLanguage(english, kEnglishLType); });

    // The handler copies page, as it runs long after the loop variable is gone. mnuEntrust0 shows
    // page 0, and so on up to kTradePages - 1.
    for (int page = 0; page < TMainFrame::kTradePages; ++page)
        menus.Bind(QStringLiteral("mnuEntrust%1").arg(page), [this, page] { ShowTradePage(page); });
    menus.Bind(QStringLiteral("mnuEntrust5"), [this] { ShowSheet(parts_.frame.tsQueryCurrent); });
}

// Sets marks and widgets directly rather than through ShowPrice and ShowStatus, which would resize
// the window, write the values back and emit LayoutSwitched.
void TWindowMenus::ApplyView(bool showPrice, bool showStatus) {
    parts_.menus.Action(QStringLiteral("NShowPrice"))->setChecked(showPrice);
    parts_.menus.Action(QStringLiteral("NShowStatus"))->setChecked(showStatus);
    parts_.frame.pcPrice->setVisible(showPrice);
    parts_.window.statusBar()->setVisible(showStatus);
}

void TWindowMenus::ApplyBars(bool showInfoHint, bool showToolBar, bool lockToolBar) {
    parts_.menus.Action(QStringLiteral("NShowInfoHint"))->setChecked(showInfoHint);
    parts_.menus.Action(QStringLiteral("mniShowToolBar"))->setChecked(showToolBar);
    parts_.menus.Action(QStringLiteral("mniLockTB"))->setChecked(lockToolBar);
    setInfoHint(showInfoHint);
    coolBar_->ShowQuickToolbar(showToolBar);
    coolBar_->LockQuickToolbar(lockToolBar);
}

void TWindowMenus::setInfoHint(bool shown) {
    QWidget* bar = parts_.frame.pnlEntrustBackInfo;
    bar->setFixedHeight(ViewSwitches::BarHeight(shown));
    bar->setVisible(shown);
}

void TWindowMenus::ShowInfoHint(bool shown) {
    parts_.menus.Action(QStringLiteral("NShowInfoHint"))->setChecked(shown);
    setInfoHint(shown);
    writeParam(QStringLiteral("ShowInfoHint"), shown);
    emit LayoutSwitched();
}

void TWindowMenus::ShowToolBar(bool shown) {
    parts_.menus.Action(QStringLiteral("mniShowToolBar"))->setChecked(shown);
    coolBar_->ShowQuickToolbar(shown);
    writeParam(QStringLiteral("ShowToolBar"), shown);
}

void TWindowMenus::LockToolBar(bool locked) {
    parts_.menus.Action(QStringLiteral("mniLockTB"))->setChecked(locked);
    coolBar_->LockQuickToolbar(locked);
    writeParam(QStringLiteral("LockToolBar"), locked);
}

// Before the login there is no preferences file; the switch then works for this run but is not
// stored.
void TWindowMenus::writeParam(const QString& key, bool value) {
    if (TPreferencesFile* file = parts_.preferencesFile ? parts_.preferencesFile() : nullptr)
        file->WriteOptionBool(QStringLiteral("Param"), key, value);
}

void TWindowMenus::ShowPrice(bool shown) {
    QWidget* panel = parts_.frame.pcPrice;
    QMainWindow& window = parts_.window;
    parts_.menus.Action(QStringLiteral("NShowPrice"))->setChecked(shown);
    // Without a change nothing is resized, stored or signalled. A second hide would otherwise
    // overwrite priceHeight_.
    if (shown == panel->isVisible())
        return;
    const QScreen* screen = window.screen();
    const int screenHeight = screen ? screen->availableGeometry().height() : window.height();
    if (!shown) {
        // The height is kept for the next showing and has to be read while the panel still shows.
        // It is 0 until the pages have been hidden once in this run.
        priceHeight_ = panel->height();
        const ViewSwitches::PriceToggle sizes =
            ViewSwitches::TogglePrice(false, priceHeight_, window.height(), screenHeight);
        panel->hide();
        window.resize(window.width(), sizes.WindowHeight);
    } else {
        const ViewSwitches::PriceToggle sizes =
            ViewSwitches::TogglePrice(true, priceHeight_, window.height(), screenHeight);
        window.resize(window.width(), sizes.WindowHeight);
        panel->show();
        // Price pages, the one-row order strip, trade pages: the strip keeps its height.
        const QList<int> heights = parts_.frame.Split->sizes();
        // A splitter reports 0 for a hidden part, so the sizes are read after show(). With sizes
        // 200, 30 and 400 and a PanelHeight of 250 the total is 600, and the parts become 250, 30
        // and 350. A PanelHeight above the total leaves the trade pages 0, not a negative size.
        const int total = heights.value(0) + heights.value(2);
        parts_.frame.Split->setSizes({sizes.PanelHeight, heights.value(1), qMax(0, total - sizes.PanelHeight)});
    }
    writeParam(QStringLiteral("ShowPrice"), shown);
    emit LayoutSwitched();
}

void TWindowMenus::ShowStatus(bool shown) {
    parts_.menus.Action(QStringLiteral("NShowStatus"))->setChecked(shown);
    parts_.window.statusBar()->setVisible(shown);
    writeParam(QStringLiteral("ShowStatus"), shown);
    emit LayoutSwitched();
}

void TWindowMenus::applyOnTop(bool onTop) {
    QMainWindow& window = parts_.window;
    // Read before the flag changes, since the change itself hides the window. A window that was
    // hidden already, as during the login, must stay hidden.
    const bool visible = window.isVisible();
    window.setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    // A changed window flag hides the window; it stays where it was.
    if (visible)
        window.show();
    if (parts_.onTopChanged)
        parts_.onTopChanged(onTop);
}

void TWindowMenus::SwitchLanguage(QAction* item, int lType) {
    // A running language number other than English counts as Chinese, so exactly one of the two
    // items is marked.
    const bool current = lType == (LType() == kEnglishLType ? kEnglishLType : kChineseLType);
    // The item's own click flipped its mark; the mark follows the running language.
    item->setChecked(current);
    if (current)
        return;
    // Chinese needs no check; another language is offered only when LanguageAvailable finds it for
    // the program folder, otherwise the click ends here without a message.
    if (lType != kChineseLType && !ViewSwitches::LanguageAvailable(parts_.programFolder, lType))
        return;
    const QString question = TranslateText(QStringLiteral("是否要切换为 "), kTransMsg) + item->text() +
                             TranslateText(QStringLiteral(" ？"), kTransMsg);
    if (!PromptService::instance().question(question, TranslateText(QStringLiteral("操作提示"), kTransMsg)))
        return;
    // Written before the restart, because restart() closes this run. The running texts stay in the
    // old language until then.
    IniFile(parts_.programFolder + QStringLiteral("/Client.ini")).writeInteger("Language", "LType", lType);
    if (parts_.restart)
        parts_.restart();
}

void TWindowMenus::ShowTradePage(int page) {
    ShowSheet(parts_.frame.pcTrade->widget(page));
}

void TWindowMenus::ShowSheet(QWidget* sheet) {
    QTabWidget* tabs = parts_.frame.pcTrade;
    // A page change refreshes the page by itself; the page already shown is refreshed here.
    if (tabs->currentWidget() != sheet)
        tabs->setCurrentWidget(sheet);
    else
        parts_.refresh.F5(true);
}
