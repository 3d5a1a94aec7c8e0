/*
 * Keeps the page's stores in two maps under one mutex, name to id and id to store, and offers them
 * to the page as commands. Commands that work on a store's content carry the id that load
 * answered, and store_of turns it back into the store. No entry is ever removed, so an id stays
 * good as long as the registry lives. Changes that a store reports go out as events, and the
 * destructor flushes whatever was loaded.
 */
#include "store_facility.h"

#include <stdexcept>

#include "args.h"
#include "event_hub.h"

namespace pernoka {

StoreRegistry::~StoreRegistry() { flush_all(); }

std::uint64_t StoreRegistry::load(const std::string &name) {
  // The name is joined to the data folder, so a slash could lead elsewhere, and a zero byte would
  // cut the name short wherever it is read as a C string.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos) {
    throw std::runtime_error("недопустимое имя хранилища: " + name);
  }
  // Held from the lookup to the insertion, so two threads asking for one name cannot make two
  // stores over the same file.
  std::lock_guard lock(mutex_);
  if (auto it = names_.find(name); it != names_.end()) return it->second;
  auto store = std::make_shared<JsonStore>(host_.paths.data / name, host_.main);
  EventHub *events = &host_.events;
  // The callback keeps the hub's address and a copy of the name, not the registry, so the hub must
  // outlive the stores.
  store->on_change([events, name](const std::string &key, const std::optional<Json> &value) {
    // A key that is gone and a key set to null both carry null as value; only exists tells them
    // apart.
    events->emit("store://change",
                 Json{{"path", name}, {"key", key}, {"value", value ? *value : Json(nullptr)}, {"exists", value.has_value()}});
  });
  std::uint64_t rid = next_++;
  stores_[rid] = store;
  names_[name] = rid;
  return rid;
}

std::shared_ptr<JsonStore> StoreRegistry::find(std::uint64_t rid) const {
  std::lock_guard lock(mutex_);
  auto it = stores_.find(rid);
  return it == stores_.end() ? nullptr : it->second;
}

std::shared_ptr<JsonStore> StoreRegistry::by_name(const std::string &name) const {
  std::lock_guard lock(mutex_);
  auto it = names_.find(name);
  return it == names_.end() ? nullptr : stores_.at(it->second);
}

void StoreRegistry::flush_all() {
  std::map<std::uint64_t, std::shared_ptr<JsonStore>> all;
  {
    // Only the copying needs the lock; the flushing runs on the copy, so lookups need not wait for
    // it.
    std::lock_guard lock(mutex_);
    all = stores_;
  }
  for (auto &[rid, store] : all) store->flush();
}

namespace {

std::shared_ptr<JsonStore> store_of(const StoreRegistry &stores, const Request &r) {
  double rid = arg_number(r, "rid");
  auto store = stores.find(static_cast<std::uint64_t>(rid));
  if (!store) throw std::runtime_error("хранилище не загружено");
  return store;
}

} // namespace

void install_store_facility(Facilities &f, StoreRegistry &stores) {
  using M = RunMode;
  StoreRegistry *s = &stores;
  f.add("plugin:store|load", M::Main, [s](const Request &r, Host &) {
    return Answer::of(s->load(arg_text(r, "path")));
  });
  f.add("plugin:store|get_store", M::Main, [s](const Request &r, Host &) {
    auto store = s->by_name(arg_text(r, "path"));
    // load would create a store for an unknown name, so by_name decides first; after that load
    // merely answers the existing id.
    return store ? Answer::of(s->load(arg_text(r, "path"))) : Answer::null();
  });
  f.add("plugin:store|get", M::Main, [s](const Request &r, Host &) {
    auto store = store_of(*s, r);
    auto value = store->get(arg_text(r, "key"));
    // A stored null answers [null, true], a missing key [null, false].
    return Answer::of(Json::array({value ? *value : Json(nullptr), value.has_value()}));
  });
  f.add("plugin:store|set", M::Main, [s](const Request &r, Host &) {
    auto store = store_of(*s, r);
    store->set(arg_text(r, "key"), arg_value(r, "value"));
    return Answer::null();
  });
  f.add("plugin:store|has", M::Main, [s](const Request &r, Host &) {
    return Answer::of(store_of(*s, r)->has(arg_text(r, "key")));
  });
  f.add("plugin:store|delete", M::Main, [s](const Request &r, Host &) {
    return Answer::of(store_of(*s, r)->erase(arg_text(r, "key")));
  });
  f.add("plugin:store|clear", M::Main, [s](const Request &r, Host &) {
    store_of(*s, r)->clear();
    return Answer::null();
  });
  f.add("plugin:store|reset", M::Main, [s](const Request &r, Host &) {
    store_of(*s, r)->clear();
    return Answer::null();
  });
  f.add("plugin:store|keys", M::Main, [s](const Request &r, Host &) { return Answer::of(store_of(*s, r)->keys()); });
  f.add("plugin:store|values", M::Main, [s](const Request &r, Host &) {
    Json out = Json::array();
    for (const auto &e : store_of(*s, r)->entries()) out.push_back(e[1]);
    return Answer::of(out);
  });
  f.add("plugin:store|entries", M::Main, [s](const Request &r, Host &) { return Answer::of(store_of(*s, r)->entries()); });
  f.add("plugin:store|length", M::Main, [s](const Request &r, Host &) { return Answer::of(store_of(*s, r)->size()); });
  f.add("plugin:store|save", M::Main, [s](const Request &r, Host &) {
    store_of(*s, r)->save();
    return Answer::null();
  });
  f.add("plugin:store|reload", M::Main, [s](const Request &r, Host &) {
    store_of(*s, r)->reload();
    return Answer::null();
  });
}

} // namespace pernoka
