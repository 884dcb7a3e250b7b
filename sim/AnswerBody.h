#pragma once
// One answer (or push body) of the simulated servers: named columns and rows of values,
// packed with the real codec in version 1 (trade channel) or version 2 (push channel, raw
// records). Columns are declared by the first value set for them: integers become 'I',
// doubles 'F', raw bytes 'R' and everything else 'S'. An answer without rows packs to a
// dataset without fields, so a reader walks no row at all.

#include "foundation/BizValue.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <vector>

namespace sim {

class AnswerBody {
public:
    // Starts a new row; values set afterwards go into it.
    void newRow();
    // Sets a value on the current row (a first row is started when there is none).
    void set(const QString& name, const BizValue& value);
    int rowCount() const { return int(rows_.size()); }

    // A refusal: the answer's rows are dropped, the body carries error_no and error_info.
    void fail(int errorNo, const QString& errorInfo);
    bool failed() const { return errorNo_ != 0; }
    int errorNo() const { return errorNo_; }
    QString errorInfo() const { return errorInfo_; }
    // Tag 7 of the answer: 0 on success; a refusal carries its error number, except the
    // numbers that the bus reserves (-1 bus error, 0 success, 1 not forwarded), which become 2.
    int status() const;

    // Throws BizPackRefused when a value cannot be carried (e.g. raw bytes in version 1).
    QByteArray pack(int version) const;

private:
    struct Column {
        QString name;
        char type = 'S';
        int width = 0;
    };
    std::vector<Column> columns_;
    QHash<QString, int> index_;
    std::vector<std::vector<BizValue>> rows_;
    int errorNo_ = 0;
    QString errorInfo_;
};

} // namespace sim
