#pragma once
// The constants of the program's two reversible text scramblers (TToolKit::ScrambleText
// and EncodeText). Stored files, the site and update services and the monitoring-centre
// key all depend on them: the client, the updater and simbroker must use this one set,
// and changing a value makes every scrambled text written before unreadable.

#include <cstdint>

namespace scrambler_keys {

// Both scramblers advance a 16-bit key state from each scrambled byte:
// state = (byte + state) * multiplier + addend, modulo 2^16. An odd multiplier keeps the
// step a permutation of the states.
constexpr std::uint16_t advance(std::uint16_t state, std::uint8_t scrambled, std::uint16_t multiplier,
                                std::uint16_t addend) {
    return static_cast<std::uint16_t>((static_cast<std::uint32_t>(scrambled) + state) * multiplier + addend);
}

// TToolKit::ScrambleText: fixed seed and step.
inline constexpr std::uint16_t kScrambleSeed = 0x6A3D;
inline constexpr std::uint16_t kScrambleMultiplier = 0x9E37;
inline constexpr std::uint16_t kScrambleAddend = 0x3C5B;

// EncodeText: the state starts at the six-digit prefix N (modulo 2^16), the addend is
// fixed and the multiplier is derived from N.
inline constexpr std::uint16_t kEncodeAddend = 0x58E3;
constexpr std::uint16_t encodeMultiplier(std::uint32_t n) {
    return static_cast<std::uint16_t>((n * 0x2F5Bu + 0x0A41u) | 1u);
}

// What DecodeText gives for a code it cannot decode.
inline constexpr char kDecodeMarker[] = "<undecodable>";

} // namespace scrambler_keys
