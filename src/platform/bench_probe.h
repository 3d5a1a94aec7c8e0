// The start-up probe of test builds (--bench): the host's own times (process entry, main view
// created, window shown, shell_ready) and, measured in the page, its first paint and the bridge
// round trips, printed to stdout as one JSON line each for bench/app/startup.mjs.
#pragma once

#include <webkit2/webkit2.h>

#include "lib/dispatcher.h"

namespace pernoka {

// Wall-clock milliseconds since the epoch (the clock of performance.timeOrigin).
double bench_wall_ms();

// Asks for the probe (test builds' --bench), with the wall-clock time of process entry.
void request_bench_probe(double entry_ms);

// Starts the probe on the main view when it was asked for, and does nothing otherwise. It adds
// the echo command "bench_echo" (a JSON body answers its arguments, a raw body its bytes) and
// times shell_ready. Once the page has loaded and reported ready it prints "bench-paint {json}";
// on SIGUSR1 it runs the round trips and prints "bench-result {json}". Lives until the process
// ends.
void start_bench_probe(Dispatcher &dispatcher, WebKitWebView *view);

} // namespace pernoka
