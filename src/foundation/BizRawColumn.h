#pragma once
// One raw column of a version-2 body read straight from the body's bytes, for the push path:
// a quote push is one small dataset whose record is a single raw cell, and opening the
// general reader (dataset objects, field objects, a name index, a cell table) costs several
// times what finding that cell does.
//
// Only the plain form is taken: version 2, exactly one dataset, the named field declared as
// raw ('R'). For everything else — version 1, several datasets, the name missing or of
// another type, any malformed byte — the answer is false and the caller reads the body with
// the general reader (TBiz2Unpacker), which gives these same cells for every body this
// accepts and keeps its own rules for the rest. The whole body is checked before any cell is
// given, as the general reader refuses a body with a fault anywhere.

#include <QByteArrayView>
#include <QVarLengthArray>

namespace biz_raw {

// Row by row, the cell of the first field named `name` (compared as bytes: the name is ASCII,
// and no other GBK bytes decode to an ASCII text). The views point into `body`. False leaves
// `cells` empty.
using RawCells = QVarLengthArray<QByteArrayView, 8>;
bool readRawColumn(QByteArrayView body, QByteArrayView name, RawCells& cells);

} // namespace biz_raw
