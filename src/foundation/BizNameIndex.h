#pragma once
// Field names of one dataset for lookup by exact, case-sensitive name. A name declared
// twice finds its first field. Callers look a field up by name for every row they read or
// write, so keys are hashed and compared code unit by code unit, without conversion.

#include <QAnyStringView>
#include <QString>
#include <cstdint>
#include <vector>

class BizNameIndex {
public:
    void clear();
    void insert(const QString& name, int index);
    // The index stored with the first insertion of name, -1 when absent.
    int find(QAnyStringView name) const;

private:
    struct Entry {
        QString name;
        int index;
        std::uint32_t hash;
    };
    template <class Char> int findUnits(const Char* units, qsizetype size) const;
    void rehash(std::size_t slotCount);

    std::vector<Entry> entries_;
    std::vector<int> slots_; // open addressing: position in entries_, -1 when empty
};
