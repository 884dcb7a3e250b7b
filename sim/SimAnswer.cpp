/*
 * Reads trimmed request fields into checked values and cuts sorted row lists into pages for the
 * account services.
 */
#include "SimAnswer.h"

#include <QDate>

namespace sim {

QString field(const SimRow& request, const char* name) {
    return request.value(QString::fromLatin1(name)).trimmed();
}

std::optional<qint64> intField(const SimRow& request, const char* name) {
    bool ok = false;
    const qint64 value = field(request, name).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<QString> dateField(const SimRow& request, const char* name) {
    const QString text = field(request, name);
    // The length is checked as well, so an accepted date has eight digits and callers can compare
    // dates as text: "20240131" < "20240201".
    if (text.size() != 8 || !QDate::fromString(text, QStringLiteral("yyyyMMdd")).isValid())
        return std::nullopt;
    return text;
}

QString money(Units value) {
    return formatUnits(value, 2);
}

// Keys are compared as text, so they must share one width: "9" would sort after "10", while
// "00000009" sorts before "00000010".
std::vector<SimRow> pageAfter(const std::vector<SimRow>& rows, const QString& cursor, int size) {
    std::vector<SimRow> out;
    const QString key = QStringLiteral("position_str");
    for (const SimRow& row : rows) {
        // Tested before a row is added, so a size of 0 gives an empty page.
        if (int(out.size()) >= size)
            break;
        if (cursor.isEmpty() || row.value(key) > cursor)
            out.push_back(row);
    }
    return out;
}

std::vector<SimRow> pageBefore(const std::vector<SimRow>& rows, const QString& cursor, int size) {
    std::vector<SimRow> out;
    const QString key = QStringLiteral("position_str");
    const bool top = cursor.isEmpty() || cursor.count(u'9') == cursor.size();
    for (const SimRow& row : rows) {
        if (int(out.size()) >= size)
            break;
        if (top || row.value(key) < cursor)
            out.push_back(row);
    }
    return out;
}

} // namespace sim
