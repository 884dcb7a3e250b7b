#include "foundation/BizColumnDigits.h"

#include <immintrin.h>

namespace biz_columns {

DigitShuffles::DigitShuffles(bool units, int decimals) : units_(units), decimals_(units ? decimals : 0) {
    const int d = decimals_;
    if (d < 0 || d > 15)
        return;
    // Entry (point, f, i): a cell ending at lane 16 whose i integer digits end at lane ie (at
    // the point, or at the end without one) and whose f fraction digits follow the point.
    // Out: the i digits, then the f digits and d - f zeros, right-aligned; zeros before.
    table_.resize(std::size_t((d + 2) * 17));
    for (int point = 0; point < 2; ++point) {
        for (int f = 0; f <= (point ? d : 0); ++f) {
            for (int i = 0; i <= 16; ++i) {
                std::array<char, 16>& out = table_[std::size_t((point ? 1 + f : 0) * 17 + i)];
                const int ie = point ? 15 - f : 16;
                for (int o = 0; o < 16; ++o) {
                    int source = -1;
                    if (o >= 16 - d - i && o < 16 - d)
                        source = ie - (16 - d - o);
                    else if (o >= 16 - d && o < 16 - d + f)
                        source = 16 - f + (o - 16 + d);
                    out[std::size_t(o)] = source >= 0 ? char(source) : char(0x80);
                }
            }
        }
    }
}

[[gnu::target("avx2,bmi,lzcnt")]] int convert(const char* base, const BizCell* cells, std::size_t stride, int n,
                                               const DigitShuffles& shuffles, std::int64_t* values,
                                               std::uint8_t* present, std::uint16_t* left) {
    const __m128i zeroChar = _mm_set1_epi8('0');
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i point = _mm_set1_epi8('.');
    const __m128i tens = _mm_setr_epi8(10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1);
    const __m128i hundreds = _mm_setr_epi16(100, 1, 100, 1, 100, 1, 100, 1);
    const __m128i tenThousands = _mm_setr_epi16(10000, 1, 10000, 1, 10000, 1, 10000, 1);
    const int d = shuffles.decimals();
    const bool units = shuffles.units();
    int leftCount = 0;
    const BizCell* cell = cells;
    for (int row = 0; row < n; ++row, cell += stride) {
        const int length = int(cell->length);
        const char* end = base + cell->offset + length;
        // Sixteen bytes at most, and sixteen bytes of the packet to load.
        if (unsigned(length - 1) > 15u || end - base < 16) {
            left[leftCount++] = std::uint16_t(row);
            continue;
        }
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
        const int negative = end[-length] == '-';
        const int body = length - negative; // digits and the point
        int fraction = 0, integer = body;
        bool hasPoint = false;
        if (units) {
            // The last point of the number; any other one is no digit and fails the check below.
            const unsigned points =
                unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, point))) & (0xFFFFu << (16 - body)) & 0xFFFFu;
            if (points) {
                hasPoint = true;
                fraction = 15 - (31 - __builtin_clz(points));
                integer = body - fraction - 1;
            }
        }
        if (fraction > d || integer + d > 16 || integer + fraction < 1) {
            left[leftCount++] = std::uint16_t(row);
            continue;
        }
        const __m128i shuffle =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(shuffles.at(hasPoint, fraction, integer)));
        const __m128i digits = _mm_shuffle_epi8(_mm_sub_epi8(bytes, zeroChar), shuffle);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(digits, nine), nine)) != 0xFFFF) {
            left[leftCount++] = std::uint16_t(row);
            continue;
        }
        const __m128i pairs = _mm_maddubs_epi16(digits, tens);
        const __m128i fours = _mm_madd_epi16(pairs, hundreds);
        const __m128i eights = _mm_madd_epi16(_mm_packus_epi32(fours, fours), tenThousands);
        const auto both = static_cast<std::uint64_t>(_mm_cvtsi128_si64(eights)); // high eight digits first
        const auto v = std::int64_t((both & 0xFFFFFFFFULL) * 100000000ULL + (both >> 32));
        values[row] = negative ? -v : v;
        present[row] = 1;
    }
    return leftCount;
}

} // namespace biz_columns
