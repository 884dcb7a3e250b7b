#pragma once
// A multi-step operation on an order or a position whose second order waits for the fate
// of the first: 1 cancel-and-reprice, 2 reverse open, 3 market reverse. Held in the
// session's pending list until its second order is sent or it times out.

#include <cstdint>

struct TPendingOperation {
    std::int16_t Kind = 0;
    // Creation time in milliseconds of a steady clock; 64 bits, so age never wraps.
    std::int64_t Tick = 0;
    std::int32_t EntrustNo = -1; // the order whose state decides; -1 until known
    // Texts of the order to send next: NUL-padded and cut at their widths.
    char ContractCode[13] = {};
    char EntrustBS[2] = {};
    char FuturesDirection[2] = {};
    char Price[16] = {};
    char Amount[10] = {};
    char HedgeType[2] = {};
    char UpLimitPrice[16] = {};
    char DownLimitPrice[16] = {};
    char FuturesAccount[13] = {};
    // Kinds 2 and 3: the route marker the close order was sent with (0: none), so that its
    // own order answer binds the operation; and the highest order number known when the
    // operation began (stamped by the session), so that a fallback binding from the order
    // rows never takes an earlier order that merely has the same fields.
    std::int32_t OrderMarker = 0;
    std::int32_t KnownEntrustNo = -1;
};
