/*
 * Carries the look of the window's grids between the grids and the style files of the account
 * folder, and runs the style editor. For the editor, the grid's present look is written to its
 * file first, the dialog gets that file's path, and an accepted dialog leads to applyAccepted,
 * which saves the switches or colours and loads the file back into the grid. Folder and
 * preferences file are asked for at each use, since both may be absent before the login; no style
 * is read or written then.
 */
#include "GridStyleHost.h"

#include "BankPage.h"
#include "MainFrame.h"

#include "dialogs/ufrmGridStyleConfig.h"
#include "foundation/uBusinessToolKit.h"
#include "foundation/uTranslation.h"
#include "foundation/ui/DialogRunner.h"
#include "foundation/ui/uColorText.h"
#include "mainwin/UserPreferences.h"
#include "mainwin/uGridStyleFile.h"
#include "mainwin/uRCPriceGrid.h"
#include "platform/grid/TGridModel.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QWidget>
#include <vector>

namespace {

constexpr int kUnknownGrid = 255;
constexpr int kEnglish = 1033;

} // namespace

TGridStyleHost::TGridStyleHost(Parts parts, QObject* parent) : QObject(parent), parts_(std::move(parts)) {}

// Looks through the price grids, then the query pages, then the owner's child objects, and the
// first match wins. The last search reaches grids that styledGrids does not list, so a grid can be
// found here although ApplyAllStyles skips it.
TGridModel* TGridStyleHost::GridByName(const QString& gridName) const {
    for (TGridModel* grid : parts_.frame.PriceGrids)
        if (grid && grid->Name() == gridName)
            return grid;
    for (const TQueryPage& page : parts_.frame.QueryGrids())
        if (page.Grid && page.Grid->Name() == gridName)
            return page.Grid;
    // Grids that other pages of the window add later (parked orders, bank requests, ...).
    for (TGridModel* grid : parts_.owner.findChildren<TGridModel*>())
        if (grid->Name() == gridName)
            return grid;
    return nullptr;
}

void TGridStyleHost::applyStyle(TGridModel& grid) {
    TGridStyleFile::Settings settings;
    // Read afresh at each call, so a caller that changes UseQuotationNet must store it in the
    // preferences before it styles a grid.
    settings.CommFiled = parts_.commFlags();
    settings.UseQuotationNet = parts_.preferences.UseQuotationNet;
    settings.English = LType() == kEnglish;
    grid.ColMoving = true; // the style file keeps the column order the trader makes
    TGridStyleFile::LoadGridStyle(grid, parts_.accountFolder(), settings);
    grid.Repaint();
}

std::vector<TGridModel*> TGridStyleHost::styledGrids() const {
    std::vector<TGridModel*> grids;
    for (TGridModel* grid : parts_.frame.PriceGrids)
        grids.push_back(grid);
    for (const TQueryPage& page : parts_.frame.QueryGrids())
        grids.push_back(page.Grid);
    grids.push_back(parts_.frame.AdvGridPreEntrust);
    grids.push_back(parts_.frame.BankPage ? parts_.frame.BankPage->AdvGridBankReq : nullptr);
    // The bank grid and other grids not yet built come in as null; dropping them here lets the
    // callers dereference each entry.
    std::erase(grids, nullptr);
    return grids;
}

void TGridStyleHost::ApplyAllStyles() {
    if (parts_.accountFolder().isEmpty())
        return;
    for (TGridModel* grid : styledGrids())
        applyStyle(*grid);
}

void TGridStyleHost::WriteAllStyles() {
    const QString folder = parts_.accountFolder();
    if (folder.isEmpty())
        return;
    for (const TGridModel* grid : styledGrids())
        TGridStyleFile::WriteGridStyle(*grid, folder);
}

bool TGridStyleHost::StyleConfig(const QString& gridName) {
    const QString folder = parts_.accountFolder();
    TPreferencesFile* prefs = parts_.prefsFile();
    if (TBusinessToolKit::GetGridIndex(gridName) == kUnknownGrid || folder.isEmpty() || !prefs)
        return false;
    TGridModel* grid = GridByName(gridName);
    // Column 0 is read below for the demo fonts and colours, so a grid without columns is refused.
    if (!grid || grid->ColCount() == 0)
        return false;

    // The editor starts from what the grid shows now.
    TGridStyleFile::WriteGridStyle(*grid, folder);
    TfrmGridStyleConfig dialog(TGridStyleFile::StylePath(folder, gridName), &parts_.owner);
    dialog.SetStyledGrid(*grid, LType() == kEnglish);
    const TGridColumn& first = grid->Column(0);
    // A column without a valid colour of its own falls back to the grid's font colour, for header
    // and body alike.
    const QColor headerColor = first.HeaderFontColor.isValid() ? first.HeaderFontColor : grid->FontColor;
    const QColor bodyColor = first.FontColor.isValid() ? first.FontColor : grid->FontColor;
    dialog.SetDemoStyle(first.HeaderFont, headerColor, grid->FixedColor, first.Font, bodyColor, grid->Color);
    TfrmGridStyleConfig::StatusColors colours;
    for (int i = 0; i < TfrmGridStyleConfig::kStatusCount; ++i)
        colours[std::size_t(i)] =
            colortext::toQColor(colortext::TColor(parts_.preferences.StatusColours[std::size_t(i)]));
    dialog.SetStatusColors(colours);
    dialog.SetPriceSwitches(parts_.preferences.UseQuotationNet, parts_.preferences.UseHQFlash);
    dialog.SetOnTop(parts_.onTop());
    // A cancel ends here: no preference, switch or state colour has been changed, though the style
    // file was already rewritten from the grid.
    if (DialogRunner::instance().run(dialog) != QDialog::Accepted)
        return false;

    std::array<int, kStatusColourCount> chosen{};
    // The dialog returns QColor values while the preferences hold colour numbers, so this reverses
    // the conversion made before the dialog ran.
    for (int i = 0; i < kStatusColourCount; ++i)
        chosen[std::size_t(i)] = int(colortext::fromQColor(dialog.ChosenStatusColors()[std::size_t(i)]));
    applyAccepted(*grid, dialog.IsOrderGrid(), dialog.IsPriceGrid(), dialog.UseQuotationNet(), dialog.UseHQFlash(),
                  chosen);
    return true;
}

// Takes one of two paths: price grids save their two switches and return early; other grids are
// restyled, lose their sort column and, if they are order grids, take the state colours. prefsFile
// must give a file here; StyleConfig has tested that before the dialog.
void TGridStyleHost::applyAccepted(TGridModel& grid, bool orderGrid, bool priceGrid, bool useQuotationNet,
                                   bool useHQFlash, const std::array<int, 17>& statusColours) {
    TPreferencesFile& prefs = *parts_.prefsFile();
    TUserPreferences& p = parts_.preferences;
    if (priceGrid) {
        // Compared before the old value is overwritten below; later the two would be equal.
        const bool netChanged = useQuotationNet != p.UseQuotationNet;
        prefs.WriteOptionBool(QStringLiteral("PriceLink"), QStringLiteral("UseQuotationNet"), useQuotationNet);
        prefs.WriteOptionBool(QStringLiteral("PriceLink"), QStringLiteral("UseHQFlash"), useHQFlash);
        p.UseQuotationNet = useQuotationNet;
        p.UseHQFlash = useHQFlash;
        parts_.priceLogic.UseQuotationNet = useQuotationNet;
        parts_.priceLogic.UseHQFlash = useHQFlash;
        // Grid lines are every price page's: all six take the new state.
        if (netChanged) {
            for (TGridModel* page : parts_.frame.PriceGrids)
                if (page)
                    applyStyle(*page);
        } else {
            applyStyle(grid);
        }
        emit PriceSwitchesChanged(useQuotationNet, useHQFlash);
        return;
    }
    applyStyle(grid);
    grid.SortColumn = -1;
    if (orderGrid) {
        for (int i = 0; i < kStatusColourCount; ++i)
            prefs.WriteOptionInteger(QStringLiteral("EntrustStatusColor"), QLatin1String(StatusColourKey(i)),
                                     statusColours[std::size_t(i)]);
        // Read back as the rest of the window reads them.
        p.StatusColours = prefs.LoadPreferences().StatusColours;
        if (parts_.statusColoursChanged)
            parts_.statusColoursChanged();
        for (const TQueryPage& page : parts_.frame.TradePages)
            if (page.Grid)
                page.Grid->Repaint();
    }
}

QAction* TGridStyleHost::AddStyleConfigItem(QMenu& popup, TPopup kind, std::function<QString()> gridOfPopup) {
    QAction* item = popup.addAction(TranslateText(QStringLiteral("外观自定义"), kTransMsg));
    item->setObjectName(kind == TPopup::PriceGrids ? QStringLiteral("NStyleConfig")
                                                   : QStringLiteral("MenuStyleConfig"));
    // The grid name is asked for at the click, not when the item is made, so one popup can serve
    // several grids. An empty name or an empty gridOfPopup opens nothing.
    connect(item, &QAction::triggered, this, [this, gridOfPopup = std::move(gridOfPopup)] {
        const QString name = gridOfPopup ? gridOfPopup() : QString();
        if (!name.isEmpty())
            StyleConfig(name);
    });
    return item;
}
