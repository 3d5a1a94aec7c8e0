/*
 * Hands URIs to the desktop's default application through GIO and returns nothing on success or
 * the error text on failure. open_file converts the path to a file URI and goes through open_uri.
 */
#include "opener_gtk.h"

#include <gio/gio.h>

namespace pernoka {
namespace {

// Takes ownership of error and frees it after copying the message.
std::string take_message(GError *error) {
  std::string text = error && error->message ? error->message : "не удалось открыть";
  if (error) g_error_free(error);
  return text;
}

} // namespace

std::optional<std::string> GioOpener::open_uri(const std::string &uri) {
  GError *error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return take_message(error);
  return std::nullopt;
}

std::optional<std::string> GioOpener::open_file(const std::filesystem::path &file) {
  GError *error = nullptr;
  // Fails for a relative path, since a file URI needs an absolute one.
  gchar *uri = g_filename_to_uri(file.c_str(), nullptr, &error);
  if (!uri) return take_message(error);
  auto failed = open_uri(uri);
  g_free(uri);
  return failed;
}

} // namespace pernoka
