#pragma once
// The bound on the program's end. Once the main window's event loop has returned, the
// shutdown steps, the destructors and the library threads have this long to finish; past
// it the process ends at once with the exit code it was going to have, and says so on
// standard error. A trader who quit must never be left with a process that holds the
// account's files and links without a window.

// Starts the watch on a detached thread of its own; it touches nothing of the program.
void StartShutdownWatchdog(int limitMs, int exitCode);
