#pragma once
// The main window's place, size and price-panel height, kept in MyTrade.ini between runs.
// Note the file's own naming: MainX is the top edge, MainY the left edge.

#include <QList>
#include <QRect>

class TPreferencesFile;
class QWidget;

struct TWindowLayout {
    int MainX = 0; // top
    int MainY = 0; // left
    int MiniX = 0; // top of the compact order window
    int MiniY = 0; // left of the compact order window
    int Height = 600;
    int Width = 800;
    int PriceH = 180;
    bool ShowPrice = true;
    // False for an account that has never closed the window (no [FormSize] size): its first
    // window takes the screen instead of the small stored defaults.
    bool SizeStored = true;
};

// [Position], [FormSize] and [Param] ShowPrice; ShowPrice is read only with the quote right
// and is false without it.
TWindowLayout ReadWindowLayout(const TPreferencesFile& file, bool rightQuote);

// Where the window goes. No stored size: the primary screen's whole available area. MainX and
// MainY both 0: centred on the primary screen's available
// area with the stored size. Otherwise at the stored place, unless that place is off every
// screen (a monitor was removed or the resolution shrank): then it is moved onto the primary
// screen's available area, so the user can reach the window.
QRect PlaceMainWindow(const TWindowLayout& layout, const QList<QRect>& availableGeometries,
                      const QRect& primaryAvailable);
// The same against the screens of the running application.
QRect PlaceMainWindowOnScreens(const TWindowLayout& layout);

// The heights of the main splitter's three parts (price pages, one-row order strip, trade
// pages) for a window of that height. A stored layout keeps its price height (PriceH is kept
// as half the pages' height); a first start gives the price pages two fifths of the window.
QList<int> MainSplitSizes(const TWindowLayout& layout, int windowHeight);

// [Position] MainX/MainY from the window's top and left, [FormSize] Height, Width, PriceH,
// [Param] MainMenuW and ShowLevelPrice.
bool SaveWindowLayout(const TPreferencesFile& file, const QRect& windowGeometry, int priceHeight, int mainMenuWidth,
                      bool showLevelPrice);
// What the shutdown writes besides: [Param] EntrustShowHold and HoldFHeight.
bool SaveEntrustViewKeys(const TPreferencesFile& file, bool entrustShowHold, int holdPanelHeight);
