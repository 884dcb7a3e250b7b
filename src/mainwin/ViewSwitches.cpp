/*
 * Each function turns a switch state and the current sizes into new sizes and leaves applying them
 * to the caller; only the language check looks at the disk.
 */
#include "ViewSwitches.h"

#include "foundation/uTranslation.h"

#include <QFileInfo>

namespace ViewSwitches {

PriceToggle TogglePrice(bool show, int panelHeight, int windowHeight, int screenHeight) {
    if (!show)
        return {panelHeight, windowHeight - panelHeight};
    const int height = panelHeight > 0 ? panelHeight : kDefaultPriceHeight;
    const int grown = windowHeight + height;
    // Panel 0, window 600, screen 800: 820 does not fit, so the panel gets 220 inside an unchanged
    // 600.
    return {height, grown <= screenHeight ? grown : windowHeight};
}

int CoolBarHeightAfterToolbar(bool shown, int quickToolbarTop, int currentHeight) {
    if (shown && quickToolbarTop > 0)
        return kTwoRowCoolBar;
    if (!shown && quickToolbarTop == 0)
        return kOneRowCoolBar;
    return currentHeight;
}

bool LanguageAvailable(const QString& programDir, int lType) {
    const QString path = TranslationLibraryPath(programDir, lType);
    return !path.isEmpty() && QFileInfo::exists(path);
}

std::vector<FieldPlace> EnglishLayout(bool rowStyle) {
    if (rowStyle)
        return {{"lbledtEnableMoney", 270, 106}, {"lbledtDownLimit", 993, 101}, {"lbledtUpLimit", 814, 113},
                {"lbledtHoldInfo", 400, 70},     {"lbledtEnableAmount", 518, 70}, {"lbledtMaxEnableAmount", 660, 100}};
    return {{"lbledtEnableMoney", 59, 106}, {"lbledtDownLimit", 64, 101}, {"lbledtUpLimit", 52, 113},
            {"lbledtHoldInfo", 22, 143},    {"lbledtEnableAmount", 46, 119}};
}

} // namespace ViewSwitches
