#pragma once
// Trading vocabulary: the display texts of the trading codes in the server's records and back,
// the names of server functions, the style index of a grid, and the padded check field.

#include <QChar>
#include <QString>

class TBusinessToolKit {
public:
    TBusinessToolKit() = delete;

    static QString GetBSName(const QString& code);    // 1 "买入", 2 " 卖出", else "未知"
    static QString GetBSCode(const QString& text);    // "1"/"2" for the names or their translations
    static QString GetKPName(const QString& code);    // 1, 2, 4, 6
    static QString GetKPCode(const QString& text);    // "1"/"2"/"4"
    // A name of the above translated as a dictionary word; the blank that aligns " 卖出" and
    // " 平仓" is not part of the word and stays in front of the translation.
    static QString TranslatedName(const QString& name);
    static QString GetHedgeName(const QString& code); // no number counts as 0
    static QString GetEntrustKindName(int kind);
    // ToName: "F1".."F4" to the exchange's name; otherwise a name (or part of one) to its code.
    static QString ConvertExchangeCode(const QString& value, bool toName);
    // Kind "1"/"2", or "-"/"0" derived from the legs of combinedCode; other kinds leave result.
    static void GetArbitrageKind(QChar kind, const QString& combinedCode, QString& result);
    // Version "2006" selects the current status set, anything else the older one.
    static QString GetEntrustStatusName(QChar status, const QString& version);
    static QString GetFunctionName(int functionNo);
    static int GetGridIndex(const QString& gridName); // 0..14, 255 for an unknown grid
    // The login check field: text hidden between groups of random digits.
    static QString PadWithRandomDigits(const QString& text);
};
