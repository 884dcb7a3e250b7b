// A site's answer from the first byte on the wire to the parsed verdict. The first input
// byte picks the entry: the packet reader fed in pieces (then expansion and parse), the
// scrambled-text parser, or the plain-text parser.
#include "comm/SiteAnswer.h"
#include "comm/SiteProtocol.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

void check(const SiteAnswer& answer) {
    if (answer.verdict == SiteAnswerVerdict::Servers && !(answer.trade.usable() && answer.push.usable()))
        std::abort();
    if (answer.verdict != SiteAnswerVerdict::Refused && answer.refusal.lowestVersion)
        std::abort();
    for (int i = 0; i < 30; ++i)
        (void)answer.row(SiteAnswerRow(i));
    (void)answer.updateMode();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArrayView input(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    switch (data[0] % 3) {
    case 0: {
        // Piece sizes come from the selector byte so that every split is reachable.
        const qsizetype piece = 1 + data[0] / 3;
        site_protocol::PacketReader reader;
        for (qsizetype at = 0; at < input.size(); at += piece) {
            const QByteArrayView chunk = input.sliced(at, std::min(piece, input.size() - at));
            if (reader.feed(chunk) > chunk.size())
                std::abort();
        }
        if (reader.state() == site_protocol::PacketReader::State::Complete) {
            if (reader.payload().size() != reader.announced())
                std::abort();
            if (const auto text = site_protocol::expandAnswerPayload(reader.payload())) {
                if (text->contains('\0'))
                    std::abort();
                check(parseSiteAnswer(*text));
            }
        }
        break;
    }
    case 1:
        check(parseSiteAnswer(input));
        break;
    case 2:
        check(parsePlainSiteAnswer(input));
        break;
    }
    return 0;
}
