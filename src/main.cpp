// The executable's entry: collects the command line, then runs the host.
#include <cstring>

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

int main(int argc, char **argv) { return app_main(pernoka::collect_launch_args(argc, argv)); }
