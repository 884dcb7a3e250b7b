/*
 * Lets the trader edit the menu shortcuts and keeps them in a file of the account folder, which it
 * asks for anew at every use, so a change of account is followed.
 */
#include "MenuHotkeyHost.h"

#include "MainMenus.h"

#include "dialogs/uDialogSupport.h"
#include "dialogs/ufrmSetMenuHotKey.h"
#include "foundation/ui/DialogRunner.h"
#include "foundation/ui/uWidgetToolKit.h"

#include <QWidget>

TMenuHotkeyHost::TMenuHotkeyHost(Parts parts) : parts_(std::move(parts)) {}

void TMenuHotkeyHost::Bind() {
    parts_.menus.Bind(QStringLiteral("mniNMenuHotKey"), [this] { EditShortcuts(); });
}

QString TMenuHotkeyHost::FilePath() const {
    const QString folder = parts_.accountFolder();
    // An empty path means there is no account folder; EditShortcuts and LoadShortcuts then do
    // nothing.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/menuhotkeycfg.xml");
}

void TMenuHotkeyHost::EditShortcuts() {
    if (!parts_.owner.isVisible() || FilePath().isEmpty())
        return;
    TfrmSetMenuHotKey dialog(parts_.menus.ToolBar(), parts_.menus.Actions(), &parts_.owner);
    // Set before run, because run returns only once the dialog has closed.
    ApplyTopmostBand(&dialog, parts_.onTop());
    DialogRunner::instance().run(dialog);
    // The editor changes the menus at once; the file keeps them whichever way it closed.
    TWidgetToolKit::SaveMenuHotkeys(parts_.menus.ToolBar(), FilePath());
}

void TMenuHotkeyHost::LoadShortcuts() {
    if (!FilePath().isEmpty())
        TWidgetToolKit::LoadMenuHotkeys(parts_.menus.ToolBar(), parts_.menus.Actions(), FilePath());
}
