#pragma once
// Marks a command as running through its waited requests: the command holds the token and
// hands it to each continuation; when the last holder lets it go (the command returned, the
// continuation ran, or the request was dropped) the command ends.

#include <functional>
#include <memory>

struct TRunningToken {
    explicit TRunningToken(std::function<void()> end) : end_(std::move(end)) {}
    ~TRunningToken() { end_(); }
    TRunningToken(const TRunningToken&) = delete;
    TRunningToken& operator=(const TRunningToken&) = delete;

    // Sets flag and gives the token that clears it.
    static std::shared_ptr<TRunningToken> For(bool& flag) {
        flag = true;
        return std::make_shared<TRunningToken>([&flag] { flag = false; });
    }

private:
    std::function<void()> end_;
};
