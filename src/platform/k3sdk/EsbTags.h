#pragma once
// A few tags of a received message read in place, for a receiver that reads the same handful
// of tags from every message it is given (the client's push path): no message object is
// filled, no value copied. The whole message is checked as ParseBuffer checks it, and a
// message ParseBuffer refuses is refused here too.

#include "K3SDK.h"

#include <string_view>

namespace k3sdk {

// One tag's value as IESBMessageItem gives it, viewing the received bytes (valid while they are).
class K3SDK_API EsbTagView {
public:
    bool IsPresent() const { return kind_ != Kind::Absent; }
    int GetInt() const;                // as IESBMessageItem::GetInt
    std::string_view GetRaw() const;   // as IESBMessageItem::GetRaw: an integer as decimal text
    std::string_view GetString() const; // as the text IESBMessageItem::GetString points to (up to a NUL)

private:
    friend bool ReadEsbTags(const void*, int, const int*, EsbTagView*, int);
    enum class Kind : unsigned char { Absent, Int, Bytes };
    Kind kind_ = Kind::Absent;
    int int_ = 0;
    const char* bytes_ = nullptr;
    int length_ = 0;
    mutable char digits_[12]; // an integer's decimal text, made on demand (left unset until then)
};

// out[i] takes the value of tags[i] (absent when the message has none). False, and every
// out absent, when the bytes are no message.
K3SDK_API bool ReadEsbTags(const void* bytes, int length, const int* tags, EsbTagView* out, int count);

} // namespace k3sdk
