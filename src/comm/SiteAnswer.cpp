/*
 * Parses in stages: the text is unscrambled, split into rows, then tested for being blank, for a
 * refusal and last for its servers. The first test that applies sets the verdict and ends the
 * parse, so the server fields keep their defaults for a blank or refused answer. Missing fields
 * read as empty texts instead of stopping the parse, and usable() then decides between Servers and
 * NoServer. The rows are kept, so the row accessors work without parsing again.
 */
#include "SiteAnswer.h"

#include "foundation/uNetUnpack.h"
#include "foundation/uSDK.h"

#include <charconv>

namespace {

QStringList splitTrimmed(QByteArrayView record, char separator) {
    TNetUnpack unpack;
    unpack.SetSeparator(separator);
    unpack.Unpack(record);
    QStringList fields;
    for (int i = 0; i < unpack.GetFieldCount(); ++i)
        fields.append(unpack.GetField(i)->GetText());
    return fields;
}

QString fieldAt(const QStringList& fields, int index) {
    return index < fields.size() ? fields[index] : QString();
}

// Plain decimal digits only; anything else, or a value beyond int, is 0.
int portNumber(const QString& text) {
    if (text.isEmpty())
        return 0;
    const QByteArray digits = text.toLatin1();
    // std::from_chars alone would accept a leading minus sign and stop quietly at the first other
    // character. So "80a" gives 0, while "0080" gives 80.
    for (char c : digits)
        if (c < '0' || c > '9')
            return 0;
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A number too large for int reports an error and becomes 0. One such as "99999" passes here
    // and is turned down by usable().
    return (error == std::errc() && end == digits.data() + digits.size()) ? value : 0;
}

// Keeps an absent row apart from a row that is present but empty.
std::optional<QString> optionalRow(const QStringList& rows, int index) {
    if (index < 0 || index >= rows.size())
        return std::nullopt;
    return rows[index];
}

} // namespace

std::optional<QString> SiteAnswer::row(SiteAnswerRow which) const {
    return optionalRow(rows, static_cast<int>(which));
}

bool SiteAnswer::isOn(SiteAnswerRow which) const {
    const std::optional<QString> value = row(which);
    // An absent row counts as off, and so does any other text, such as "01".
    return value && *value == QLatin1String("1");
}

std::optional<QString> SiteAnswer::updateMode() const {
    const std::optional<QString> info = row(SiteAnswerRow::VersionInfo);
    if (!info)
        return std::nullopt;
    return TToolKit::GetDelimitedField(*info, 0, u';').trimmed();
}

SiteAnswer parsePlainSiteAnswer(QByteArrayView plainText) {
    SiteAnswer answer;
    bool blank = true;
    // Bytes up to 0x20, NUL included, count as blank. The cast matters for GBK bytes from 0x80 up,
    // which are negative where char is signed and would pass as blank.
    for (char c : plainText)
        blank = blank && static_cast<unsigned char>(c) <= 0x20;
    answer.rows = splitTrimmed(plainText, '#');
    if (blank) {
        answer.verdict = SiteAnswerVerdict::Empty;
        return answer;
    }

    if (answer.rows[0] == QLatin1String("FALSE")) {
        answer.verdict = SiteAnswerVerdict::Refused;
        // An absent row 2 equals neither text, so the kind stays Other.
        const std::optional<QString> offer = optionalRow(answer.rows, 2);
        if (offer == QStringLiteral("0"))
            answer.refusal.kind = SiteRefusal::Kind::Outright;
        else if (offer == QStringLiteral("1"))
            answer.refusal.kind = SiteRefusal::Kind::UpdateOffered;
        answer.refusal.lowestVersion = optionalRow(answer.rows, 1);
        answer.refusal.updateType = optionalRow(answer.rows, 3);
        answer.refusal.updateAddress = optionalRow(answer.rows, 4);
        return answer;
    }

    // Row 0 is split from its own bytes so that its fields are trimmed like every row.
    qsizetype rowEnd = 0;
    while (rowEnd < plainText.size() && plainText[rowEnd] != '#' && plainText[rowEnd] != '\0')
        ++rowEnd;
    const QStringList fields = splitTrimmed(plainText.first(rowEnd), ';');
    // Both servers use the same layout, the push server's shifted by 10: name, address and port,
    // one field that is skipped, then four security fields.
    answer.trade = {fieldAt(fields, 0), fieldAt(fields, 1), portNumber(fieldAt(fields, 2))};
    answer.tradeSecurity = {fieldAt(fields, 4), fieldAt(fields, 5), fieldAt(fields, 6), fieldAt(fields, 7)};
    answer.push = {fieldAt(fields, 10), fieldAt(fields, 11), portNumber(fieldAt(fields, 12))};
    answer.pushSecurity = {fieldAt(fields, 14), fieldAt(fields, 15), fieldAt(fields, 16),
                           fieldAt(fields, 17)};
    // One unusable server is enough for NoServer, for example a good trade server beside a push
    // port of "70000".
    answer.verdict = (answer.trade.usable() && answer.push.usable()) ? SiteAnswerVerdict::Servers
                                                                     : SiteAnswerVerdict::NoServer;
    return answer;
}

SiteAnswer parseSiteAnswer(QByteArrayView scrambledText) {
    // Trimmed first, so that a trailing line break is not taken for scrambled text.
    const std::optional<QByteArray> plain = TToolKit::UnscrambleBytes(scrambledText.trimmed());
    if (!plain) {
        SiteAnswer answer;
        answer.verdict = SiteAnswerVerdict::Unreadable;
        return answer;
    }
    return parsePlainSiteAnswer(*plain);
}
