/*
 * Holds one bus message as a sorted tag table over a store of reusable items, and converts it to
 * and from its serialized bytes. Incoming bytes pass peekHeader first and then walkItems, the one
 * item reader behind both parse and ReadEsbTags, so the two accept and refuse the same bytes.
 * parse fills items, while ReadEsbTags only points views at the caller's bytes. For output,
 * serializedSize gives the room needed and serializeTo fills it, both skipping absent items. After
 * a recycle, item pointers given out earlier refer to storage that later newItem calls hand out
 * again.
 */
#include "EsbMessage.h"
#include "EsbTags.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

namespace k3sdk {

namespace {

constexpr std::uint8_t Magic = 0x4B;
constexpr std::uint8_t FormatVersion = 1;

// Low byte first whatever the host's order, the mirror of put32 in serializeTo. Reading through
// unsigned char keeps a byte such as 0xFF from being sign-extended into the higher bits.
std::uint32_t getU32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(u[0]) | std::uint32_t(u[1]) << 8 | std::uint32_t(u[2]) << 16 |
           std::uint32_t(u[3]) << 24;
}

// An integer written as text: the whole text must be the number, else 0.
int intOfText(const char* b, std::size_t size) {
    int value = 0;
    const char* e = b + size;
    auto r = std::from_chars(b, e, value);
    // "42" gives 42; "", "42 ", "+42" and a number too large for int all give 0.
    return (r.ec == std::errc() && r.ptr == e) ? value : 0;
}

// Walks the items of a message whose header was checked, as serialized (README.md): calls
// onItem(tag, type, intValue, bytes, length) for each in wire order. False at the first
// fault (a short item, an unknown type, tags not strictly ascending, bytes left over);
// the items given before it are then to be dropped.
template <class OnItem> bool walkItems(const char* data, std::size_t size, OnItem onItem) {
    // The count is taken from the bytes and reserves nothing: one that is too large simply ends at
    // the first missing item.
    const std::uint32_t count = getU32(data + 8);
    std::size_t pos = MessageHeaderSize;
    bool first = true;
    int lastTag = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Five bytes are the tag (4) and the type (1). pos never passes size, because each advance
        // is checked first, so this unsigned subtraction cannot wrap.
        if (size - pos < 5)
            return false;
        const int tag = int(getU32(data + pos));
        const auto type = EsbItem::Type(std::uint8_t(data[pos + 4]));
        pos += 5;
        // Without the first flag, the initial lastTag of 0 would refuse a message whose lowest tag
        // is 0 or negative.
        if (!first && tag <= lastTag)
            return false; // tags are strictly ascending: one reading per message
        first = false;
        lastTag = tag;
        if (type == EsbItem::Type::Int) {
            if (size - pos < 4)
                return false;
            onItem(tag, type, int(getU32(data + pos)), nullptr, 0);
            pos += 4;
        } else if (type == EsbItem::Type::Text || type == EsbItem::Type::Bytes) {
            if (size - pos < 4)
                return false;
            const std::uint32_t len = getU32(data + pos);
            pos += 4;
            // The length is compared with what remains rather than added to pos, so a huge length
            // cannot overflow the sum.
            if (size - pos < len)
                return false;
            onItem(tag, type, 0, data + pos, std::size_t(len));
            pos += len;
        } else {
            // Type 0 (Absent) ends here too: serializeTo never writes an absent item.
            return false;
        }
    }
    return pos == size;
}

} // namespace

const char* EsbItem::GetString() const {
    if (type_ == Type::Int) {
        // The longest int, -2147483648, takes 11 characters, so the conversion cannot run out of
        // room.
        char buf[16];
        auto r = std::to_chars(buf, buf + sizeof buf, int_);
        text_.assign(buf, r.ptr);
        return text_.c_str();
    }
    return bytes_.c_str();
}

int EsbItem::GetInt() const {
    if (type_ == Type::Int)
        return int_;
    if (type_ == Type::Absent)
        return 0;
    return intOfText(bytes_.data(), bytes_.size());
}

const char* EsbItem::GetRaw(int* length) const {
    // Must come before the length is read: for an integer this call is what fills text_. Other
    // values report the size of bytes_, so embedded NULs are counted.
    const char* text = GetString();
    if (length)
        *length = type_ == Type::Int ? int(text_.size()) : int(bytes_.size());
    return text;
}

void EsbItem::SetString(const char* text) {
    setBytes(Type::Text, text ? std::string(text) : std::string());
}

void EsbItem::SetInt(int value) {
    type_ = Type::Int;
    int_ = value;
    bytes_.clear();
}

void EsbItem::SetRaw(const void* bytes, int length) {
    setBytes(Type::Bytes, (bytes && length > 0)
                              ? std::string(static_cast<const char*>(bytes), std::size_t(length))
                              : std::string());
}

void EsbItem::setBytes(Type type, std::string bytes) {
    type_ = type;
    int_ = 0;
    bytes_ = std::move(bytes);
}

void EsbItem::assignBytes(Type type, const char* bytes, std::size_t length) {
    type_ = type;
    int_ = 0;
    bytes_.assign(bytes, length);
}

void EsbItem::reset() {
    type_ = Type::Absent;
    int_ = 0;
    bytes_.clear();
    text_.clear();
}

// Looks a tag up without adding it, unlike GetItem. The result points into the table and is good
// only until the table next changes.
const EsbMessage::Slot* EsbMessage::find(int tag) const {
    const auto at = std::lower_bound(slots_.begin(), slots_.end(), tag,
                                     [](const Slot& slot, int t) { return slot.tag < t; });
    return at != slots_.end() && at->tag == tag ? &*at : nullptr;
}

EsbItem* EsbMessage::newItem() {
    // Growing a deque at its end leaves the existing items where they are, so the pointers in the
    // table stay good. A spare item still holds its former value, hence the reset.
    if (used_ == store_.size())
        store_.emplace_back();
    EsbItem* item = &store_[used_++];
    item->reset();
    return item;
}

IESBMessageItem* EsbMessage::GetItem(int tag) {
    const auto at = std::lower_bound(slots_.begin(), slots_.end(), tag,
                                     [](const Slot& slot, int t) { return slot.tag < t; });
    if (at != slots_.end() && at->tag == tag)
        return at->item;
    // An absent tag asked for is kept as an absent item, from the store's spare items first:
    // asked for in every message read, it must not take a new item each time.
    EsbItem* item = newItem();
    // Inserting at the lower bound keeps the table sorted, which the binary searches and the
    // ascending wire order both rely on. newItem leaves the table alone, so the position is still
    // valid.
    slots_.insert(at, Slot{tag, item});
    return item;
}

int EsbMessage::intOf(int tag) const {
    const Slot* slot = find(tag);
    return slot ? slot->item->GetInt() : 0;
}

bool EsbMessage::ParseBuffer(const void* bytes, int length) {
    if (!bytes || length < 0) {
        // Refused by peekHeader, but only after the old content has been cleared, so a bad
        // argument also leaves the message empty.
        parse(nullptr, 0);
        return false;
    }
    return parse(static_cast<const char*>(bytes), std::size_t(length));
}

void EsbMessage::recycleItems() {
    // Only the table and the used count are cleared; the items keep their old values until newItem
    // gives them out again.
    slots_.clear();
    used_ = 0;
}

bool EsbMessage::parse(const char* data, std::size_t size) {
    recycleItems();
    kind_ = MessageKind::None;
    correlation_ = 0;
    MessageKind kind;
    std::uint32_t correlation;
    if (!peekHeader(data, size, kind, correlation))
        return false;
    // Read straight into the table; a reading that fails leaves none, as if nothing was read.
    if (!parseItems(data, size)) {
        recycleItems();
        return false;
    }
    // Set only once all items are read, so a message that fails halfway keeps kind None and
    // correlation 0.
    kind_ = kind;
    correlation_ = correlation;
    return true;
}

bool EsbMessage::parseItems(const char* data, std::size_t size) {
    return walkItems(data, size, [this](int tag, EsbItem::Type type, int value, const char* bytes, std::size_t length) {
        // The tags ascend, so the new item goes at the end of the table.
        EsbItem& item = *newItem();
        slots_.push_back(Slot{tag, &item});
        if (type == EsbItem::Type::Int)
            item.SetInt(value);
        else
            item.assignBytes(type, bytes, length);
    });
}

std::string EsbMessage::serialize() const {
    std::string out;
    serializeInto(out);
    return out;
}

void EsbMessage::serializeInto(std::string& out) const {
    out.resize(serializedSize());
    serializeTo(out.data());
}

std::size_t EsbMessage::serializedSize() const {
    std::size_t size = MessageHeaderSize;
    for (const Slot& slot : slots_) {
        const EsbItem& item = *slot.item;
        // Tag 4, type 1, then 4 for the integer or the length. An integer and the text "abc" make
        // 12 + 9 + 12 = 33 bytes.
        if (item.IsPresent())
            size += 5 + 4 + (item.type() == EsbItem::Type::Int ? 0 : item.bytes().size());
    }
    return size;
}

// The caller provides serializedSize() bytes, measured with the message unchanged since; nothing
// here checks the room.
void EsbMessage::serializeTo(char* p) const {
    // Written in place: pushes are serialized at the market's pace.
    std::uint32_t count = 0;
    for (const Slot& slot : slots_)
        count += slot.item->IsPresent() ? 1 : 0;
    // Low byte first: 620000 (0x975E0) goes out as E0 75 09 00.
    auto put32 = [&p](std::uint32_t v) {
        p[0] = char(v & 0xFF);
        p[1] = char((v >> 8) & 0xFF);
        p[2] = char((v >> 16) & 0xFF);
        p[3] = char((v >> 24) & 0xFF);
        p += 4;
    };
    *p++ = char(Magic);
    *p++ = char(FormatVersion);
    *p++ = char(kind_);
    *p++ = '\0';
    put32(correlation_);
    put32(count);
    for (const Slot& slot : slots_) {
        const EsbItem& item = *slot.item;
        if (!item.IsPresent())
            continue;
        put32(std::uint32_t(slot.tag));
        *p++ = char(item.type());
        if (item.type() == EsbItem::Type::Int) {
            put32(std::uint32_t(item.intValue()));
        } else {
            put32(std::uint32_t(item.bytes().size()));
            std::memcpy(p, item.bytes().data(), item.bytes().size());
            p += item.bytes().size();
        }
    }
}

const char* EsbMessage::GetBuffer(int* length) {
    serializeInto(buffer_); // keeps the buffer's allocation from one call to the next
    if (length)
        *length = int(buffer_.size());
    return buffer_.data();
}

void EsbMessage::PrepareRequest(int functionNo) {
    recycleItems();
    kind_ = MessageKind::Request;
    correlation_ = 0;
    GetItem(TagFunction)->SetInt(functionNo);
}

void EsbMessage::ChangeToAnswer() {
    constexpr int keptTags[] = {int(TagFunction), int(TagRouteMarker)};
    // Copies, not pointers: after the recycle GetItem resets and reuses the same stored items,
    // which would wipe the values to be kept.
    EsbItem kept[2];
    for (int i = 0; i < 2; ++i)
        if (const Slot* slot = find(keptTags[i]))
            kept[i] = *slot->item;
    recycleItems();
    for (int i = 0; i < 2; ++i)
        if (kept[i].IsPresent())
            *static_cast<EsbItem*>(GetItem(keptTags[i])) = std::move(kept[i]);
    kind_ = MessageKind::Answer;
}

// On false, kind and correlation are left untouched, so callers must not read them. Kind None (0)
// passes; values above Push are refused.
bool peekHeader(const char* data, std::size_t size, MessageKind& kind, std::uint32_t& correlation) {
    if (!data || size < MessageHeaderSize)
        return false;
    if (std::uint8_t(data[0]) != Magic || std::uint8_t(data[1]) != FormatVersion || data[3] != 0)
        return false;
    auto k = std::uint8_t(data[2]);
    if (k > std::uint8_t(MessageKind::Push))
        return false;
    kind = MessageKind(k);
    correlation = getU32(data + CorrelationOffset);
    return true;
}

int EsbTagView::GetInt() const {
    if (kind_ == Kind::Int)
        return int_;
    if (kind_ == Kind::Absent)
        return 0;
    return intOfText(bytes_, std::size_t(length_));
}

std::string_view EsbTagView::GetRaw() const {
    // A view never given a value has null bytes; "" keeps the result's pointer non-null.
    if (kind_ != Kind::Int)
        return {bytes_ ? bytes_ : "", std::size_t(length_)};
    // The result points into this object's own digits_, so it lasts no longer than the EsbTagView
    // itself.
    const auto r = std::to_chars(digits_, digits_ + sizeof digits_, int_);
    return {digits_, std::size_t(r.ptr - digits_)};
}

std::string_view EsbTagView::GetString() const {
    const std::string_view raw = GetRaw();
    // With no NUL, find gives npos and substr keeps the whole value.
    return raw.substr(0, raw.find('\0'));
}

bool ReadEsbTags(const void* bytes, int length, const int* tags, EsbTagView* out, int count) {
    for (int i = 0; i < count; ++i)
        out[i] = EsbTagView();
    const char* data = static_cast<const char*>(bytes);
    MessageKind kind;
    std::uint32_t correlation;
    if (!bytes || length < 0 || !peekHeader(data, std::size_t(length), kind, correlation))
        return false;
    const bool read = walkItems(data, std::size_t(length),
                                [&](int tag, EsbItem::Type type, int value, const char* b, std::size_t n) {
                                    // No early exit: a tag listed twice in tags fills both of its
                                    // outputs.
                                    for (int i = 0; i < count; ++i) {
                                        if (tags[i] != tag)
                                            continue;
                                        EsbTagView& v = out[i];
                                        v.kind_ = type == EsbItem::Type::Int ? EsbTagView::Kind::Int
                                                                              : EsbTagView::Kind::Bytes;
                                        v.int_ = value;
                                        v.bytes_ = b;
                                        v.length_ = int(n);
                                    }
                                });
    // A fault may come after some views were filled, so all are made absent again.
    if (!read)
        for (int i = 0; i < count; ++i)
            out[i] = EsbTagView();
    return read;
}

} // namespace k3sdk
