/*
 * Joins three separate page calls by a numeric id: a check stores the server's offer under a new
 * id, a download fills that entry with verified bytes, and an install hands those bytes to
 * install_bundle. The entries share one map behind a mutex, held while the map is read or changed
 * but not during network or disk work. An install needs a successful download first, and an entry
 * stays in the map until it is closed.
 */
#include "updater.h"

#include <cmath>

#include "args.h"
#include "minisign.h"
#include "semver.h"
#include "update_install.h"
#include "update_manifest.h"
#include "update_test_settings.h"

namespace pernoka {
namespace {

constexpr std::uint64_t kManifestLimit = 1 << 20;           // 1 MiB
constexpr std::uint64_t kBundleLimit = 1024ull << 20;       // 1 GiB
constexpr std::uint64_t kProgressStep = 256 << 10;          // 256 KiB

// Ids arrive from the page as doubles. NaN fails the negated comparison, 1.5 differs from its
// floor, and values above 2^53 - 1, where doubles no longer hold every integer, are refused, so
// the cast is exact.
std::optional<std::uint64_t> rid_of(double rid) {
  if (!(rid >= 1) || rid != std::floor(rid) || rid > 9007199254740991.0) return std::nullopt;
  return static_cast<std::uint64_t>(rid);
}

} // namespace

// The configuration is checked before the request, so a broken one fails without touching the
// network. Null means there is nothing to offer; a failure means the question could not be
// answered.
Answer Updater::check() {
  if (!config_.install_target) return Answer::null(); // installed by a package manager: it updates it
  if (config_.pubkey.empty()) return Answer::fail("обновления не настроены: нет открытого ключа");
  if (!parse_minisign_key(config_.pubkey)) return Answer::fail("обновления не настроены: открытый ключ не читается");
  auto current = parse_semver(config_.current_version);
  if (!current) return Answer::fail("текущая версия не читается: " + config_.current_version);
  const std::string url = update_endpoint(config_.endpoint_template, config_.target, config_.arch, config_.current_version);
  if (!is_https_url(url)) return Answer::fail("адрес обновлений не HTTPS");

  auto got = http_.get(url, kManifestLimit, nullptr);
  if (auto *error = std::get_if<std::string>(&got)) return Answer::fail("сервер обновлений недоступен: " + *error);
  auto &response = std::get<HttpResponse>(got);
  // 204 carries no body, so it has to be handled before the manifest is parsed.
  if (response.status == 204) return Answer::null();
  if (response.status != 200) return Answer::fail("сервер обновлений ответил " + std::to_string(response.status));
  auto parsed = parse_update_manifest(std::string(response.body.begin(), response.body.end()));
  if (auto *error = std::get_if<std::string>(&parsed)) return Answer::fail(*error);
  auto &manifest = std::get<UpdateManifest>(parsed);
  auto offered = parse_semver(manifest.version);
  if (!offered) return Answer::fail("версия обновления не читается: " + manifest.version);
  // Equal versions count as no update: a running 0.2.0 gets null when offered 0.2.0 or 0.1.9, so a
  // check does not offer a downgrade.
  if (compare_semver(*offered, *current) <= 0) return Answer::null();
  const std::string key = update_platform_key(config_.target, config_.arch);
  auto platform = manifest.platforms.find(key);
  if (platform == manifest.platforms.end() || platform->second.url.empty() || platform->second.signature.empty()) {
    return Answer::fail("в обновлении нет сборки для " + key);
  }

  // A successful check makes a new entry even for a release found before, so closing one id leaves
  // the others alone.
  auto pending = std::make_shared<Pending>();
  pending->version = manifest.version;
  pending->url = platform->second.url;
  pending->signature = platform->second.signature;
  std::uint64_t rid;
  {
    std::lock_guard lock(mutex_);
    rid = next_rid_++;
    pending_[rid] = pending;
  }
  return Answer::of(Json{{"rid", rid},
                         {"currentVersion", config_.current_version},
                         {"version", manifest.version},
                         {"notes", manifest.notes},
                         {"pubDate", manifest.pub_date},
                         {"url", pending->url}});
}

// Hands out shared ownership: a close during a running download removes the map entry, while the
// caller's copy stays valid until it is done.
std::shared_ptr<Updater::Pending> Updater::find(double rid) {
  auto id = rid_of(rid);
  if (!id) return nullptr;
  std::lock_guard lock(mutex_);
  auto it = pending_.find(*id);
  return it == pending_.end() ? nullptr : it->second;
}

// Returns the error text, or nothing on success. Key and signature are parsed before the transfer,
// so an unreadable one costs no download.
std::optional<std::string> Updater::fetch(std::uint64_t rid, Pending &pending) {
  if (!is_https_url(pending.url)) return std::string("адрес загрузки обновления не HTTPS");
  auto key = parse_minisign_key(config_.pubkey);
  if (!key) return std::string("обновления не настроены: открытый ключ не читается");
  auto signature = parse_minisign_signature(pending.signature);
  if (!signature) return std::string("подпись обновления не читается");

  // Progress reaches the page in steps of at least kProgressStep bytes, the rest before "Finished".
  std::uint64_t unsent = 0;
  // Chunks of 100 KiB add up to 100, 200, then 300 KiB, which passes the 256 KiB step and sends
  // one event of 307200 bytes. The counter then restarts at zero, so no byte is reported twice.
  auto send_progress = [&] {
    if (unsent == 0) return;
    events_.emit(kUpdaterProgressEvent, Json{{"rid", rid}, {"event", "Progress"}, {"chunkLength", unsent}});
    unsent = 0;
  };
  HttpProgress progress;
  progress.started = [&](std::uint64_t total) {
    events_.emit(kUpdaterProgressEvent, Json{{"rid", rid}, {"event", "Started"},
                                             {"contentLength", total ? Json(total) : Json(nullptr)}});
  };
  progress.received = [&](std::uint64_t chunk) {
    unsent += chunk;
    if (unsent >= kProgressStep) send_progress();
  };
  auto got = http_.get(pending.url, kBundleLimit, &progress);
  if (auto *error = std::get_if<std::string>(&got)) return "не удалось загрузить обновление: " + *error;
  auto &response = std::get<HttpResponse>(got);
  if (response.status != 200) return "сервер обновлений ответил " + std::to_string(response.status);
  send_progress();
  // Sent before the signature check: it tells the page that the transfer ended, not that the
  // bundle was accepted. That verdict is the command's answer.
  events_.emit(kUpdaterProgressEvent, Json{{"rid", rid}, {"event", "Finished"}});
  if (auto reason = minisign_verify(*key, *signature, response.body)) return "подпись обновления не сходится: " + *reason;
  // The signature holds; its trusted comment must name this very release, or an older signed
  // bundle could be offered as a newer version.
  if (auto reason = check_signed_release(signature->trusted_comment, pending.version, bundle_file_name(pending.url))) {
    return "подпись обновления не сходится: " + *reason;
  }
  // Set here alone, after both checks; install relies on this and does not verify again.
  pending.verified = std::move(response.body);
  return std::nullopt;
}

Answer Updater::download(double rid) {
  auto pending = find(rid);
  if (!pending) return Answer::fail("обновление не найдено");
  if (auto error = fetch(*rid_of(rid), *pending)) return Answer::fail(*error);
  return Answer::null();
}

Answer Updater::install(double rid) {
  auto pending = find(rid);
  if (!pending) return Answer::fail("обновление не найдено");
  if (!pending->verified) return Answer::fail("обновление не загружено");
  if (!config_.install_target) return Answer::fail("эта установка не обновляется сама");
  if (auto error = install_bundle(*config_.install_target, *pending->verified)) return Answer::fail(*error);
  return Answer::null();
}

Answer Updater::download_and_install(double rid) {
  Answer downloaded = download(rid);
  if (!downloaded.ok()) return downloaded;
  // Looks the id up again, so an update closed between the two steps is answered as not found.
  return install(rid);
}

void Updater::close(double rid) {
  auto id = rid_of(rid);
  if (!id) return;
  std::lock_guard lock(mutex_);
  pending_.erase(*id);
}

// Plugin settings that are absent or of the wrong type are passed over without an error here;
// check reports an empty key later. Of several endpoints the first one counts. Test settings are
// applied last so that they override the plugin values and the given install target.
UpdaterConfig updater_config(const AppContext &context, std::optional<std::filesystem::path> install_target) {
  UpdaterConfig c;
  const Json &plugins = context.config.plugins;
  if (plugins.contains("updater") && plugins["updater"].is_object()) {
    const Json &u = plugins["updater"];
    if (u.contains("endpoints") && u["endpoints"].is_array() && !u["endpoints"].empty() && u["endpoints"][0].is_string()) {
      c.endpoint_template = u["endpoints"][0].get<std::string>();
    }
    if (u.contains("pubkey") && u["pubkey"].is_string()) c.pubkey = u["pubkey"].get<std::string>();
  }
  c.current_version = context.package.version;
  c.arch = update_arch();
  c.install_target = std::move(install_target);
  if (const TestBuildSettings *t = test_build_settings()) {
    if (!t->update_endpoint.empty()) c.endpoint_template = t->update_endpoint;
    if (!t->update_pubkey.empty()) c.pubkey = t->update_pubkey;
    if (!t->install_target.empty()) c.install_target = t->install_target;
  }
  return c;
}

// The handlers keep a plain pointer, so the updater must outlive the facilities. Close runs on the
// main thread and the other updater commands as tasks, hence the mutex around the map.
void install_updater_facility(Facilities &f, Updater &updater) {
  Updater *u = &updater;
  using M = RunMode;
  f.add("plugin:updater|check", M::Task, [u](const Request &, Host &) { return u->check(); });
  f.add("plugin:updater|download", M::Task,
        [u](const Request &r, Host &) { return u->download(arg_number(r, "rid")); });
  f.add("plugin:updater|install", M::Task, [u](const Request &r, Host &) { return u->install(arg_number(r, "rid")); });
  f.add("plugin:updater|download_and_install", M::Task,
        [u](const Request &r, Host &) { return u->download_and_install(arg_number(r, "rid")); });
  f.add("plugin:resources|close", M::Main, [u](const Request &r, Host &) {
    u->close(arg_number(r, "rid"));
    return Answer::null();
  });
}

} // namespace pernoka
