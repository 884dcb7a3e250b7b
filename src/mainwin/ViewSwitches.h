#pragma once
// The sizes the view switches give the main window's panels, worked out without the window
// so each rule can be checked: the price panel and the window height, the cool bar's rows,
// the information and status bars, the language items, and the English widths of the entry
// panel's information fields.

#include <QString>
#include <vector>

namespace ViewSwitches {

constexpr int kDefaultPriceHeight = 220;
constexpr int kBarHeight = 24;       // pnlEntrustBackInfo, pnlBottom
constexpr int kOneRowCoolBar = 27;
constexpr int kTwoRowCoolBar = 54;

struct PriceToggle {
    int PanelHeight;
    int WindowHeight;
};
// NShowPriceClick: hiding shrinks the window by the panel's height; showing gives a panel of
// height 0 the default and grows the window by it while the screen has room.
PriceToggle TogglePrice(bool show, int panelHeight, int windowHeight, int screenHeight);

inline int BarHeight(bool shown) {
    return shown ? kBarHeight : 0;
}
// mniShowToolBarClick: two rows when the quick toolbar is shown on a second row (its top
// above 0), one when it is hidden on the first row; otherwise the height stays.
int CoolBarHeightAfterToolbar(bool shown, int quickToolbarTop, int currentHeight);
// Dragging on the unlocked cool bar.
inline int CoolBarHeightForPointer(int y) {
    return y > 26 ? kTwoRowCoolBar : kOneRowCoolBar;
}

// "English" is offered only when locales/Idiomat<lType>.so is beside the program.
bool LanguageAvailable(const QString& programDir, int lType);

struct FieldPlace {
    const char* Name;
    int Left;
    int Width;
};
// TfrmMain.EnglishLayout: the information fields of the entry panel, by entry style.
std::vector<FieldPlace> EnglishLayout(bool rowStyle);

} // namespace ViewSwitches
