#include "QuickToolbar.h"

#include "MainMenus.h"

#include <QAction>
#include <QMainWindow>
#include <QToolBar>

namespace {

// The trade pages, refresh, the two cancels and the lock, in the order a trader reaches for them.
constexpr const char* kButtons[] = {"mnuEntrust0", "mnuEntrust1", "mnuEntrust2", "mnuEntrust4",
                                    "mnuEntrust5", "mnuEntrust6", nullptr,       "mnuFlash",
                                    "NWithDraw",   "mniNWithDrawAll", nullptr,   "NLockScreen"};

} // namespace

TQuickToolbar::TQuickToolbar(QMainWindow& window, TMainMenus& menus) {
    toolBar_ = new QToolBar(&window);
    toolBar_->setObjectName(QStringLiteral("tlbFast"));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolBar_->setFloatable(false);
    for (const char* name : kButtons) {
        if (!name)
            toolBar_->addSeparator();
        else
            toolBar_->addAction(menus.Action(QString::fromLatin1(name)));
    }
}
