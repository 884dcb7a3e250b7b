// Any bytes as a received bus message, read in place by ReadEsbTags and parsed whole by
// EsbMessage::parse: both take or refuse the same bytes, and every tag asked for reads the
// same either way (presence, number, raw bytes, text). The tags asked for are those the
// client routes by, a repeated one, absent ones, and four taken from the input's last bytes,
// so that the fuzzer can ask for the tags it writes.
#include "EsbMessage.h"
#include "EsbTags.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

using namespace k3sdk;

namespace {

constexpr int kFixed[] = {TagOrigin,     TagFunction, TagStatus,       TagBody,  TagLoginName, TagRouteMarker,
                          TagErrorText,  TagPushType, TagSubscription, TagBody,  0,            -1,
                          INT_MIN,       INT_MAX};
constexpr int kFixedCount = int(std::size(kFixed));
constexpr int kTaken = 4;

int tagAt(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return int(v);
}

void expectSame(const EsbTagView& view, const EsbItem& item, const char* begin, const char* end) {
    if (view.IsPresent() != item.IsPresent() || view.GetInt() != item.GetInt())
        std::abort();
    int length = -1;
    const char* raw = item.GetRaw(&length);
    const std::string_view viewRaw = view.GetRaw();
    if (viewRaw != std::string_view(raw, std::size_t(length)))
        std::abort();
    if (view.GetString() != std::string_view(item.GetString()))
        std::abort();
    // Text and bytes are viewed where they lie in the message, never past it; only an
    // integer's text is the view's own.
    if (item.type() != EsbItem::Type::Int && !viewRaw.empty() &&
        (viewRaw.data() < begin || viewRaw.data() + viewRaw.size() > end))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int tags[kFixedCount + kTaken];
    std::memcpy(tags, kFixed, sizeof kFixed);
    int count = kFixedCount;
    for (int i = 0; i < kTaken && size >= 4 * std::size_t(i + 1); ++i)
        tags[count++] = tagAt(data + size - 4 * std::size_t(i + 1));

    EsbTagView views[kFixedCount + kTaken];
    const bool read = ReadEsbTags(data, int(size), tags, views, count);
    // The receiving callback keeps one message per thread and parses into it again.
    static EsbMessage kept;
    const bool parsed = kept.parse(reinterpret_cast<const char*>(data), size);
    if (read != parsed)
        std::abort();
    const char* begin = reinterpret_cast<const char*>(data);
    for (int i = 0; i < count; ++i) {
        if (!read && views[i].IsPresent())
            std::abort(); // a refused message leaves every tag absent
        expectSame(views[i], static_cast<const EsbItem&>(*kept.GetItem(tags[i])), begin, begin + size);
    }
    if (parsed) {
        // One encoding per message: what parses serializes back to the same bytes.
        if (kept.serialize() != std::string_view(begin, size))
            std::abort();
    }
    // A fresh message parses as the reused one did.
    EsbMessage fresh;
    if (fresh.parse(begin, size) != parsed || (parsed && fresh.serialize() != kept.serialize()))
        std::abort();
    return 0;
}
