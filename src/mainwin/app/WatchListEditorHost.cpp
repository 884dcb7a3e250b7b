/*
 * Runs the modal editor for one of two watch lists and has the matching price page loaded again
 * after OK. The dialog asks for combination codes through a callback, and the answer comes back
 * later by way of RefreshArbiContracts. The pointer to the open dialog links the two, and an
 * answer that finds no open dialog is dropped.
 */
#include "WatchListEditorHost.h"

#include "MainMenus.h"

#include "comm/Session.h"
#include "comm/uFuturesK3Comm.h"
#include "comm/uReqParams.h"
#include "dialogs/uDialogSupport.h"
#include "dialogs/ufrmSelfPriceSelect.h"
#include "foundation/ui/DialogRunner.h"

#include <QDialog>
#include <QWidget>

TWatchListEditorHost::TWatchListEditorHost(Parts parts) : parts_(std::move(parts)) {}

void TWatchListEditorHost::Bind(TMainMenus& menus) {
    menus.Bind(QStringLiteral("NSelfPriceSelect"), [this] { EditWatchList(TWatchListMode::Contracts); });
    menus.Bind(QStringLiteral("mniNSelfArbiPriceSelect"), [this] { EditWatchList(TWatchListMode::Combinations); });
}

bool TWatchListEditorHost::EditWatchList(TWatchListMode mode) {
    const QString folder = parts_.accountFolder();
    if (!parts_.owner.isVisible() || folder.isEmpty())
        return false;
    // The combination list is offered only to accounts with the right to trade combinations.
    if (mode == TWatchListMode::Combinations && !parts_.session.operatorRecord().RightCommEntrust)
        return false;
    TfrmSelfPriceSelect dialog(mode, folder, parts_.session.contractLines(), &parts_.owner);
    if (mode == TWatchListMode::Combinations)
        dialog.SetCombinationRequest([this](int exchangeNo) {
            TFuturesK3Comm* trade = parts_.trade();
            if (!trade)
                return;
            TQueryReqParam query = parts_.queryHeader();
            query.ExchangeNo = exchangeNo;
            trade->SendQueryArbiContracts(query);
        });
    ApplyTopmostBand(&dialog, parts_.onTop());
    // The dialog lives on this stack frame and run() handles events while it shows, so
    // RefreshArbiContracts can be called from inside run(). The pointer is therefore set before
    // and cleared right after.
    open_ = &dialog;
    const int result = DialogRunner::instance().run(dialog);
    open_ = nullptr;
    if (result != QDialog::Accepted)
        return false;

    parts_.reloadPage(mode == TWatchListMode::Combinations);
    return true;
}

void TWatchListEditorHost::RefreshArbiContracts() {
    if (open_)
        open_->RefreshAvailableContracts();
}
