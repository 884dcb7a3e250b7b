#pragma once
// Time and scrambling as the worker threads receive them, so tests can fix both.

#include <QByteArray>
#include <QDateTime>
#include <cstdint>
#include <functional>

// Local wall-clock time: queue time texts, log lines, log file dates and rotation names.
using CommClock = std::function<QDateTime()>;
// Both clocks are called from several threads and must be thread-safe.
// A millisecond tick count that may wrap (differences are taken as unsigned).
using TickClock = std::function<std::uint32_t()>;
// Turns a log record's GBK bytes into the bytes stored (the program's text scrambler).
using TextScrambler = std::function<QByteArray(const QByteArray&)>;

CommClock SystemCommClock();
TickClock SystemTickClock();
