#pragma once
// The bus message: numbered tags with typed values, serialized as README.md describes.

#include "K3SDK.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace k3sdk {

enum class MessageKind : std::uint8_t { None = 0, Request = 1, Answer = 2, Push = 3 };

constexpr std::size_t MessageHeaderSize = 12;
constexpr std::size_t CorrelationOffset = 4;

class EsbItem final : public IESBMessageItem {
public:
    enum class Type : std::uint8_t { Absent = 0, Int = 1, Text = 2, Bytes = 3 };

    const char* GetString() const override;
    int GetInt() const override;
    const char* GetRaw(int* length) const override;
    void SetString(const char* text) override;
    void SetInt(int value) override;
    void SetRaw(const void* bytes, int length) override;
    bool IsPresent() const override { return type_ != Type::Absent; }

    Type type() const { return type_; }
    int intValue() const { return int_; }
    const std::string& bytes() const { return bytes_; }
    void setBytes(Type type, std::string bytes);
    // As setBytes, into the storage this item already has.
    void assignBytes(Type type, const char* bytes, std::size_t length);
    void reset(); // absent again, keeping its storage

private:
    Type type_ = Type::Absent;
    int int_ = 0;
    std::string bytes_;        // text or raw value
    mutable std::string text_; // decimal text of an integer, made on demand
};

class EsbMessage final : public IESBMessage {
public:
    EsbMessage() = default;
    // The tag table points into the message's own item store.
    EsbMessage(const EsbMessage&) = delete;
    EsbMessage& operator=(const EsbMessage&) = delete;

    IESBMessageItem* GetItem(int tag) override;
    bool ParseBuffer(const void* bytes, int length) override;
    const char* GetBuffer(int* length) override;
    void PrepareRequest(int functionNo) override;
    void ChangeToAnswer() override;
    bool IsRequest() const override { return kind_ == MessageKind::Request; }
    bool IsAnswer() const override { return kind_ == MessageKind::Answer; }
    bool IsPush() const override { return kind_ == MessageKind::Push; }
    unsigned Correlation() const override { return correlation_; }

    MessageKind kind() const { return kind_; }
    void setKind(MessageKind kind) { kind_ = kind; }
    void setCorrelation(std::uint32_t correlation) { correlation_ = correlation; }
    int intOf(int tag) const;
    std::string serialize() const;
    void serializeInto(std::string& out) const; // replaces out's content
    // The serialized size, and the bytes written to out (exactly that many): a sender may
    // serialize straight into its own buffer.
    std::size_t serializedSize() const;
    void serializeTo(char* out) const;
    bool parse(const char* data, std::size_t size);
    // Items held, present or not (a reused message must not grow).
    std::size_t nodeCount() const { return store_.size(); }

private:
    // A tag and its item, kept in ascending tag order: a message has a handful of tags, so a
    // search of this small table beats a tree, and a reading appends in wire order.
    struct Slot {
        int tag;
        EsbItem* item;
    };
    const Slot* find(int tag) const;
    EsbItem* newItem(); // from the store, absent
    void recycleItems();
    bool parseItems(const char* data, std::size_t size);

    MessageKind kind_ = MessageKind::None;
    std::uint32_t correlation_ = 0;
    std::vector<Slot> slots_;
    // Items live here at fixed addresses (a caller may hold one while asking for another);
    // the first used_ are in the table. A message parsed again (the receiving callback keeps
    // one per thread) reuses them, and their storage, without an allocation.
    std::deque<EsbItem> store_;
    std::size_t used_ = 0;
    std::string buffer_;
};

// The header fields of serialized bytes without parsing the items; false when too short
// or not a message.
bool peekHeader(const char* data, std::size_t size, MessageKind& kind, std::uint32_t& correlation);

} // namespace k3sdk
