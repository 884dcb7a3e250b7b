#include "uNetUnpack.h"

#include "platform/Gbk.h"

QString TField::GetText() const {
    // Bytes up to 0x20 are blanks and control characters; none of them is part of a
    // double-byte GBK character, so trimming bytes cannot split one.
    qsizetype begin = 0;
    qsizetype end = bytes_.size();
    while (begin < end && static_cast<unsigned char>(bytes_[begin]) <= 0x20)
        ++begin;
    while (end > begin && static_cast<unsigned char>(bytes_[end - 1]) <= 0x20)
        --end;
    return gbk::decode(QByteArrayView(bytes_).sliced(begin, end - begin));
}

void TNetUnpack::Unpack(QByteArrayView record) {
    fields_.clear();
    qsizetype start = 0;
    for (qsizetype i = 0; i < record.size(); ++i) {
        if (record[i] == separator_ || record[i] == '\0') {
            fields_.emplace_back(record.sliced(start, i - start).toByteArray());
            start = i + 1;
        }
    }
    // The last field ends at an implied separator when the record does not end with one.
    if (record.isEmpty() || record.back() != separator_)
        fields_.emplace_back(record.sliced(start).toByteArray());
}

void TNetUnpack::Unpack(const char* buffer, int& length) {
    const QByteArrayView record =
        (buffer != nullptr && length > 0) ? QByteArrayView(buffer, length) : QByteArrayView();
    Unpack(record);
    if (record.isEmpty() || record.back() != separator_)
        length = static_cast<int>(record.size()) + 1;
}

const TField* TNetUnpack::GetField(int index) const {
    if (index < 0 || index >= GetFieldCount())
        return nullptr;
    return &fields_[static_cast<std::size_t>(index)];
}
