/*
 * Splits one request body into files and writes them one by one below a vault root. The command
 * settles the header, the root and the whole body first, and a fault there refuses the request
 * before any write. After that each entry adds exactly one element to the answer, whether written,
 * kept or failed, so the caller can match answers to entries by position.
 */
#include "batch_write_commands.h"

#include <cerrno>

#include "lib/path_header.h"
#include "lib/utf8.h"
#include "path_rules.h"
#include "vault_commands.h"
#include "vault_write.h"

namespace pernoka {
namespace {

// Texts may quote raw header or path bytes, so they are made valid UTF-8 before they go into an
// answer.
Answer refuse(const std::string &text) { return Answer::fail(lossy_utf8(text)); }

std::string cut_short_text(std::size_t entry, std::size_t offset) {
  return "пакет записи повреждён: файл " + std::to_string(entry) + " обрывается (байт " + std::to_string(offset) + ")";
}

Json written_entry(const std::optional<WrittenFile> &written) {
  if (!written) return Json{{"size", nullptr}, {"mtime", nullptr}};
  return Json{{"size", written->size}, {"mtime", written->mtime_ms ? Json(*written->mtime_ms) : Json(nullptr)}};
}

Json error_entry(const std::string &text) { return Json{{"error", lossy_utf8(text)}}; }

} // namespace

Outcome<std::vector<BatchEntry>> parse_write_batch(std::span<const std::uint8_t> body) {
  using Result = Outcome<std::vector<BatchEntry>>;
  std::vector<BatchEntry> entries;
  std::size_t at = 0;
  // Reads a length, moves past it and succeeds only if that many bytes remain: 2C 01 00 00 gives
  // 300. Since at never passes the end of the body, the subtractions cannot wrap.
  auto length = [&](std::uint32_t &value) {
    if (body.size() - at < 4) return false;
    value = static_cast<std::uint32_t>(body[at]) | static_cast<std::uint32_t>(body[at + 1]) << 8 |
            static_cast<std::uint32_t>(body[at + 2]) << 16 | static_cast<std::uint32_t>(body[at + 3]) << 24;
    at += 4;
    return body.size() - at >= value;
  };
  while (at < body.size()) {
    // Tested before an entry is read, so a body of exactly 4096 files passes and a 4097th refuses
    // it.
    if (entries.size() == kBatchMaxFiles) {
      return Result::fail("в пакете записи больше " + std::to_string(kBatchMaxFiles) + " файлов");
    }
    // Error texts give the offset where the entry begins, even when it is the second length that
    // is cut short.
    const std::size_t start = at;
    std::uint32_t n = 0;
    if (!length(n)) return Result::fail(cut_short_text(entries.size() + 1, start));
    std::string path(reinterpret_cast<const char *>(body.data() + at), n);
    at += n;
    if (!length(n)) return Result::fail(cut_short_text(entries.size() + 1, start));
    // The path is copied but the bytes are only a view, so the body must outlive the entries.
    entries.push_back({std::move(path), body.subspan(at, n)});
    at += n;
  }
  if (entries.empty()) return Result::fail("пакет записи пуст");
  return Result::ok(std::move(entries));
}

Answer vault_write_batch_command(const Request &r, Host &host) {
  bool replace = true;
  if (auto existing = r.header(kVaultExistingHeader)) {
    if (*existing == "keep") replace = false;
    else if (*existing != "replace") {
      return refuse(std::string("недопустимое значение заголовка ") + kVaultExistingHeader + ": " + *existing +
                    " (нужно keep или replace)");
    }
  }
  if (!r.raw) return refuse("тело запроса должно быть бинарным");
  auto root = write_root(r, host);
  if (!root) return refuse(root.error);
  auto entries = parse_write_batch(r.body);
  if (!entries) return refuse(entries.error);

  Json answers = Json::array();
  for (const BatchEntry &entry : *entries.value) {
    if (!is_valid_utf8(entry.path)) {
      answers.push_back(error_entry("путь не в UTF-8: " + entry.path));
      continue;
    }
    auto target = resolve_in_vault(root.value->path, entry.path);
    if (!target) {
      answers.push_back(error_entry(target.error));
      continue;
    }
    std::optional<WrittenFile> written;
    if (auto failed = write_file_atomically(*root.value, *target.value, entry.bytes, nullptr, &written, replace)) {
      // An existing file counts as kept only in "keep" mode; with "replace" the same code is
      // reported as an ordinary error.
      if (!replace && failed->code == EEXIST) answers.push_back(Json{{"exists", true}});
      else answers.push_back(error_entry(target.value->string() + ": " + failed->text));
      continue;
    }
    answers.push_back(written_entry(written));
  }
  return Answer::of(std::move(answers));
}

void install_batch_write_command(Dispatcher &d) {
  // On the pool: every file is flushed to the disk.
  d.add("vault_write_batch", RunMode::Task, vault_write_batch_command);
}

} // namespace pernoka
