// The executable's entry: collects the command line, then runs the host.
#include <cstring>

#include <malloc.h>

#include "lib/launch_args.h"
#include "platform/bench_probe.h"
#include "platform/startup.h"

namespace {

int app_main(pernoka::LaunchArgs args) {
  pernoka::StartupOptions options;
#ifdef PERNOKA_TEST_BUILD
  const double entry_ms = pernoka::bench_wall_ms();
  for (const auto &a : args) {
    if (a == "--automation") options.automation = true;
    if (a == "--test-fail-context") options.fail_context = true;
    if (a == "--console") options.console_to_stdout = true;
    if (a == "--bench") pernoka::request_bench_probe(entry_ms);
  }
#endif
  return pernoka::run(std::move(args), options);
}

} // namespace

int main(int argc, char **argv) {
  // Buffers of 4 MiB or more (the pieces the page reads the vault's large files in, read on the task
  // pool's threads) are mapped on their own and go back to the system when freed. Left to itself the
  // allocator raises this threshold after the first such free and keeps the pieces in each thread's
  // arena for the rest of the session.
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  return app_main(pernoka::collect_launch_args(argc, argv));
}
