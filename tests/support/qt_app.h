#pragma once

#include <functional>

// Makes sure a QCoreApplication exists. The test executables' own entry point
// creates one; programs such as the benchmarks call this instead.
void EnsureQtApp();

// Serves the main thread's events (and what deleteLater let go, as a running
// event loop would) until condition holds or timeoutMs passed; true when it held.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
