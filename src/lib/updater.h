// The updater facility of the page: "plugin:updater|check" finds a newer signed release,
// "download" fetches and verifies it, "install" puts it in place of this program,
// "download_and_install" does both; "plugin:resources|close" releases what a check found.
// It fails closed: without a readable public key, over anything but HTTPS, with a signature that
// does not verify or comes from another key, or for a version not above the running one, nothing
// is installed, and nothing reaches the install location before the whole download verified.
// Only a self-owned install (an AppImage or a program file in the user's own folder) updates
// itself; any other answers that there is no update.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "event_hub.h"
#include "facilities.h"
#include "update_http.h"

namespace pernoka {

inline constexpr const char *kUpdaterProgressEvent = "updater://download-progress";

struct UpdaterConfig {
  std::string endpoint_template; // with "{{target}}" and "{{current_version}}"
  std::string pubkey;            // minisign public key
  std::string current_version;   // "0.2.0"
  std::string target = "linux";
  std::string arch;
  std::optional<std::filesystem::path> install_target; // none: this install does not update itself
};

class Updater {
 public:
  Updater(UpdaterConfig config, HttpClient &http, EventHub &events)
      : config_(std::move(config)), http_(http), events_(events) {}

  // null, or {rid, currentVersion, version, notes, pubDate, url}.
  Answer check();
  Answer download(double rid);
  Answer install(double rid);
  Answer download_and_install(double rid);
  // Releases an update; an unknown id is no failure.
  void close(double rid);

  const UpdaterConfig &config() const { return config_; }

 private:
  struct Pending {
    std::string version, url, signature;
    std::optional<Bytes> verified; // the downloaded bundle once its signature held
  };
  std::shared_ptr<Pending> find(double rid);
  std::optional<std::string> fetch(std::uint64_t rid, Pending &pending);

  UpdaterConfig config_;
  HttpClient &http_;
  EventHub &events_;
  std::mutex mutex_;
  std::map<std::uint64_t, std::shared_ptr<Pending>> pending_;
  std::uint64_t next_rid_ = 1;
};

// The configuration of this build from the application context (the updater's plugin settings
// and the package version), with the test environment's settings in the test executable.
UpdaterConfig updater_config(const AppContext &context, std::optional<std::filesystem::path> install_target);

void install_updater_facility(Facilities &facilities, Updater &updater);

} // namespace pernoka
