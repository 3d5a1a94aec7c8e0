/*
 * Gathers start-up times on the host and in the page, then prints them as tagged lines on stdout.
 * request_bench_probe has to run before start_bench_probe, which allocates one Probe and hands it
 * to the load, map and signal callbacks and to a wrapper around shell_ready. Page load and
 * shell_ready can come in either order; whichever is second triggers the paint script. Both
 * scripts go through run_script and end in on_script_done, which prints their result next to the
 * host's times.
 */
#include "bench_probe.h"

#include <glib-unix.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

namespace pernoka {
namespace {

// Reads the first contentful paint (waiting up to 5 s for it) and the page's time origin.
constexpr const char *kPaintScript = R"js(
const find = () => performance.getEntriesByName('first-contentful-paint')[0];
const fcp = find() ?? await new Promise((resolve) => {
  const observer = new PerformanceObserver(() => { if (find()) { observer.disconnect(); resolve(find()); } });
  observer.observe({ type: 'paint', buffered: true });
  setTimeout(() => { observer.disconnect(); resolve(find() ?? null); }, 5000);
});
const fp = performance.getEntriesByName('first-paint')[0];
return { timeOrigin: performance.timeOrigin, fcp: fcp ? fcp.startTime : null, fp: fp ? fp.startTime : null };
)js";

// Round trips over the bridge: each call sends its body to the echo command and reads the whole
// answer; a few warm-up calls first, then `calls` timed ones per size (milliseconds each).
constexpr const char *kRoundTripScript = R"js(
const url = 'ipc://localhost/bench_echo';
const json = JSON.stringify({ text: 'x'.repeat(1024 - 11) });
const raw = new Uint8Array(1024 * 1024).map((_, i) => i & 255);
const trip = async (body, type, size) => {
  const start = performance.now();
  const response = await fetch(url, { method: 'POST', headers: { 'content-type': type }, body });
  const answer = await response.arrayBuffer();
  const took = performance.now() - start;
  if (!response.ok || answer.byteLength !== size) throw new Error('echo answered ' + response.status + ', ' + answer.byteLength + ' bytes');
  return took;
};
const series = async (body, type, size) => {
  for (let i = 0; i < 10; i++) await trip(body, type, size);
  const out = [];
  for (let i = 0; i < calls; i++) out.push(await trip(body, type, size));
  return out;
};
return { json: await series(json, 'application/json', json.length), raw: await series(raw, 'application/octet-stream', raw.length) };
)js";

constexpr int kCalls = 300;

// Zero means no probe was requested, and start_bench_probe then returns without touching the
// dispatcher or the view.
double g_requested_entry_ms = 0; // set once by main, before the main loop starts

// Times are wall-clock milliseconds; zero means the event has not happened yet and is printed as
// 0.000.
struct Probe {
  WebKitWebView *view;
  double entry_ms;
  double view_ms; // the main view created, its page about to load
  double shell_ready_ms = 0;
  double shown_ms = 0; // the main window's first mapping (the view maps with it)
  bool loaded = false;
  bool painted = false;
  bool running = false;
};

// page_json is inserted unescaped, so callers must pass valid JSON text.
void print_line(const char *tag, const Probe &probe, const char *page_json) {
  std::printf("%s {\"entry\":%.3f,\"view\":%.3f,\"shown\":%.3f,\"shellReady\":%.3f,\"page\":%s}\n", tag,
              probe.entry_ms, probe.view_ms, probe.shown_ms, probe.shell_ready_ms, page_json);
  // Stdout is block-buffered when it is a pipe, so without the flush a reader could wait long for
  // the line.
  std::fflush(stdout);
}

struct Call {
  Probe *probe;
  const char *tag;
};

void on_script_done(GObject *view, GAsyncResult *result, gpointer data) {
  auto *call = static_cast<Call *>(data);
  GError *error = nullptr;
  JSCValue *value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value) {
    char *json = jsc_value_to_json(value, 0);
    print_line(call->tag, *call->probe, json ? json : "null");
    g_free(json);
    g_object_unref(value);
  } else {
    // The error text goes through Json so that quotes in it are escaped and the printed line stays
    // parseable.
    std::string text = Json{{"error", error ? error->message : "no answer"}}.dump();
    print_line(call->tag, *call->probe, text.c_str());
    g_clear_error(&error);
  }
  // Cleared on failure too, so a failed run does not block later signals; a finished paint script
  // leaves it alone.
  if (std::string(call->tag) == "bench-result") call->probe->running = false;
  delete call;
}

void run_script(Probe &probe, const char *script, GVariant *arguments, const char *tag) {
  webkit_web_view_call_async_javascript_function(probe.view, script, -1, arguments, nullptr, nullptr, nullptr,
                                                 on_script_done, new Call{&probe, tag});
}

void maybe_report_paint(Probe &probe) {
  if (probe.painted || !probe.loaded || probe.shell_ready_ms == 0) return;
  // Set before the script starts, so a later load or shell_ready does not report paint again.
  probe.painted = true;
  run_script(probe, kPaintScript, nullptr, "bench-paint");
}

void on_load_changed(WebKitWebView *, WebKitLoadEvent event, gpointer data) {
  auto &probe = *static_cast<Probe *>(data);
  if (event != WEBKIT_LOAD_FINISHED) return;
  probe.loaded = true;
  maybe_report_paint(probe);
}

void on_map(GtkWidget *, gpointer data) {
  auto &probe = *static_cast<Probe *>(data);
  if (probe.shown_ms == 0) probe.shown_ms = bench_wall_ms();
}

// A signal that arrives while a run is in progress is dropped, so two series never overlap and
// distort each other's timings.
gboolean on_round_trip_signal(gpointer data) {
  auto &probe = *static_cast<Probe *>(data);
  if (!probe.running) {
    probe.running = true;
    GVariantDict args;
    g_variant_dict_init(&args, nullptr);
    // The key becomes the variable calls inside the script, so both names must match.
    g_variant_dict_insert(&args, "calls", "i", kCalls);
    run_script(probe, kRoundTripScript, g_variant_dict_end(&args), "bench-result");
  }
  return G_SOURCE_CONTINUE;
}

Answer bench_echo(const Request &r, Host &) { return r.raw ? Answer::raw_bytes(r.body) : Answer::of(r.args); }

} // namespace

double bench_wall_ms() {
  using namespace std::chrono;
  // Counting whole microseconds first keeps three decimals: 1234567 microseconds become 1234.567
  // ms.
  return static_cast<double>(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count()) / 1000.0;
}

void request_bench_probe(double entry_ms) { g_requested_entry_ms = entry_ms; }

void start_bench_probe(Dispatcher &dispatcher, WebKitWebView *view) {
  if (g_requested_entry_ms == 0) return;
  auto *probe = new Probe{view, g_requested_entry_ms, bench_wall_ms()}; // lives until the process ends
  dispatcher.add("bench_echo", RunMode::Main, bench_echo);
  if (const CommandEntry *ready = dispatcher.find("shell_ready")) {
    // A copy, because add below registers the same name again and the wrapper still needs the
    // earlier mode, arguments and body.
    CommandEntry entry = *ready;
    dispatcher.add("shell_ready", entry.mode, [probe, body = entry.body](const Request &r, Host &host) {
      double now = bench_wall_ms();
      // The time is taken before posting, so queueing delay is not counted, and the probe is
      // written on the main thread, where the other callbacks use it.
      host.main.post([probe, now] {
        if (probe->shell_ready_ms == 0) probe->shell_ready_ms = now;
        maybe_report_paint(*probe);
      });
      return body(r, host);
    });
    dispatcher.require_args("shell_ready", entry.args);
  }
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), probe);
  g_signal_connect(view, "map", G_CALLBACK(on_map), probe);
  g_unix_signal_add(SIGUSR1, on_round_trip_signal, probe);
}

} // namespace pernoka
