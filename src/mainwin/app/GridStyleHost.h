#pragma once
// The grid styles of the main window: every grid takes its style file from the account's
// style folder when the trading interface is built, and "外观自定义" on a grid's popup menu
// opens the style editor for that grid. After OK the grid is styled again from the file;
// the order grids take the new order-state colours, the price grids the grid-line and
// highlighting switches.

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QWidget;
class TGridModel;
class TMainFrame;
class TPreferencesFile;
class TRCPriceGrid;
struct TUserPreferences;

class TGridStyleHost : public QObject {
    Q_OBJECT
public:
    // Which popup the item goes on: MenuStyleConfig on the query grids', NStyleConfig on the
    // price grids'.
    enum class TPopup { QueryGrids, PriceGrids };

    struct Parts {
        QWidget& owner; // the main window
        TMainFrame& frame;
        TRCPriceGrid& priceLogic;
        TUserPreferences& preferences;
        std::function<TPreferencesFile*()> prefsFile; // null before the login's account set-up
        std::function<QString()> accountFolder;
        std::function<std::array<bool, 4>()> commFlags;
        std::function<bool()> onTop;
        std::function<void()> statusColoursChanged; // the order book repaints with the new colours
    };
    explicit TGridStyleHost(Parts parts, QObject* parent = nullptr);

    // Styles every grid of the window from its style file (the file is made from the grid's
    // look when it is missing).
    void ApplyAllStyles();
    // Writes every styled grid's file from what it shows now (its column places and widths
    // included), so the trader's layout survives the next start. Nothing before the login.
    void WriteAllStyles();
    // StyleConfig: the style editor for the grid of that component name; false when the name
    // is no styled grid of the window or the editor was cancelled.
    bool StyleConfig(const QString& gridName);
    // The popup builders call it once per popup: the item "外观自定义" opens the editor for the
    // grid that gridOfPopup names when the item is chosen.
    QAction* AddStyleConfigItem(QMenu& popup, TPopup kind, std::function<QString()> gridOfPopup);

    // The window's grid of that component name; null for none.
    TGridModel* GridByName(const QString& gridName) const;

signals:
    // The price grids' switches changed (the quote repaint timer runs exactly while
    // highlighting is on).
    void PriceSwitchesChanged(bool useQuotationNet, bool useHQFlash);

private:
    std::vector<TGridModel*> styledGrids() const;
    void applyStyle(TGridModel& grid);
    void applyAccepted(TGridModel& grid, bool orderGrid, bool priceGrid, bool useQuotationNet, bool useHQFlash,
                       const std::array<int, 17>& statusColours);

    Parts parts_;
};
