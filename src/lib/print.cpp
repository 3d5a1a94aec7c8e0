#include "print.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "args.h"
#include "atomic_file.h"
#include "os_error.h"
#include "update_test_settings.h"

namespace pernoka {
namespace {

// A one-shot channel: the first value is kept, later sends and sends after the job stopped
// waiting are dropped.
template <class T>
class OneShot {
 public:
  void send(T value) {
    std::lock_guard lock(mutex_);
    if (sent_) return;
    sent_ = true;
    promise_.set_value(std::move(value));
  }
  std::optional<T> wait_for(unsigned ms) {
    if (future_.wait_for(std::chrono::milliseconds(ms)) != std::future_status::ready) return std::nullopt;
    return future_.get();
  }

 private:
  std::mutex mutex_;
  bool sent_ = false;
  std::promise<T> promise_;
  std::future<T> future_ = promise_.get_future();
};

std::optional<std::string> ensure_folder(const std::filesystem::path &folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder.parent_path(), ec);
  if (ec) return path_error(folder.string(), ec.value());
  if (::mkdir(folder.c_str(), 0700) != 0) {
    if (errno != EEXIST) return path_error(folder.string(), errno);
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) return path_error(folder.string(), errno);
    if (!S_ISDIR(st.st_mode)) return path_error(folder.string(), ENOTDIR);
  }
  return std::nullopt;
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
  ::chmod(folder.c_str(), 0700);
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    std::error_code ignored;
    std::filesystem::remove_all(it->path(), ignored);
  }
}

std::variant<Bytes, std::string> render_html_to_pdf(Host &host, PrintEngine &engine, const std::string &html,
                                                    PrintLimits limits) {
  if (host.paths.cache.empty()) return std::string("нет кэш-каталога приложения: путь не задан");
  const auto folder = print_folder(host.paths);
  if (auto error = ensure_folder(folder)) return *error;
  const std::string n = nanos_since_epoch();
  const auto page = folder / (n + ".html");
  const auto pdf = folder / (n + ".pdf");
  const std::string label = "print-" + n;
  if (auto error = write_page(page, html)) return *error;

  auto cleanup = [&] {
    std::error_code ignored;
    std::filesystem::remove(page, ignored);
    std::filesystem::remove(pdf, ignored);
  };
  auto url = file_url(page);
  if (!url) {
    cleanup();
    return "некорректный путь " + page.string();
  }

  auto loaded = std::make_shared<OneShot<bool>>();
  auto opened = host.main.call([&]() -> std::optional<std::string> {
    return engine.open(label, *url, [loaded] { loaded->send(true); });
  });
  if (opened) {
    cleanup();
    return "не удалось открыть окно печати: " + *opened;
  }
  auto close_window = [&] { host.main.post([&engine, label] { engine.close(label); }); };
  if (!loaded->wait_for(limits.load_ms)) {
    close_window();
    cleanup();
    return std::string("печатный документ не успел загрузиться");
  }

  auto printed = std::make_shared<OneShot<std::optional<std::string>>>();
  host.main.post([&engine, label, pdf, printed] {
    engine.print(label, pdf, [printed](std::optional<std::string> result) { printed->send(std::move(result)); });
  });
  auto result = printed->wait_for(limits.print_ms);
  close_window();
  std::variant<Bytes, std::string> answer;
  if (!result) {
    answer = std::string("печать не завершилась за отведённое время");
  } else if (*result) {
    answer = **result;
  } else {
    answer = read_pdf(pdf);
  }
  cleanup();
  return answer;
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

Answer pdf_render_command(const Request &r, Host &host) {
  std::string html = arg_text(r, "html");
  std::shared_ptr<PrintEngine> engine;
  PrintLimits limits;
  {
    std::lock_guard lock(g_mutex);
    engine = g_engine;
    limits = g_limits;
  }
  if (!engine) return Answer::fail("не удалось открыть окно печати: печать недоступна в этой сборке");
  auto result = render_html_to_pdf(host, *engine, html, limits);
  if (auto *error = std::get_if<std::string>(&result)) return Answer::fail(*error);
  return Answer::raw_bytes(std::move(std::get<Bytes>(result)));
}

} // namespace pernoka
