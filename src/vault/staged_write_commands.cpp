/*
 * Turns four page requests into calls on one shared StagedWrites, so that a large file can arrive
 * in parts. Each handler reads its headers, finds the root with write_root and only then touches
 * the writes; the first failure becomes the answer. Begin hands out a handle that part, finish and
 * abort take back. Sweeps run inside the handlers and also from a timer that begin starts and that
 * rearms itself while writes stay open.
 */
#include "staged_write_commands.h"

#include <algorithm>
#include <atomic>
#include <charconv>

#include "lib/path_header.h"
#include "lib/task_pool.h"
#include "lib/utf8.h"
#include "path_rules.h"
#include "vault_commands.h"

namespace pernoka {
namespace {

Answer refuse(const std::string &text) { return Answer::fail(lossy_utf8(text)); }

// The writes and the timer that ends those left behind.
struct Staged : std::enable_shared_from_this<Staged> {
  explicit Staged(std::shared_ptr<StagedWrites> w) : writes(std::move(w)) {}
  std::shared_ptr<StagedWrites> writes;
  std::atomic<bool> armed{false};

  // At most one timer is pending: the exchange lets a single caller through, and armed stays true
  // until the sweep has run. The count is tested first, so with nothing open the flag is left
  // alone and a later begin can still arm.
  void arm(Host &host) {
    if (writes->open_count() == 0 || armed.exchange(true)) return;
    // A quarter of the idle limit, but at least 1: a limit of 3 gives 3 / 4 = 0, raised to 1.
    const auto period = static_cast<unsigned>(std::max<long long>(1, writes->limits().idle.count() / 4));
    std::weak_ptr<Staged> weak = weak_from_this();
    host.main.after(period, [weak, &host] {
      // Removing a large file takes a while: off the main loop.
      host.pool.spawn([weak, &host] {
        auto self = weak.lock();
        if (!self) return;
        self->writes->sweep(host.vault);
        // Cleared before arm, which would otherwise see true and return, ending the timer while
        // writes are open. If a begin arms in between, it wins the exchange and the call below
        // does nothing.
        self->armed = false;
        self->arm(host);
      });
    });
  }
};

Outcome<std::string> handle_of(const Request &r) {
  auto value = r.header(kVaultWriteHeader);
  if (!value || !header_value_ok(*value) || value->empty()) return Outcome<std::string>::fail(missing_header_text(kVaultWriteHeader));
  return Outcome<std::string>::ok(*value);
}

// Accepts a value only when from_chars consumes it whole: "12" gives 12, while "12x" stops early,
// "-1" matches nothing for an unsigned type, and a number past 64 bits is out of range.
Outcome<std::uint64_t> number_of(const Request &r, const char *name) {
  auto value = r.header(name);
  if (!value || !header_value_ok(*value)) return Outcome<std::uint64_t>::fail(missing_header_text(name));
  std::uint64_t n = 0;
  const char *end = value->data() + value->size();
  auto [at, ec] = std::from_chars(value->data(), end, n);
  if (value->empty() || ec != std::errc() || at != end) {
    return Outcome<std::uint64_t>::fail(std::string("недопустимое число в заголовке ") + name + ": " + *value);
  }
  return Outcome<std::uint64_t>::ok(n);
}

Answer begin(const Request &r, Host &host, Staged &staged) {
  auto relative = path_header(r, kVaultPathHeader);
  if (!relative) return refuse(relative.error);
  if (!r.raw) return refuse("тело запроса должно быть бинарным");
  if (!r.body.empty()) return refuse("у vault_write_begin нет тела: байты идут в vault_write_part");
  auto root = write_root(r, host);
  if (!root) return refuse(root.error);
  auto target = resolve_in_vault(root.value->path, *relative.value);
  if (!target) return refuse(target.error);
  staged.writes->sweep(host.vault);
  auto handle = staged.writes->begin(*root.value, *target.value);
  if (!handle) return refuse(handle.error);
  // Comes after begin, since arm does nothing while no write is open.
  staged.arm(host);
  return Answer::of(*handle.value);
}

Answer part(const Request &r, Host &host, Staged &staged) {
  auto handle = handle_of(r);
  if (!handle) return refuse(handle.error);
  auto offset = number_of(r, kVaultOffsetHeader);
  if (!offset) return refuse(offset.error);
  if (!r.raw) return refuse("тело запроса должно быть бинарным");
  auto root = write_root(r, host);
  if (!root) return refuse(root.error);
  staged.writes->sweep(host.vault);
  if (auto failed = staged.writes->part(*handle.value, *root.value, *offset.value, r.body)) return refuse(*failed);
  return Answer::null();
}

Answer finish(const Request &r, Host &host, Staged &staged) {
  auto handle = handle_of(r);
  if (!handle) return refuse(handle.error);
  auto size = number_of(r, kVaultSizeHeader);
  if (!size) return refuse(size.error);
  auto root = write_root(r, host);
  if (!root) return refuse(root.error);
  staged.writes->sweep(host.vault);
  if (auto failed = staged.writes->finish(*handle.value, *root.value, *size.value)) return refuse(*failed);
  return Answer::null();
}

Answer abort_write(const Request &r, Host &host, Staged &staged) {
  auto handle = handle_of(r);
  if (!handle) return refuse(handle.error);
  auto root = write_root(r, host);
  if (!root) return refuse(root.error);
  staged.writes->abort(*handle.value, *root.value);
  staged.writes->sweep(host.vault);
  return Answer::null();
}

} // namespace

void install_staged_write_commands(Dispatcher &d, std::shared_ptr<StagedWrites> writes) {
  // Must be owned by a shared_ptr: arm takes weak_from_this, which is empty otherwise, and the
  // timer's sweep would never run. The four handlers share this object and so one timer flag.
  auto staged = std::make_shared<Staged>(std::move(writes));
  // On the pool: each writes to or flushes the disk.
  d.add("vault_write_begin", RunMode::Task, [staged](const Request &r, Host &h) { return begin(r, h, *staged); });
  d.add("vault_write_part", RunMode::Task, [staged](const Request &r, Host &h) { return part(r, h, *staged); });
  d.add("vault_write_finish", RunMode::Task, [staged](const Request &r, Host &h) { return finish(r, h, *staged); });
  d.add("vault_write_abort", RunMode::Task, [staged](const Request &r, Host &h) { return abort_write(r, h, *staged); });
}

} // namespace pernoka
