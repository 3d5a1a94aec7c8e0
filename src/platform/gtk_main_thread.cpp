/*
 * Moves each callback into a heap Fn that run_once calls once on GLib's default main context. The
 * source owns that Fn, so destroy_fn frees it after the run or on cancellation.
 */
#include "gtk_main_thread.h"

namespace pernoka {
namespace {

using Fn = std::function<void()>;

gboolean run_once(gpointer data) {
  (*static_cast<Fn *>(data))();
  return G_SOURCE_REMOVE;
}

void destroy_fn(gpointer data) { delete static_cast<Fn *>(data); }

} // namespace

void GtkMainThread::post(std::function<void()> fn) {
  // If the caller already owns the default context, as inside its loop, GLib runs fn at once,
  // before post returns.
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_once, new Fn(std::move(fn)), destroy_fn);
}

std::uint64_t GtkMainThread::after(unsigned delay_ms, std::function<void()> fn) {
  return g_timeout_add_full(G_PRIORITY_DEFAULT, delay_ms, run_once, new Fn(std::move(fn)), destroy_fn);
}

void GtkMainThread::cancel(std::uint64_t id) {
  if (id) g_source_remove(static_cast<guint>(id));
}

} // namespace pernoka
