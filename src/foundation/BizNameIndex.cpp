#include "foundation/BizNameIndex.h"

#include <algorithm>

void BizNameIndex::insert(const QString& name, int index) {
    const auto at =
        std::upper_bound(entries_.begin(), entries_.end(), name, [](const QString& n, const Entry& e) {
            return QAnyStringView::compare(n, e.name) < 0;
        });
    entries_.insert(at, Entry{name, index});
}

int BizNameIndex::find(QAnyStringView name) const {
    const auto at =
        std::lower_bound(entries_.begin(), entries_.end(), name, [](const Entry& e, QAnyStringView n) {
            return QAnyStringView::compare(e.name, n) < 0;
        });
    if (at == entries_.end() || QAnyStringView::compare(at->name, name) != 0)
        return -1;
    return at->index;
}
