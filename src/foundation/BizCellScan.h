#pragma once
// The cell table of a dataset whose cells are all "text + terminator", found in one pass over
// the rows: 64 bytes are compared at once into a bit mask, and each set bit is the end of the
// next cell, taken in order with count-trailing-zeros and clear-lowest-bit. No branch on the
// field type and no scan started afresh per cell; a reader of thousands of short cells spends
// most of its time here otherwise.
//
// The readers take this path only where it gives exactly what their cell-by-cell loop gives,
// and run that loop where it does not (raw or one-byte fields, a NUL inside a version-1 item,
// too few terminators, a malformed body): the loop keeps the rules and the error.

#include "foundation/BizCursor.h"

#include <QtGlobal>

namespace biz_scan {

// True when the processor has AVX2 (checked once): the vector paths of the readers use it
// where it is, and SSE2, which every x86-64 has, where it is not.
bool haveAvx2();

// The first `count` cells from `from`, each ending at the next NUL before `limit`: cell i
// is written to out[i] as offset from base and length. True with `after` set past the last
// NUL when there are that many; false (out partly written) when there are fewer.
bool nulEndedCells(const char* base, qsizetype from, qsizetype limit, qsizetype count, BizCell* out,
                   qsizetype& after);

// The same for cells ending at 0x01, and false as well when a NUL lies in any 64-byte
// block looked at: a version-1 item's text ends at its first NUL, which this pass does not
// model.
bool separatedCells(const char* base, qsizetype from, qsizetype limit, qsizetype count, BizCell* out,
                    qsizetype& after);

// How many bytes of [from, end) equal c: the check that a dataset holds exactly its cells'
// terminators, a compare and a subtract per 32 bytes rather than a step per cell.
qsizetype countByte(const char* base, qsizetype from, qsizetype end, char c);

} // namespace biz_scan
