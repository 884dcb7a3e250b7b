/*
 * Reads and rewrites the numbered site list of the ini file, and splits, joins and checks the
 * parts of a site line. Read and Save share the Count key, numbering from 1 and a cap of 10000 on
 * the stored count. The address and port checks both rest on decimal.
 */
#include "login/SiteLines.h"

#include "platform/IniFile.h"

#include <charconv>

namespace site_lines {
namespace {
const QString kSection = QStringLiteral("LoginServer");

// Digits only, without sign or blank. Nine digits at most keep the value within an int, so
// from_chars cannot overflow; leading zeros pass, "0080" giving 80.
std::optional<int> decimal(const QString& text, int max) {
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    const QByteArray digits = text.toLatin1();
    int value = 0;
    std::from_chars(digits.constData(), digits.constData() + digits.size(), value);
    if (value > max)
        return std::nullopt;
    return value;
}
} // namespace

QStringList Read(const IniFile& ini) {
    QStringList lines;
    const long long count = ini.readInteger(kSection, QStringLiteral("Count"), 0);
    for (long long i = 1; i <= count && i <= 10000; ++i)
        lines << ini.readString(kSection, QStringLiteral("Server%1").arg(i));
    return lines;
}

void Save(IniFile& ini, const QStringList& lines) {
    // The old count must be read before it is overwritten: going from five lines to three would
    // otherwise leave Server4 and Server5 behind.
    const long long stored = ini.readInteger(kSection, QStringLiteral("Count"), 0);
    for (long long i = 1; i <= stored && i <= 10000; ++i) {
        const QString key = QStringLiteral("Server%1").arg(i);
        if (ini.valueExists(kSection, key))
            ini.deleteKey(kSection, key);
    }
    ini.writeInteger(kSection, QStringLiteral("Count"), lines.size());
    for (int i = 0; i < lines.size(); ++i)
        ini.writeString(kSection, QStringLiteral("Server%1").arg(i + 1), lines[i]);
}

QString Field(const QString& line, int n) {
    return line.section(QLatin1Char(';'), n, n);
}

QString Join(const QString& name, const QString& address, const QString& port) {
    return name + QLatin1Char(';') + address + QLatin1Char(';') + port;
}

bool IsDottedQuad(const QString& text) {
    QStringList parts;
    QString rest = text;
    for (int i = 0; i < 3; ++i) {
        const int dot = rest.indexOf(QLatin1Char('.'));
        if (dot < 0)
            return false;
        parts << rest.left(dot);
        rest = rest.mid(dot + 1);
    }
    // Any further dot stays in the last part, so "1.2.3.4.5" ends in "4.5" and fails the digit
    // check.
    parts << rest;
    for (const QString& part : parts) {
        if (!decimal(part, 255))
            return false;
    }
    return true;
}

std::optional<int> ParsePort(const QString& text) {
    const std::optional<int> value = decimal(text, 65535);
    if (!value || *value < 1)
        return std::nullopt;
    return value;
}

} // namespace site_lines
