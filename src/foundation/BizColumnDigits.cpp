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

namespace {

// What one cell needs before its digits are picked: where it ends, its sign and its form.
struct Form {
    const char* end;
    int negative;
    const char* shuffle;
};

// False when the cell is not of a form the shuffles take (the full rules then read it).
[[gnu::target("avx2,bmi,lzcnt"), gnu::always_inline]] inline bool formOf(const char* base, const BizCell& cell,
                                                                        const DigitShuffles& shuffles, Form& form) {
    const int length = int(cell.length);
    const char* end = base + cell.offset + length;
    // Sixteen bytes at most, and sixteen bytes of the packet to load.
    if (unsigned(length - 1) > 15u || end - base < 16)
        return false;
    const int negative = end[-length] == '-';
    const int body = length - negative; // digits and the point
    int fraction = 0, integer = body;
    bool hasPoint = false;
    const int d = shuffles.decimals();
    if (shuffles.units() && d > 0 && body > d && end[-d - 1] == '.') {
        // The form the writers send, every place of the unit written: the point where it
        // stands. Another point before or after it is no digit and fails the digit check.
        hasPoint = true;
        fraction = d;
        integer = body - d - 1;
    } else if (shuffles.units()) {
        // The last point of the number; any other one is no digit and fails the digit check.
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
        const unsigned points =
            unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.')))) & (0xFFFFu << (16 - body)) & 0xFFFFu;
        if (points) {
            hasPoint = true;
            fraction = 15 - (31 - __builtin_clz(points));
            integer = body - fraction - 1;
        }
    }
    if (fraction > d || integer + d > 16 || integer + fraction < 1)
        return false;
    form = Form{end, negative, shuffles.at(hasPoint, fraction, integer)};
    return true;
}

// The picked digits of two cells (one per 128-bit half) as two values, sign not applied:
// pairs, fours, eights, then the high eight digits times 10^8 plus the low eight, in the
// low 64 bits of each half. False when a picked lane of either is no digit.
[[gnu::target("avx2"), gnu::always_inline]] inline bool twoNumbers(__m256i bytes, __m256i shuffle, __m256i& out) {
    const __m256i digits = _mm256_shuffle_epi8(_mm256_sub_epi8(bytes, _mm256_set1_epi8('0')), shuffle);
    const __m256i nine = _mm256_set1_epi8(9);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(digits, nine), nine)) != -1)
        return false;
    const __m256i pairs = _mm256_maddubs_epi16(digits, _mm256_set1_epi16(0x010A)); // 10, 1
    const __m256i fours = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00010064));  // 100, 1
    const __m256i eights = _mm256_madd_epi16(_mm256_packus_epi32(fours, fours), _mm256_set1_epi32(0x00012710)); // 10000, 1
    out = _mm256_add_epi64(_mm256_mul_epu32(eights, _mm256_set1_epi64x(100000000)), _mm256_srli_epi64(eights, 32));
    return true;
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m128i load(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// One cell in the low half (the high half a copy of it); false when it is left to the rules.
[[gnu::target("avx2,bmi,lzcnt")]] bool oneNumber(const char* base, const BizCell& cell, const DigitShuffles& shuffles,
                                                  std::int64_t& value) {
    Form form;
    __m256i v;
    if (!formOf(base, cell, shuffles, form) ||
        !twoNumbers(_mm256_broadcastsi128_si256(load(form.end - 16)), _mm256_broadcastsi128_si256(load(form.shuffle)),
                    v))
        return false;
    const auto magnitude = std::int64_t(_mm256_extract_epi64(v, 0));
    value = form.negative ? -magnitude : magnitude;
    return true;
}

} // namespace

// Aligned to a cache line, as the cell scan is (BizCellScan.cpp): its speed should not
// depend on where the linker happens to place it.
[[gnu::target("avx2,bmi,lzcnt"), gnu::aligned(64)]] int convert(const char* base, const BizCell* cells, std::size_t stride, int n,
                                               const DigitShuffles& shuffles, std::int64_t* values,
                                               std::uint8_t* present, std::uint16_t* left) {
    int leftCount = 0;
    const auto one = [&](int row) {
        if (oneNumber(base, cells[std::size_t(row) * stride], shuffles, values[row]))
            present[row] = 1;
        else
            left[leftCount++] = std::uint16_t(row);
    };
    // Two cells a register: half the vector work per cell, and two independent chains.
    int row = 0;
    for (; row + 1 < n; row += 2) {
        Form first, second;
        __m256i v;
        // (The checks are written out here: a lambda would not take the function's target.)
        if (!formOf(base, cells[std::size_t(row) * stride], shuffles, first) ||
            !formOf(base, cells[std::size_t(row + 1) * stride], shuffles, second) ||
            !twoNumbers(_mm256_set_m128i(load(second.end - 16), load(first.end - 16)),
                        _mm256_set_m128i(load(second.shuffle), load(first.shuffle)), v)) {
            one(row);
            one(row + 1);
            continue;
        }
        const __m256i packed = _mm256_permute4x64_epi64(v, 0x08); // lanes 0 and 2 first
        _mm_storeu_si128(reinterpret_cast<__m128i*>(values + row), _mm256_castsi256_si128(packed));
        // Most columns never carry a sign: negated afterwards, and only where one was.
        if (first.negative | second.negative) {
            values[row] = first.negative ? -values[row] : values[row];
            values[row + 1] = second.negative ? -values[row + 1] : values[row + 1];
        }
        present[row] = present[row + 1] = 1;
    }
    if (row < n)
        one(row);
    return leftCount;
}

} // namespace biz_columns
