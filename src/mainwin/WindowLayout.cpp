/*
 * Reads the stored window geometry, works out from it where the window and its splitter parts go,
 * and writes the geometry back. SizeStored steers both calculations: without a stored size they
 * ignore the defaults in the struct. PlaceMainWindow takes the screens as arguments, and
 * PlaceMainWindowOnScreens supplies the real ones.
 */
#include "WindowLayout.h"

#include "UserPreferences.h"
#include "platform/IniFile.h"

#include <QGuiApplication>
#include <QScreen>

TWindowLayout ReadWindowLayout(const TPreferencesFile& file, bool rightQuote) {
    const IniFile ini(file.Path());
    TWindowLayout l;
    const QString position = QStringLiteral("Position");
    const QString size = QStringLiteral("FormSize");
    l.MainX = TPreferencesFile::ReadInt(ini, position, QStringLiteral("MainX"), 0);
    l.MainY = TPreferencesFile::ReadInt(ini, position, QStringLiteral("MainY"), 0);
    l.MiniX = TPreferencesFile::ReadInt(ini, position, QStringLiteral("MiniX"), 0);
    l.MiniY = TPreferencesFile::ReadInt(ini, position, QStringLiteral("MiniY"), 0);
    l.PriceH = TPreferencesFile::ReadInt(ini, size, QStringLiteral("PriceH"), 180);
    l.Height = TPreferencesFile::ReadInt(ini, size, QStringLiteral("Height"), 600);
    l.Width = TPreferencesFile::ReadInt(ini, size, QStringLiteral("Width"), 800);
    // One key is enough; the other keeps its default. With only Width=1000 stored the window is
    // 1000 by 600.
    l.SizeStored =
        ini.valueExists(size, QStringLiteral("Height")) || ini.valueExists(size, QStringLiteral("Width"));
    l.ShowPrice = rightQuote && TPreferencesFile::ReadBool(ini, QStringLiteral("Param"), QStringLiteral("ShowPrice"), true);
    return l;
}

namespace {

int fitInto(int start, int length, int areaStart, int areaLength) {
    // Besides choosing the near edge for an oversized window, this keeps the upper bound of clamp
    // from falling below the lower one. Otherwise start 1900, length 800 in an area of 0 to 1920
    // gives 1120.
    if (length >= areaLength)
        return areaStart;
    return std::clamp(start, areaStart, areaStart + areaLength - length);
}

} // namespace

QRect PlaceMainWindow(const TWindowLayout& layout, const QList<QRect>& availableGeometries,
                      const QRect& primaryAvailable) {
    if (!layout.SizeStored)
        return primaryAvailable;
    const QSize size(layout.Width, layout.Height);
    if (layout.MainX == 0 && layout.MainY == 0) {
        QRect r(QPoint(0, 0), size);
        r.moveCenter(primaryAvailable.center());
        return r;
    }
    QRect r(QPoint(layout.MainY, layout.MainX), size);
    // Any overlap counts, so a window partly off a screen keeps its stored place.
    for (const QRect& screen : availableGeometries) {
        if (screen.intersects(r))
            return r;
    }
    r.moveTo(fitInto(r.left(), r.width(), primaryAvailable.left(), primaryAvailable.width()),
             fitInto(r.top(), r.height(), primaryAvailable.top(), primaryAvailable.height()));
    return r;
}

QRect PlaceMainWindowOnScreens(const TWindowLayout& layout) {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    const QScreen* primary = QGuiApplication::primaryScreen();
    return PlaceMainWindow(layout, areas, primary ? primary->availableGeometry() : QRect(0, 0, 1024, 768));
}

QList<int> MainSplitSizes(const TWindowLayout& layout, int windowHeight) {
    constexpr int kMinTradeHeight = 120;
    if (!layout.SizeStored) {
        // A window height of 1000 gives 400 and 600. At 150 the trade part is raised from 90 to
        // 120, so the sum exceeds the window.
        const int price = windowHeight * 2 / 5;
        return {price, 0, std::max(kMinTradeHeight, windowHeight - price)};
    }
    // This branch uses the stored Height, not windowHeight: PriceH 180 and Height 600 give 360 and
    // 240.
    return {layout.PriceH * 2, 0, std::max(kMinTradeHeight, layout.Height - layout.PriceH * 2)};
}

bool SaveWindowLayout(const TPreferencesFile& file, const QRect& windowGeometry, int priceHeight, int mainMenuWidth,
                      bool showLevelPrice) {
    bool ok = file.WriteOptionInteger(QStringLiteral("Position"), QStringLiteral("MainX"), windowGeometry.top());
    // The write stands before "&& ok" so that it still runs after an earlier failure; the other
    // order would skip the remaining keys.
    ok = file.WriteOptionInteger(QStringLiteral("Position"), QStringLiteral("MainY"), windowGeometry.left()) && ok;
    ok = file.WriteOptionInteger(QStringLiteral("FormSize"), QStringLiteral("Height"), windowGeometry.height()) && ok;
    ok = file.WriteOptionInteger(QStringLiteral("FormSize"), QStringLiteral("Width"), windowGeometry.width()) && ok;
    // MainSplitSizes doubles this value when it is read back, so the caller must pass half the
    // height of the price pages.
    ok = file.WriteOptionInteger(QStringLiteral("FormSize"), QStringLiteral("PriceH"), priceHeight) && ok;
    ok = file.WriteOptionInteger(QStringLiteral("Param"), QStringLiteral("MainMenuW"), mainMenuWidth) && ok;
    ok = file.WriteOptionBool(QStringLiteral("Param"), QStringLiteral("ShowLevelPrice"), showLevelPrice) && ok;
    return ok;
}

bool SaveEntrustViewKeys(const TPreferencesFile& file, bool entrustShowHold, int holdPanelHeight) {
    bool ok = file.WriteOptionBool(QStringLiteral("Param"), QStringLiteral("EntrustShowHold"), entrustShowHold);
    return file.WriteOptionInteger(QStringLiteral("Param"), QStringLiteral("HoldFHeight"), holdPanelHeight) && ok;
}
