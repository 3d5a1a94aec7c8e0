#include "print.h"

#include <cerrno>
#include <dirent.h>
#include <deque>
#include <map>
#include <vector>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "args.h"
#include "atomic_file.h"
#include "os_error.h"
#include "task_pool.h"
#include "update_test_settings.h"

namespace pernoka {
namespace {

// Makes the print folder a private folder of this user's own: a link standing in its place (or
// anything else that is no folder) is removed, never followed, and a fresh folder made.
std::optional<std::string> ensure_folder(const std::filesystem::path &folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder.parent_path(), ec);
  if (ec) return path_error(folder.string(), ec.value());
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (::mkdir(folder.c_str(), 0700) == 0) return std::nullopt;
    if (errno != EEXIST) return path_error(folder.string(), errno);
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0) {
      if (errno == ENOENT) continue; // gone meanwhile: made afresh
      return path_error(folder.string(), errno);
    }
    if (S_ISDIR(st.st_mode)) {
      if (st.st_uid != ::geteuid()) return path_error(folder.string(), EPERM);
      return std::nullopt;
    }
    if (!S_ISLNK(st.st_mode)) return path_error(folder.string(), ENOTDIR);
    if (::unlink(folder.c_str()) != 0 && errno != ENOENT) return path_error(folder.string(), errno);
  }
  return path_error(folder.string(), EEXIST);
}

// Removes everything inside the open folder, walking with descriptors (never through a link,
// without recursion), so nothing outside it is touched whatever stands in it.
void empty_folder(int folder) {
  struct Level {
    int fd;
    DIR *listing;
  };
  std::vector<Level> stack;
  auto push = [&stack](int fd) {
    DIR *listing = ::fdopendir(fd);
    if (!listing) {
      ::close(fd);
      return false;
    }
    stack.push_back({fd, listing});
    return true;
  };
  int copy = ::dup(folder);
  if (copy < 0 || !push(copy)) return;
  std::vector<std::string> names; // of the folders emptied, to remove on the way back up
  while (!stack.empty()) {
    Level &top = stack.back();
    dirent *entry = ::readdir(top.listing);
    if (!entry) {
      ::closedir(top.listing);
      stack.pop_back();
      if (!stack.empty()) {
        ::unlinkat(stack.back().fd, names.back().c_str(), AT_REMOVEDIR);
        names.pop_back();
      }
      continue;
    }
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (::unlinkat(top.fd, name.c_str(), 0) == 0) continue;
    if (errno != EISDIR && errno != EPERM) continue;
    if (stack.size() >= 64) continue; // what lies deeper stays; it names nothing of a job
    int sub = ::openat(top.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) continue;
    if (push(sub)) names.push_back(name);
  }
}

std::optional<std::string> write_page(const std::filesystem::path &file, const std::string &html) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return path_error(file.string(), errno);
  const char *p = html.data();
  std::size_t left = html.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      ::close(fd);
      return path_error(file.string(), err);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) return path_error(file.string(), errno);
  return std::nullopt;
}

std::variant<Bytes, std::string> read_pdf(const std::filesystem::path &file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return path_error(file.string(), errno);
  Bytes out;
  std::uint8_t buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      ::close(fd);
      return path_error(file.string(), err);
    }
    if (n == 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  ::close(fd);
  return out;
}

std::mutex g_mutex;
std::shared_ptr<PrintEngine> g_engine;
PrintLimits g_limits;

} // namespace

std::optional<std::string> file_url(const std::filesystem::path &path) {
  const std::string text = path.string();
  if (text.empty() || text[0] != '/') return std::nullopt;
  static const char digits[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : text) {
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                c == '_' || c == '~' || c == '/';
    if (keep) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += digits[c >> 4];
      url += digits[c & 15];
    }
  }
  return url;
}

std::filesystem::path print_folder(const Paths &paths) { return paths.cache / "print"; }

void clear_print_folder(const Paths &paths) {
  if (paths.cache.empty()) return;
  const auto folder = print_folder(paths);
  if (ensure_folder(folder)) return;
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  ::fchmod(fd, 0700);
  empty_folder(fd);
  ::close(fd);
}

namespace {

// Print windows open at once: each is a web view with processes of its own (about 250 MB), so
// further jobs wait their turn, with their page written and holding no thread. Their time limits
// start when their window opens.
constexpr std::size_t kMaxPrintWindows = 2;

struct PrintSlots {
  std::size_t open = 0;
  std::deque<std::function<void()>> waiting;
};
// Per engine; touched on the main thread only.
std::map<const PrintEngine *, PrintSlots> g_slots;

// One print job, driven by the main loop: every step below runs on the main thread (the engine's
// callbacks and the two time limits), and the file work on the pool, so nothing waits meanwhile.
struct PrintJob {
  enum class Step { Loading, Printing, Done };
  Host &host;
  PrintEngine &engine;
  std::shared_ptr<PrintEngine> keep; // the engine outlives the job
  PrintLimits limits;
  std::filesystem::path page, pdf;
  std::string label;
  PrintDone done;
  Step step = Step::Loading;
  std::uint64_t timer = 0;
  bool holds_slot = false;

  PrintJob(Host &h, PrintEngine &e, std::shared_ptr<PrintEngine> k, PrintLimits l, PrintDone d)
      : host(h), engine(e), keep(std::move(k)), limits(l), done(std::move(d)) {}

  // Removes both files on the pool and answers from there.
  static void finish(const std::shared_ptr<PrintJob> &job, std::variant<Bytes, std::string> answer, bool read) {
    job->host.pool.spawn([job, answer = std::move(answer), read]() mutable {
      if (read) answer = read_pdf(job->pdf);
      std::error_code ignored;
      std::filesystem::remove(job->page, ignored);
      std::filesystem::remove(job->pdf, ignored);
      job->done(std::move(answer));
    });
  }

  // Waits for a free window (on the main thread), then opens it.
  static void enqueue(const std::shared_ptr<PrintJob> &job, const std::string &url) {
    PrintSlots &slots = g_slots[&job->engine];
    if (slots.open >= kMaxPrintWindows) {
      slots.waiting.push_back([job, url] { open(job, url); });
      return;
    }
    ++slots.open;
    job->holds_slot = true;
    open(job, url);
  }

  // The job's window is gone: the next waiting job takes its place.
  static void release(const std::shared_ptr<PrintJob> &job) {
    if (!job->holds_slot) return;
    job->holds_slot = false;
    auto it = g_slots.find(&job->engine);
    if (it == g_slots.end()) return;
    PrintSlots &slots = it->second;
    --slots.open;
    if (slots.waiting.empty()) {
      if (slots.open == 0) g_slots.erase(it);
      return;
    }
    auto next = std::move(slots.waiting.front());
    slots.waiting.pop_front();
    ++slots.open;
    // The job taking the slot holds it from now on.
    job->host.main.post(std::move(next));
  }

  static void stop(const std::shared_ptr<PrintJob> &job, std::variant<Bytes, std::string> answer, bool read = false) {
    job->step = Step::Done;
    if (job->timer) job->host.main.cancel(job->timer);
    job->timer = 0;
    // Closed on a later turn of the loop: the engine may be inside its own callback now.
    job->host.main.post([job] {
      job->engine.close(job->label);
      release(job);
    });
    finish(job, std::move(answer), read);
  }

  static void open(const std::shared_ptr<PrintJob> &job, const std::string &url) {
    job->holds_slot = true;
    auto opened = job->engine.open(job->label, url, [weak = std::weak_ptr<PrintJob>(job)] {
      if (auto job = weak.lock()) loaded(job);
    });
    if (opened) {
      job->step = Step::Done;
      release(job);
      finish(job, "не удалось открыть окно печати: " + *opened, false);
      return;
    }
    job->timer = job->host.main.after(job->limits.load_ms, [job] {
      job->timer = 0;
      if (job->step == Step::Loading) stop(job, std::string("печатный документ не успел загрузиться"));
    });
  }

  static void loaded(const std::shared_ptr<PrintJob> &job) {
    if (job->step != Step::Loading) return; // a page may report its end more than once
    job->step = Step::Printing;
    if (job->timer) job->host.main.cancel(job->timer);
    job->timer = job->host.main.after(job->limits.print_ms, [job] {
      job->timer = 0;
      if (job->step == Step::Printing) stop(job, std::string("печать не завершилась за отведённое время"));
    });
    job->engine.print(job->label, job->pdf, [job](std::optional<std::string> result) {
      if (job->step != Step::Printing) return;
      if (result) stop(job, *result);
      else stop(job, Bytes{}, true);
    });
  }
};

} // namespace

void render_html_to_pdf(Host &host, PrintEngine &engine, std::string html, PrintLimits limits, PrintDone done,
                        std::shared_ptr<PrintEngine> keep) {
  auto job = std::make_shared<PrintJob>(host, engine, std::move(keep), limits, std::move(done));
  // The folder and the page are written on the pool, then the window opens on the main thread.
  host.pool.spawn([job, html = std::move(html)] {
    Host &host = job->host;
    if (host.paths.cache.empty()) return job->done(std::string("нет кэш-каталога приложения: путь не задан"));
    const auto folder = print_folder(host.paths);
    if (auto error = ensure_folder(folder)) return job->done(*error);
    const std::string n = nanos_since_epoch();
    job->page = folder / (n + ".html");
    job->pdf = folder / (n + ".pdf");
    job->label = "print-" + n;
    if (auto error = write_page(job->page, html)) return job->done(*error);
    auto url = file_url(job->page);
    if (!url) {
      std::error_code ignored;
      std::filesystem::remove(job->page, ignored);
      return job->done("некорректный путь " + job->page.string());
    }
    host.main.post([job, url = *url] { PrintJob::enqueue(job, url); });
  });
}

PrintLimits print_limits_of_this_build() {
  PrintLimits limits;
  if (const TestBuildSettings *t = test_build_settings()) {
    if (t->print_load_ms) limits.load_ms = t->print_load_ms;
    if (t->print_ms) limits.print_ms = t->print_ms;
  }
  return limits;
}

void install_print_engine(std::shared_ptr<PrintEngine> engine, PrintLimits limits) {
  std::lock_guard lock(g_mutex);
  g_engine = std::move(engine);
  g_limits = limits;
}

void pdf_render_command(std::shared_ptr<const Request> r, Host &host, Responder respond) {
  std::string html = arg_text(*r, "html");
  std::shared_ptr<PrintEngine> engine;
  PrintLimits limits;
  {
    std::lock_guard lock(g_mutex);
    engine = g_engine;
    limits = g_limits;
  }
  if (!engine) return respond(Answer::fail("не удалось открыть окно печати: печать недоступна в этой сборке"));
  PrintEngine &e = *engine;
  render_html_to_pdf(host, e, std::move(html), limits, [respond](std::variant<Bytes, std::string> result) {
    if (auto *error = std::get_if<std::string>(&result)) return respond(Answer::fail(*error));
    respond(Answer::raw_bytes(std::move(std::get<Bytes>(result))));
  }, std::move(engine));
}

} // namespace pernoka
