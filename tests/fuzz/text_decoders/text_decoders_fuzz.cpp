// Outside text through the record splitter, UnscrambleText, DecodeText and UnCompress.
// The first byte picks the decoder; the rest is the input. Whatever decodes must round
// trip through the matching encoder.
#include "foundation/Cl_crypt32.h"
#include "foundation/uNetUnpack.h"
#include "foundation/uSDK.h"
#include "platform/pakz.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArrayView input(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    switch (data[0] % 4) {
    case 0: {
        TNetUnpack unpack;
        unpack.SetSeparator('#');
        unpack.Unpack(input);
        qsizetype total = 0;
        for (int i = 0; i < unpack.GetFieldCount(); ++i)
            total += unpack.GetField(i)->GetText().size();
        if (unpack.GetFieldCount() < 1 || unpack.GetField(unpack.GetFieldCount()) != nullptr)
            std::abort();
        (void)total;
        break;
    }
    case 1:
        if (const auto bytes = TToolKit::UnscrambleBytes(input)) {
            if (TToolKit::ScrambleBytes(*bytes) != input.first(input.size() & ~qsizetype(1)))
                std::abort();
        }
        break;
    case 2:
        if (const auto bytes = DecodeBytes(QString::fromLatin1(input))) {
            if (DecodeBytes(EncodeBytes(*bytes)) != bytes)
                std::abort();
        }
        break;
    case 3: {
        const pakz::Expanded expanded = pakz::UnCompress(input, 1 << 16);
        if (!expanded.ok() && !expanded.bytes.isEmpty())
            std::abort();
        break;
    }
    }
    return 0;
}
