#include "ModuleStartRecord.h"

#include <cstring>

namespace {
// Room for the fixed record and the operator's texts; a larger record grows it once.
constexpr qsizetype kInitialCapacity = 64 * 1024;
} // namespace

TModuleStartRecord::TModuleStartRecord() : buffer_(kInitialCapacity, '\0') {
    std::memset(&login_, 0, sizeof login_);
}

const TDLLInitParam* TModuleStartRecord::Refresh(const TDLLInitSource& source) {
    const QByteArray record = BuildDLLInitParam(source);
    // Growing moves the record; only an operator record with texts far beyond any real
    // one gets here, and a module loaded before then keeps reading the old copy's bytes
    // until it is unloaded: the old buffer is kept alive for it.
    if (record.size() > buffer_.size()) {
        retired_.append(buffer_);
        buffer_ = QByteArray(record.size() * 2, '\0');
    }
    std::memset(buffer_.data(), 0, std::size_t(buffer_.size()));
    std::memcpy(buffer_.data(), record.constData(), std::size_t(record.size()));
    size_ = std::int32_t(record.size());
    return Init();
}
