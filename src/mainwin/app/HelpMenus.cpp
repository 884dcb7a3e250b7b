/*
 * Binds the help entries of the main menu to handlers that open a page of the help file through
 * openUrl or run a dialog. Each dialog is made anew per call, put into the window's topmost state
 * and then run. The folder, path and callbacks all come from the Parts given at construction.
 */
#include "HelpMenus.h"

#include "MainMenus.h"

#include "dialogs/uDialogSupport.h"
#include "dialogs/ufrmAbout.h"
#include "dialogs/ufrmCommonLink.h"
#include "foundation/ui/DialogRunner.h"
#include "foundation/ui/uHelp.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <QWidget>

THelpMenus::THelpMenus(Parts parts) : parts_(std::move(parts)) {
    // Filled in once here, so the methods below can pass openUrl on without testing it.
    if (!parts_.openUrl)
        parts_.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

// The handlers keep this object's address, so it must live as long as the menus can call them.
void THelpMenus::Bind(TMainMenus& menus) {
    menus.Bind(QStringLiteral("NHelp"), [this] { NHelpClick(); });
    menus.Bind(QStringLiteral("mniNPersonLink"), [this] { mniNPersonLinkClick(); });
    menus.Bind(QStringLiteral("mniNAbout"), [this] { mniNAboutClick(); });
    menus.Bind(QStringLiteral("NUpdate"), [this] {
        if (parts_.startUpdater)
            parts_.startUpdater();
    });
}

bool THelpMenus::NHelpClick() {
    // Only the file of that name inside the program folder; nothing else is ever opened.
    return THtmlHelp::ShowHelp(QStringLiteral("help.chm"), QString(), parts_.programFolder, parts_.openUrl);
}

bool THelpMenus::ShowVersionNotes() {
    return THtmlHelp::ShowHelp(QStringLiteral("help.chm"), QStringLiteral("html/版本特征.htm"),
                               parts_.programFolder, parts_.openUrl);
}

void THelpMenus::mniNPersonLinkClick() {
    const QString path = TfrmCommonLink::LinkFilePath(parts_.programFolder);
    if (!parts_.owner.isVisible() || !QFileInfo::exists(path))
        return;
    TfrmCommonLink dialog(&parts_.owner, parts_.openUrl);
    dialog.LoadLinks(path);
    ApplyTopmostBand(&dialog, parts_.onTop());
    DialogRunner::instance().run(dialog);
}

void THelpMenus::mniNAboutClick() {
    if (!parts_.owner.isVisible())
        return;
    TfrmAbout dialog(&parts_.owner, parts_.programPath);
    ApplyTopmostBand(&dialog, parts_.onTop());
    DialogRunner::instance().run(dialog);
}
