#pragma once
// Field names of one dataset sorted for binary search, exact and case-sensitive. Entries
// with the same name keep their insertion order, so a name declared twice finds its
// first field.

#include <QAnyStringView>
#include <QString>
#include <vector>

class BizNameIndex {
public:
    void clear() { entries_.clear(); }
    void insert(const QString& name, int index);
    // The index stored with the first insertion of name, -1 when absent.
    int find(QAnyStringView name) const;

private:
    struct Entry {
        QString name;
        int index;
    };
    std::vector<Entry> entries_;
};
