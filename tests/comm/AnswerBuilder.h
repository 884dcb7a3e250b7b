/*
 * Collects named values row by row and packs them into an answer body on demand. The field list,
 * with one type letter for each name, is kept apart from the rows, so rows may omit fields or set
 * them in another order. body() reads this state without changing it and may be called repeatedly;
 * open() puts a reader on such a body. Status and route marker are not packed: they are kept
 * beside the body for whoever delivers the answer.
 */
#pragma once
// Answers for the handler tests, packed by the codec:
//   answer(1004).with("entrust_no", 17)
//   answer(1510).with("contract_code", "SR501").row().with("contract_code", "SR505")
//   answer(1504).fails("710001", "no such order")
// Fields are declared in the order they first appear; a row without a field sends it empty.
// Integers go as 'I', doubles as 'F', texts as 'S', raw bytes as 'R' (version 2 only).

#include "foundation/BizPacket.h"
#include "foundation/BizPacket2Impl.h"
#include "foundation/BizPacketImpl.h"
#include "platform/Gbk.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class AnswerBuilder {
public:
    explicit AnswerBuilder(int funcNo) : funcNo_(funcNo) {}

    // Sets a field in the current row and creates the first row when there is none. Setting the
    // same name twice in a row keeps the later value.
    AnswerBuilder& with(const char* name, const BizValue& value) {
        if (rows_.empty())
            rows_.emplace_back();
        declare(name, value);
        rows_.back()[name] = value;
        return *this;
    }
    AnswerBuilder& with(const char* name, const char* utf8) { return with(name, BizValue(utf8)); }
    AnswerBuilder& with(const char* name, const QString& text) { return with(name, BizValue(text)); }
    // Bytes need this way in, because only a value of kind Bytes is declared as 'R'.
    AnswerBuilder& raw(const char* name, const QByteArray& bytes) {
        return with(name, BizValue::bytes(bytes));
    }
    // Starts the next row.
    AnswerBuilder& row() {
        rows_.emplace_back();
        return *this;
    }
    // A failed answer: status 1, error_no and error_info.
    AnswerBuilder& fails(const char* errorNo, const char* errorInfo) {
        // The two error fields go into the current row like other fields, so the answer holds at
        // least one row.
        status_ = 1;
        return with("error_no", errorNo).with("error_info", errorInfo);
    }
    AnswerBuilder& status(int s) {
        status_ = s;
        return *this;
    }
    AnswerBuilder& marker(int m) {
        marker_ = m;
        return *this;
    }
    // Declares fields without any row: an answer that holds no rows.
    AnswerBuilder& empty(std::initializer_list<const char*> names) {
        for (const char* n : names)
            declare(n, BizValue(""));
        return *this;
    }
    AnswerBuilder& empty(const QStringList& names) {
        for (const QString& n : names)
            declare(n.toLatin1().constData(), BizValue(""));
        return *this;
    }
    AnswerBuilder& version2() {
        version_ = 2;
        return *this;
    }

    int funcNo() const { return funcNo_; }
    int answerStatus() const { return status_; }
    int routeMarker() const { return marker_; }

    QByteArray body() const {
        if (rows_.empty())
            return emptyBody();
        const std::unique_ptr<TBizPacker> packer = CreatePacker(version_);
        packer->BeginPack();
        // All fields are declared before the first value is set, in the order of fields_, which
        // gives the column order for every row.
        for (const auto& [name, type] : fields_) {
            if (type == 'I')
                packer->AddIntField(QString::fromLatin1(name));
            else if (type == 'F')
                packer->AddFloatField(QString::fromLatin1(name), 4);
            else if (type == 'R')
                packer->AddRawField(QString::fromLatin1(name), width(name));
            else
                packer->AddStrField(QString::fromLatin1(name), width(name));
        }
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            // Only rows after the first need a new record: two rows lead to one AddRecord.
            if (r > 0)
                packer->AddRecord();
            for (const auto& [name, type] : fields_) {
                const auto it = rows_[r].find(name);
                packer->GetField(QString::fromLatin1(name))
                    ->SetValue(it != rows_[r].end() ? it->second : BizValue(type == 'R' ? "" : ""));
            }
        }
        packer->EndPack();
        // Copies the bytes, since the packer that holds the buffer is destroyed on return.
        return QByteArray(packer->GetBuffer(), packer->GetLength());
    }

    // A reader opened on the body, standing on its first row.
    std::unique_ptr<TBizUnpacker> open() const {
        const QByteArray bytes = body();
        std::unique_ptr<TBizUnpacker> reader = CreateUnpackerFor(bytes);
        reader->Open(bytes);
        return reader;
    }

private:
    // Derives the type letter from the value's kind; kinds other than Int, Double and Bytes become
    // text. The first declaration of a name stands: a field that began with 17 stays 'I' even if a
    // later row gives it 2.5.
    void declare(const char* name, const BizValue& value) {
        char type = 'S';
        switch (value.kind()) {
        case BizValue::Kind::Int:
            type = 'I';
            break;
        case BizValue::Kind::Double:
            type = 'F';
            break;
        case BizValue::Kind::Bytes:
            type = 'R';
            break;
        default:
            break;
        }
        for (const auto& f : fields_)
            if (f.first == name)
                return;
        fields_.emplace_back(name, type);
    }
    // The widest value of the field over the rows that have it, but at least 1, so a field that is
    // empty throughout still gets a width. "SR5" and "SR501" give 5.
    int width(const std::string& name) const {
        int w = 1;
        for (const auto& row : rows_) {
            const auto it = row.find(name);
            if (it == row.end())
                continue;
            const qsizetype n = it->second.kind() == BizValue::Kind::Bytes ? it->second.toBytes().size()
                                                                           : it->second.toText().size();
            w = std::max<int>(w, int(n));
        }
        return w;
    }
    // Version 1 by hand: field count, record count 0, the names.
    QByteArray emptyBody() const {
        // A single field contract_code gives "0001", "00000000" and "contract_code", each followed
        // by the byte 01.
        QByteArray b = QByteArray::number(qlonglong(fields_.size())).rightJustified(4, '0') + '\x01' +
                       QByteArray("00000000") + '\x01';
        for (const auto& f : fields_)
            b += QByteArray::fromStdString(f.first) + '\x01';
        return b;
    }

    int funcNo_;
    int status_ = 0;
    int marker_ = 0;
    int version_ = 1;
    std::vector<std::pair<std::string, char>> fields_;
    std::vector<std::map<std::string, BizValue>> rows_;
};

// The setters return a reference to this temporary, so a chain must be used within its statement
// or copied into a variable, not bound to a reference.
inline AnswerBuilder answer(int funcNo) {
    return AnswerBuilder(funcNo);
}
