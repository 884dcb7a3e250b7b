#pragma once
// Stateless helpers for text, numbers, dates, file versions, the adapter address and the
// program's reversible text scrambler. The client and the updater share them. Widget
// helpers live in foundation/ui.

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <cstddef>
#include <optional>

class TToolKit {
public:
    TToolKit() = delete;

    // 1 weak, 2 medium, 3 strong.
    static int PasswordStrength(const QString& password);

    // Days of the date's month, leap years counted; 0 for an invalid date.
    static int DaysInMonth(const QDate& date);

    // Text cut to its first length characters, then fill (" " when empty) put in front
    // until it is at least length characters long.
    static QString PadLeft(const QString& text, const QString& fill, int length);

    // Two decimals, rounded half away from zero, thousands separated ("1,234,567.89");
    // "-" only when the amount is below -0.00001.
    static QString FormatMoney(double amount);

    // The amount in Chinese capital numerals ("壹佰元整"); amounts beyond 1e11 in
    // FormatMoney's form, with their sign.
    static QString AmountToChineseCapital(double amount);

    // Field n (from 0) of text split at separator; empty when there are fewer fields.
    static QString GetDelimitedField(const QString& text, int n, QChar separator);

    // The adapter address as six upper-case hexadecimal pairs joined by separator; empty
    // when the machine has none.
    static QString GetMacAddress(const QString& separator);

    // Occurrences of pattern in text, overlapping ones counted; 0 for an empty pattern.
    static int CountSubStr(const QString& pattern, const QString& text);

    // The file version note of a program or library; "1.0.0.0" when it has none.
    static QString GetFileVersion(const QString& fileName);

    static void ZeroFill(void* buffer, std::size_t size);

    // yyyymmdd as "yyyy-mm-dd".
    static QString FormatIntDate(int date);

    // Every occurrence replaced left to right, replaced parts not scanned again; text
    // unchanged for an empty pattern.
    static QString ReplaceAll(const QString& text, const QString& pattern, const QString& replacement);

    // Letters A-Z only, two per GBK byte of text.
    static QString ScrambleText(const QString& text);

    // The inverse of ScrambleText. Text with a character outside A-Z or a pair above 255
    // was not made by ScrambleText: the result is empty and *ok false. A trailing single
    // letter is ignored.
    static QString UnscrambleText(const QString& scrambled, bool* ok = nullptr);

    // The byte forms of the scrambler (any bytes, NUL included).
    static QByteArray ScrambleBytes(QByteArrayView bytes);
    static std::optional<QByteArray> UnscrambleBytes(QByteArrayView scrambled);

    // Digits grouped from the right in threes with ","; a leading "-" stays in front.
    static QString InsertThousandsSeparators(const QString& digits);

    // Every "," removed.
    static QString RemoveThousandsSeparators(const QString& text);

    // The operating system's name for people to read.
    static QString GetWindowsVersionName();
};
