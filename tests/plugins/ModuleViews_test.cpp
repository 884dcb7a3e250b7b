// The module windows in the panels the main window gives them, laid out and rendered: the
// batch page, the agent-ordering view in the centre panel and the profit bar above the
// grids. Rendered to PNG files when screenshots are asked for.

#include "ModuleTestSupport.h"

#include "support/Screenshot.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace {

struct View {
    const char* library;
    TModulePanel panel;
    const char* screenshot;
};

} // namespace

TEST_F(ModulesTest, ModuleWindowsFillTheirPanels) {
    for (const View& view : {View{"pl_bulk", TModulePanel::Batch, "plugins_batch_page"},
                             View{"pl_agentorder", TModulePanel::Center, "plugins_agent_ordering"},
                             View{"pl_livepnl", TModulePanel::ProfitBar, "plugins_profit_panel"}}) {
        SCOPED_TRACE(view.library);
        install(view.library);
        FakeModuleWindow w;
        w.window.resize(720, view.panel == TModulePanel::ProfitBar ? 60 : 320);
        // Only the view's panel shows, over the whole window.
        for (auto& [panel, widget] : w.panels)
            if (widget != &w.window && widget->parentWidget() == &w.window)
                widget->setVisible(panel == view.panel);
        w.hedge->hide();
        auto* layout = new QVBoxLayout(&w.window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(w.panels[view.panel]);
        auto* inner = new QVBoxLayout(w.panels[TModulePanel::ProfitBar]);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(w.panels[TModulePanel::Profit]);
        w.window.show();
        TCommRouting r;
        r.Links.SetLinkUp(0, true);
        TModulePlugins m(folder.path(), w, bus, r);
        QWidget* moduleWindow = nullptr;
        if (view.panel == TModulePanel::Batch) {
            m.Batch().LoadPlugin();
            moduleWindow = m.Batch().ModuleWindow();
        } else if (view.panel == TModulePanel::Center) {
            m.Host().mniNCombineTradeClick();
            moduleWindow = w.panels[TModulePanel::Center]->findChild<QWidget*>("frmFixtureModule");
        } else {
            m.RealPL().LoadPlugin();
            moduleWindow = m.RealPL().ModuleWindow();
        }
        ASSERT_NE(moduleWindow, nullptr);
        // The module window takes its panel's room.
        if (QWidget* parent = moduleWindow->parentWidget()) {
            auto* fill = new QVBoxLayout(parent);
            fill->setContentsMargins(0, 0, 0, 0);
            fill->addWidget(moduleWindow);
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(moduleWindow->isVisible());
        EXPECT_FALSE(moduleWindow->findChild<QLabel*>("lblFixtureModule")->text().isEmpty());
        qmtest::SaveScreenshot(w.window, QString::fromLatin1(view.screenshot));
        if (view.panel == TModulePanel::Center)
            m.Host().NNormalEntrustClick();
    }
}
