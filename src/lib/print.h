// pdf_render {html}: a whole HTML document printed to PDF bytes in a hidden print window. The
// job writes "{n}.html" into the cache's "print" folder, opens window "print-{n}" on it, waits
// for the page to load (20 s) and for the print engine (120 s), closes the window, reads
// "{n}.pdf" and removes both files; n is the job's start in nanoseconds since the epoch.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "dispatcher.h"

namespace pernoka {

struct PrintLimits {
  unsigned load_ms = 20'000;
  unsigned print_ms = 120'000;
};

// The platform's print windows. Every call runs on the main thread.
class PrintEngine {
 public:
  virtual ~PrintEngine() = default;
  // Opens the hidden window `label` on the document at uri; loaded runs (on the main thread)
  // each time the page finished loading. Answers the reason when no window could be made.
  virtual std::optional<std::string> open(const std::string &label, const std::string &uri,
                                          std::function<void()> loaded) = 0;
  // Prints the window's page into the PDF file; done runs once, with nothing on success or the
  // error text (the window is gone: "нет доступа к вебвью: …"; the engine failed: "движок печати
  // вернул ошибку: …").
  virtual void print(const std::string &label, const std::filesystem::path &pdf,
                     std::function<void(std::optional<std::string>)> done) = 0;
  // Closes the window for good; nothing when it is gone already.
  virtual void close(const std::string &label) = 0;
};

// "file://" and the path's bytes percent-encoded (all but unreserved characters and "/");
// nothing for a relative path.
std::optional<std::string> file_url(const std::filesystem::path &path);

// The print folder below the cache folder, made 0700; emptied at start-up, since what a job cut
// short leaves behind is note text in the clear. A link in its place is never followed: it is
// replaced by a fresh private folder, and what it pointed to is left alone.
std::filesystem::path print_folder(const Paths &paths);
void clear_print_folder(const Paths &paths);

// The job's one answer: the PDF's bytes or the error text; called on a worker of the pool.
using PrintDone = std::function<void(std::variant<Bytes, std::string>)>;

// Starts a print job (call it on the main thread) and answers through done once. The job waits
// for the window and the print engine on the main loop, not on a thread; at most two print
// windows are open at once, later jobs wait their turn and their time limits start with their
// window; `keep` holds the engine
// for as long as the job runs.
void render_html_to_pdf(Host &host, PrintEngine &engine, std::string html, PrintLimits limits, PrintDone done,
                        std::shared_ptr<PrintEngine> keep = nullptr);

// 20 s and 120 s; the test executable may take shorter limits from its environment.
PrintLimits print_limits_of_this_build();

// The platform's engine and limits, installed once at start-up.
void install_print_engine(std::shared_ptr<PrintEngine> engine, PrintLimits limits);
// A later command: answered when the job ends, holding no worker while it waits.
void pdf_render_command(std::shared_ptr<const Request> request, Host &host, Responder respond);

} // namespace pernoka
