#pragma once
// What an account service answers: the status and the rows, each a map from answer field
// name to its text, ready for the trade server to pack. Requests arrive the same way, as
// the request's field names and texts.

#include "SimErrors.h"
#include "SimPrice.h"

#include <QMap>
#include <QString>
#include <optional>
#include <vector>

namespace sim {

using SimRow = QMap<QString, QString>;

struct SimAnswer {
    SimStatus status;
    std::vector<SimRow> rows;

    static SimAnswer failure(SimError error, const QString& detail = {}) {
        return {SimStatus::failure(error, detail), {}};
    }
    static SimAnswer ok(std::vector<SimRow> rows = {}) { return {SimStatus::success(), std::move(rows)}; }
};

// The trimmed text of a request field (empty when absent).
QString field(const SimRow& request, const char* name);
// An integer field; nullopt when absent, empty or not a whole number.
std::optional<qint64> intField(const SimRow& request, const char* name);
// A yyyymmdd field that names a real day.
std::optional<QString> dateField(const SimRow& request, const char* name);
// Money as the answers show it, two decimals.
QString money(Units value);

// Pages rows that carry "position_str": ascending pages take the rows after the cursor,
// descending ones the rows before it (an empty cursor, or one of nines, starts at the top).
// Rows must be sorted by position_str in the page's direction.
std::vector<SimRow> pageAfter(const std::vector<SimRow>& rows, const QString& cursor, int size);
std::vector<SimRow> pageBefore(const std::vector<SimRow>& rows, const QString& cursor, int size);

} // namespace sim
