#pragma once
// A click on the depth frame beside the order panel: the order page comes forward, a
// combination asks for the general-order window, general orders hand the level to the first
// module plug-in, and otherwise the panel takes the contract, side and price of the clicked
// level (with the contract's quote-linked lots and offset). GUI thread only.

#include <QObject>
#include <QString>
#include <functional>

class TCommRouting;
class TEntryPanel;
class TMainFrame;
struct TUserPreferences;

class TDepthFill : public QObject {
public:
    struct Parts {
        TMainFrame& frame;
        TCommRouting& routing; // general ordering on or off
        const TUserPreferences& preferences;
        std::function<TEntryPanel*()> panel;
        // Hands the text to the first loaded module plug-in (code -2004); false without one.
        std::function<bool(const QString& text)> handToModule;
    };
    explicit TDepthFill(Parts parts, QObject* parent = nullptr);

    // The clicked row of the depth frame's grid.
    void LevelPriceClickCell(int row);

    // What a module plug-in receives for a clicked level: contract;side;price;;up;down; with
    // side 1 for the sell levels and the rows below, 2 for the buy levels.
    static QString ModuleText(const QString& contract, int row, const QString& price, const QString& upLimit,
                              const QString& downLimit);
    // The price of a row for the module: the row's cell, or the last price when the cell
    // holds no price above 0.0001; "-" gives "0".
    static QString LevelPrice(const QString& cell, const QString& lastPrice);
    // A limit price of the frame as the shortest decimal text ("0" when not known).
    static QString LimitText(double limit);

private:
    Parts parts_;
};
