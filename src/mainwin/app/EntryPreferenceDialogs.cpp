/*
 * Runs the settings dialogs behind the entry menus and carries their results to the places that
 * hold copies: the preferences in memory, the session's operator record, the entry panel, the
 * modules and the condition plug-ins. A click method blocks while its dialog runs and spreads the
 * changes afterwards, own copies first and listeners later. Clearing the entry data is the one
 * menu action here without a dialog.
 */
#include "EntryPreferenceDialogs.h"

#include "ClientComm.h"
#include "EntryPanelHost.h"
#include "MainMenus.h"

#include "comm/Session.h"
#include "dialogs/IStopConfigPage.h"
#include "dialogs/uDialogSupport.h"
#include "dialogs/uPriceLinkDefaults.h"
#include "dialogs/ufrmEntrustConfig.h"
#include "dialogs/ufrmPriceLink.h"
#include "dialogs/ufrmSetQuickCode.h"
#include "foundation/ui/DialogRunner.h"
#include "mainwin/EntryPanel.h"
#include "mainwin/OperatorPreferences.h"
#include "mainwin/UserPreferences.h"
#include "platform/IniFile.h"
#include "plugins/ConditionPlugins.h"

#include <QWidget>

namespace {

// The stop-loss page of the preferences, served by the active condition plug-in.
class TStopConfigPage : public IStopConfigPage {
public:
    // plugins may be null; the page then offers no widget and ignores the other two calls.
    explicit TStopConfigPage(TConditionPlugins* plugins) : plugins_(plugins) {}
    QWidget* SettingsDialogOpened(QWidget* host) override {
        return plugins_ ? plugins_->SettingsDialogOpened(host) : nullptr;
    }
    void SettingsPageShown() override {
        if (plugins_)
            plugins_->SettingsPageShown();
    }
    void SettingsPanelResized() override {
        if (plugins_)
            plugins_->SettingsPanelResized();
    }

private:
    TConditionPlugins* plugins_;
};

} // namespace

TEntryPreferenceDialogs::TEntryPreferenceDialogs(Parts parts, QObject* parent)
    : QObject(parent), parts_(std::move(parts)) {}

void TEntryPreferenceDialogs::Bind(TMainMenus& menus) {
    // The handlers capture this, so the object must live as long as the menus can fire. The two
    // shortcut entries share one method, and the flag picks the product list or the contract list.
    menus.Bind(QStringLiteral("NEntrustConfig"), [this] { NEntrustConfigClick(); });
    menus.Bind(QStringLiteral("NPriceLink"), [this] { NPriceLinkClick(); });
    menus.Bind(QStringLiteral("NQuickCode"), [this] { NQuickCodeClick(false); });
    menus.Bind(QStringLiteral("NQuickModel"), [this] { NQuickCodeClick(true); });
    menus.Bind(QStringLiteral("mnuEntrust8"), [this] { ClearEntrustData(); });
}

// The click methods dereference prefsFile() without another test, so this check has to come first
// in each of them.
bool TEntryPreferenceDialogs::canOpen() const {
    return parts_.window.isVisible() && parts_.prefsFile() != nullptr;
}

bool TEntryPreferenceDialogs::onTop() const {
    return parts_.comm.session.operatorRecord().OnTop;
}

void TEntryPreferenceDialogs::NEntrustConfigClick() {
    if (!canOpen())
        return;
    TPreferencesFile& prefs = *parts_.prefsFile();
    TUserPreferences& p = parts_.preferences;
    // Saved before the dialog because LoadPreferences below replaces the whole structure; a height
    // changed just in memory would otherwise fall back to the stored one. It is written even if
    // the dialog is then cancelled.
    prefs.WriteOptionInteger(QStringLiteral("Param"), QStringLiteral("HoldFHeight"), p.HoldFHeight);

    TfrmEntrustConfig dialog(parts_.programFolder, &parts_.sound, &parts_.window);
    dialog.SetIniFileName(prefs.Path());
    dialog.SetMainWindowLook({p.ShowLevelPrice, p.ProfitColour, p.LoseColour, p.FundHold});
    dialog.SetSoundManager(&parts_.sounds);
    dialog.SetReverseOpenAllowed(parts_.comm.session.operatorRecord().ShowDropOpen);
    TStopConfigPage stopPage(parts_.plugins());
    dialog.SetStopConfigPage(&stopPage);
    ApplyTopmostBand(&dialog, onTop());
    if (DialogRunner::instance().run(dialog) != QDialog::Accepted)
        return;

    // The new values come from the file whose path the dialog was given, not from the dialog
    // object. p refers to the shared preferences, so whoever holds a reference to them sees the
    // change at once.
    p = prefs.LoadPreferences();
    parts_.comm.session.updateOperator([&p](TROperator& op) { CopyPreferencesToOperator(p, op); });
    // The plug-ins read the operator record they are told of: it holds the new values now.
    if (parts_.settingsChangedToModules)
        parts_.settingsChangedToModules();
    // May be null. The panel steps are then skipped, but applyPreferences and the plug-ins still
    // get their calls.
    TEntryPanel* panel = parts_.panel();
    if (panel)
        panel->ApplyEntrustOrder();
    parts_.applyPreferences();
    if (panel) {
        panel->FocusFirstEntryField();
        // The close-today choice and the exchange rules follow the new switches.
        if (!panel->ContractText().isEmpty())
            panel->QueryContractInfo(panel->ContractText());
    }
    if (TConditionPlugins* plugins = parts_.plugins())
        plugins->SettingsAccepted();
}

void TEntryPreferenceDialogs::NPriceLinkClick() {
    if (!canOpen())
        return;
    const QString folder = parts_.accountFolder();
    TfrmPriceLink dialog(&parts_.window);
    dialog.SetAccountDir(folder);
    ApplyTopmostBand(&dialog, onTop());
    // The result is kept instead of returning on cancel, since the steps up to the list's reload
    // are needed either way.
    const bool accepted = DialogRunner::instance().run(dialog) == QDialog::Accepted;

    // The list is saved with each change, also when the dialog is cancelled afterwards.
    const bool usePriceLink =
        TPreferencesFile::ReadBool(IniFile(parts_.prefsFile()->Path()), QStringLiteral("PriceLink"),
                                   QStringLiteral("UsePriceLink"), true);
    // A missing entry in the file counts as switched on, by the default passed above. The operator
    // record gets the same value so that the two copies agree.
    parts_.preferences.UsePriceLink = usePriceLink;
    parts_.comm.session.updateOperator([usePriceLink](TROperator& op) { op.UsePriceLink = usePriceLink; });
    PriceLink::TDefaultAmountList amounts(folder);
    // Without the file the host keeps the lines it had; they are not emptied.
    if (amounts.FileExists()) {
        amounts.Load();
        if (TEntryPanelHost* host = parts_.panelHost())
            host->SetPriceLinkLines(amounts.Lines());
    }
    // The modules hear of it on acceptance alone, although the preference and the lines above are
    // refreshed after a cancel too.
    if (accepted && parts_.settingsChangedToModules)
        parts_.settingsChangedToModules();
}

void TEntryPreferenceDialogs::NQuickCodeClick(bool products) {
    if (!canOpen())
        return;
    TUserPreferences& p = parts_.preferences;
    const TPreferencesFile* prefs = parts_.prefsFile();
    TQuickCodeSetup setup;
    setup.Products = products;
    // Points at the live list in the preferences, not at a copy, so edits made through it are in
    // memory at once.
    setup.List = products ? &p.ProductShortcuts : &p.CodeShortcuts;
    setup.ContractLines = parts_.comm.session.contractLines();
    // Saves both lists whichever one is edited. If writing the contract shortcuts fails, the
    // product shortcuts are not tried and the result is false.
    setup.Write = [prefs, &p] {
        return prefs->WriteCodeShortcuts(p.CodeShortcuts) && prefs->WriteProductShortcuts(p.ProductShortcuts);
    };
    TfrmSetQuickCode dialog(setup, &parts_.window);
    ApplyTopmostBand(&dialog, onTop());
    // The dialog's result is not looked at, so the modules and the plug-ins are told after a
    // cancel as well.
    DialogRunner::instance().run(dialog);
    if (parts_.shortcutsChangedToModules)
        parts_.shortcutsChangedToModules(products);
    if (TConditionPlugins* plugins = parts_.plugins())
        plugins->ShortcutsChanged();
}

void TEntryPreferenceDialogs::ClearEntrustData() {
    // With general ordering on, the modules are refreshed and the panel keeps its entries. If no
    // refresh callback is set, the panel is cleared even in that mode.
    if (parts_.comm.routing.GeneralOrdering.load() && parts_.refreshModules) {
        parts_.refreshModules();
        return;
    }
    if (TEntryPanel* panel = parts_.panel())
        panel->ClearEntryData();
}
