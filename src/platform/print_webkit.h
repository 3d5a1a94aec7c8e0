// Print windows on WebKitGTK: a hidden window per job with a web view of its own web context
// (ephemeral, so nothing of a note reaches a disk cache), scripts off, no bridge, and a strict
// policy: the document, its inline styles and the images an export may hold (data:, http, https, and
// the vault's own pictures through the asset scheme, which the print context serves too).
// WebKit's print operation writes the PDF with GTK's "Print to File" backend.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <string>

#include "lib/print.h"

namespace pernoka {

class WebKitPrintEngine final : public PrintEngine {
 public:
  // `schemes` registers the page's extra URI schemes (the asset scheme) on the print context.
  explicit WebKitPrintEngine(std::function<void(WebKitWebContext *)> schemes = {}) : schemes_(std::move(schemes)) {}
  ~WebKitPrintEngine() override;

  std::optional<std::string> open(const std::string &label, const std::string &uri, std::function<void()> loaded) override;
  void print(const std::string &label, const std::filesystem::path &pdf,
             std::function<void(std::optional<std::string>)> done) override;
  void close(const std::string &label) override;

  struct Window {
    GtkWidget *window = nullptr;
    WebKitWebView *view = nullptr;
    std::string uri;
    std::function<void()> loaded;
  };

 private:
  WebKitWebContext *context();
  WebKitWebContext *context_ = nullptr;
  std::function<void(WebKitWebContext *)> schemes_;
  std::map<std::string, Window *> windows_;
};

// The policy of print views.
inline constexpr const char *kPrintPolicy =
    "default-src 'none'; style-src 'unsafe-inline'; img-src data: http: https: asset:; font-src data:";

} // namespace pernoka
