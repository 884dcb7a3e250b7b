#pragma once
// Splits one text record (a row of the site's answer) into fields at a separator
// character. Every field is copied out of the record, so nothing is read past its end.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

class TField {
public:
    explicit TField(QByteArray bytes) : bytes_(std::move(bytes)) {}

    // The field's GBK text with leading and trailing blanks and control bytes removed.
    QString GetText() const;

private:
    QByteArray bytes_;
};

class TNetUnpack {
public:
    void SetSeparator(char separator) { separator_ = separator; }

    // Splits record: every separator and every NUL byte ends a field, and a last field
    // without a separator after it still counts ("a#b" and "a#b#" both give a and b; an
    // empty record gives one empty field). Replaces the fields of the previous call.
    void Unpack(QByteArrayView record);

    // The same over a buffer of length bytes; length grows by one when the record does not
    // end with the separator, as if one had been appended.
    void Unpack(const char* buffer, int& length);

    int GetFieldCount() const { return static_cast<int>(fields_.size()); }

    // The field at index (from 0); nullptr outside 0 .. count - 1. Valid until the next
    // Unpack or the splitter's end.
    const TField* GetField(int index) const;

private:
    char separator_ = ',';
    std::vector<TField> fields_;
};
