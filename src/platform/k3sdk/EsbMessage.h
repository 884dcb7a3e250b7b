#pragma once
// The bus message: numbered tags with typed values, serialized as README.md describes.

#include "K3SDK.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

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

private:
    Type type_ = Type::Absent;
    int int_ = 0;
    std::string bytes_;        // text or raw value
    mutable std::string text_; // decimal text of an integer, made on demand
};

class EsbMessage final : public IESBMessage {
public:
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
    bool parse(const char* data, std::size_t size);

private:
    MessageKind kind_ = MessageKind::None;
    std::uint32_t correlation_ = 0;
    std::map<int, EsbItem> items_;
    std::string buffer_;
};

// The header fields of serialized bytes without parsing the items; false when too short
// or not a message.
bool peekHeader(const char* data, std::size_t size, MessageKind& kind, std::uint32_t& correlation);

} // namespace k3sdk
