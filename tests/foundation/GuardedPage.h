#pragma once
// One readable page between two that are not, for readers that must never touch a byte
// before or past the bytes they are given: such a read ends the test at once.

#include <cstddef>
#include <sys/mman.h>
#include <unistd.h>

class GuardedPage {
public:
    GuardedPage() : size_(std::size_t(sysconf(_SC_PAGESIZE))) {
        void* map = mmap(nullptr, size_ * 3, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED)
            return;
        map_ = static_cast<char*>(map);
        if (mprotect(map_ + size_, size_, PROT_READ | PROT_WRITE) != 0) {
            munmap(map_, size_ * 3);
            map_ = nullptr;
        }
    }
    ~GuardedPage() {
        if (map_)
            munmap(map_, size_ * 3);
    }
    GuardedPage(const GuardedPage&) = delete;
    GuardedPage& operator=(const GuardedPage&) = delete;

    bool ok() const { return map_ != nullptr; }
    char* begin() const { return map_ + size_; }
    std::size_t size() const { return size_; }

private:
    std::size_t size_;
    char* map_ = nullptr;
};
