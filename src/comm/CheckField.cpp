/*
 * Builds the check field through the toolkit's padding and recovers the text by position, with
 * every padding character checked to be a digit.
 */
#include "CheckField.h"

#include "foundation/uBusinessToolKit.h"

QString MakeCheckField(const QString& tradingDate) {
    return TBusinessToolKit::PadWithRandomDigits(tradingDate);
}

std::optional<QString> DecodeCheckField(const QString& checkField, int length) {
    if (length < 0 || checkField.size() < 2 || !checkField[0].isDigit() || !checkField[1].isDigit())
        return std::nullopt;
    const int group = checkField[1].digitValue();
    if (group < 2)
        return std::nullopt;
    // Each character takes group + 1 places. For length 8 and group 3 the body ends at 2 + 8 * 4 =
    // 34, so fields of 35 to 38 characters pass.
    const qsizetype body = 2 + qsizetype(length) * (group + 1);
    const qsizetype trailer = checkField.size() - body;
    if (trailer < 1 || trailer > 4)
        return std::nullopt;
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i) {
        const qsizetype start = 2 + qsizetype(i) * (group + 1);
        for (int d = 0; d < group; ++d)
            if (!checkField[start + d].isDigit())
                return std::nullopt;
        text += checkField[start + group];
    }
    for (qsizetype i = body; i < checkField.size(); ++i)
        if (!checkField[i].isDigit())
            return std::nullopt;
    return text;
}
