/*
 * Ends the process after limitMs unless it has exited by then, which takes the sleeping thread
 * with it.
 */
#include "ShutdownWatchdog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

void StartShutdownWatchdog(int limitMs, int exitCode) {
    std::thread([limitMs, exitCode] {
        std::this_thread::sleep_for(std::chrono::milliseconds(limitMs));
        std::fprintf(stderr, "Quillmark: the shutdown did not finish within %d ms; ending now\n", limitMs);
        std::fflush(stderr);
        // Runs no destructors or atexit handlers, as those may be what hangs.
        std::_Exit(exitCode);
    }).detach();
}
