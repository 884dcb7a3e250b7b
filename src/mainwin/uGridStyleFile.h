#pragma once
// A grid's look in its own INI file, style/<name without "AdvGrid">.ini in the account
// folder: fonts, colours, column order, widths and the row heights derived from the fonts.
// Written from the grid when it is missing and when the main window closes; applied after
// login and after the style editor.

#include <QFont>
#include <QString>
#include <array>

class QWidget;
class TGridModel;

class TGridStyleFile {
public:
    TGridStyleFile() = delete;

    // What the main window gives the loader.
    struct Settings {
        std::array<bool, 4> CommFiled{};
        bool UseQuotationNet = true;
        bool English = false;
        QWidget* TopLine = nullptr; // the price page's line under the header
    };

    static QString StyleName(const QString& componentName);
    static QString StylePath(const QString& accountDir, const QString& componentName);

    static bool WriteGridStyle(const TGridModel& grid, const QString& accountDir);
    static void LoadGridStyle(TGridModel& grid, const QString& accountDir, const Settings& settings);
    static void AddDefaultStyleSections(const TGridModel& grid, const QString& accountDir);

    // 0 plain, 1 bold, 2 italic, 3 both; underline and strike-out are not kept.
    static int FontStyleToInt(const QFont& font);
    static void IntToFontStyle(int style, QFont& font);

    static int RowHeightForFont(int pointSize);
    static int HeaderHeightForFont(int pointSize);
    static int TopLineForFont(int pointSize);
};
