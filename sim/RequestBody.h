#pragma once
// Reads a request body of either packet version into field names and rows of texts, as the
// simulated servers journal and handle them.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace sim {

struct RequestBody {
    int version = 0; // 1, 2; 0 for an empty body
    QString error;   // not empty when the body could not be read
    QStringList fieldNames;
    QList<QMap<QString, QString>> rows;
};

// Raw values become lower-case hexadecimal text. A body of more than 10000 rows is refused
// with an error, as is one the codec cannot read.
RequestBody readRequestBody(const QByteArray& body);

} // namespace sim
