/*
 * Binds global shortcuts over D-Bus and turns the portal's signals into key callbacks.
 * make_portal_key_grabber connects to the session bus, probes the interface and hands the
 * connection to PortalGrabber. A grab makes two round trips, CreateSession and then BindShortcuts,
 * each through request, which sends the call and blocks until the matching Response signal or a
 * timeout. Successful bindings sit in bound_ under mutex_, where on_signal looks them up by
 * session and shortcut id. Ungrabbing removes the entry and closes its session.
 */
#include "hotkeys_portal.h"

#include <gio/gio.h>

#include <atomic>
#include <map>
#include <mutex>
#include <utility>

namespace pernoka {
namespace {

constexpr const char *kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char *kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char *kShortcutsInterface = "org.freedesktop.portal.GlobalShortcuts";
constexpr const char *kRequestInterface = "org.freedesktop.portal.Request";
constexpr const char *kSessionInterface = "org.freedesktop.portal.Session";
// How long a request may wait for its answer: the desktop may be asking the user.
constexpr guint kAnswerTimeoutMs = 180000;
// Limits only the immediate reply that carries the request's handle; the user's decision comes
// later as a signal and has the longer limit above.
constexpr int kCallTimeoutMs = 25000;
// The look at the portal at start-up, which may start it.
constexpr int kProbeTimeoutMs = 5000;

using KeyFn = std::function<void(KeyState)>;

// Takes ownership of error and frees it; a null error gives the generic text.
std::string error_text(GError *error) {
  std::string text = error && error->message ? error->message : "неизвестная ошибка";
  g_clear_error(&error);
  return "портал рабочего стола ответил ошибкой: " + text;
}

// The answer of a portal request: its Response code and results, or the text of what went wrong.
struct Answer {
  std::optional<std::string> error;
  // Starts as a non-zero code, so an answer that was never filled in cannot pass for success,
  // which is code 0.
  guint32 code = 2;
  GVariant *results = nullptr; // owned

  Answer() = default;
  Answer(const Answer &) = delete;
  Answer &operator=(const Answer &) = delete;
  ~Answer() {
    if (results) g_variant_unref(results);
  }
};

// State shared between request and its two callbacks. It lives on request's stack, so request must
// unsubscribe and drain its context before returning.
struct Waiting {
  bool done = false;
  bool timed_out = false;
  guint32 code = 2;
  GVariant *results = nullptr;
};

void on_response(GDBusConnection *, const char *, const char *, const char *, const char *, GVariant *params,
                 gpointer data) {
  auto *w = static_cast<Waiting *>(data);
  // The first well-formed answer wins. A second one would overwrite results and leak the earlier
  // reference.
  if (w->done || !g_variant_is_of_type(params, G_VARIANT_TYPE("(ua{sv})"))) return;
  // The @ in the format yields a new reference to the dictionary, which Waiting holds until
  // request passes it on or releases it.
  g_variant_get(params, "(u@a{sv})", &w->code, &w->results);
  w->done = true;
}

gboolean on_answer_timeout(gpointer data) {
  auto *w = static_cast<Waiting *>(data);
  // Setting the flag is enough: dispatching this source ends the blocking iteration in request,
  // whose loop then sees it.
  w->timed_out = true;
  return G_SOURCE_REMOVE;
}

// Finishes the asynchronous Close call so that its reply is released. A failure is ignored, as the
// binding has already been dropped on this side.
void on_closed(GObject *source, GAsyncResult *result, gpointer) {
  GVariant *reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  if (reply) g_variant_unref(reply);
}

class PortalGrabber final : public KeyGrabber {
 public:
  // Takes over the caller's reference to bus. GDBus delivers signals to the thread-default context
  // in force at subscription, so the constructing thread decides where key callbacks run.
  explicit PortalGrabber(GDBusConnection *bus) : bus_(bus) {
    activated_ = g_dbus_connection_signal_subscribe(bus_, kPortalName, kShortcutsInterface, "Activated", kPortalPath,
                                                    nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_signal, this, nullptr);
    deactivated_ = g_dbus_connection_signal_subscribe(bus_, kPortalName, kShortcutsInterface, "Deactivated",
                                                      kPortalPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_signal,
                                                      this, nullptr);
  }
  ~PortalGrabber() override {
    // Both subscriptions carry a plain pointer to this object, so they end before the connection
    // reference is dropped.
    g_dbus_connection_signal_unsubscribe(bus_, activated_);
    g_dbus_connection_signal_unsubscribe(bus_, deactivated_);
    g_object_unref(bus_);
  }
  PortalGrabber(const PortalGrabber &) = delete;
  PortalGrabber &operator=(const PortalGrabber &) = delete;

  // Blocks for as long as the user takes to answer, up to the timeouts of two requests. mutex_ is
  // not held meanwhile, so on_signal keeps serving the shortcuts already bound.
  std::optional<std::string> grab(const Accelerator &acc, KeyFn on_key) override {
    std::string session;
    if (auto error = create_session(session)) return error;
    // The accelerator's portal text serves as the shortcut's id and also as its preferred trigger.
    std::string id = acc.portal();
    if (auto error = bind(session, id, acc.portal())) {
      // A session without its shortcut is of no use, so it is closed rather than left open in the
      // portal.
      close_session(session);
      return error;
    }
    std::lock_guard lock(mutex_);
    // The entry is stored only after the bind succeeded; a signal arriving earlier finds no match
    // and is dropped.
    bound_[acc] = Bound{session, id, std::make_shared<KeyFn>(std::move(on_key))};
    return std::nullopt;
  }

  void ungrab(const Accelerator &acc) override {
    std::string session;
    {
      std::lock_guard lock(mutex_);
      auto it = bound_.find(acc);
      if (it == bound_.end()) return;
      // Copied out before erase destroys the entry, so that the D-Bus call can be made after the
      // lock is released.
      session = it->second.session;
      bound_.erase(it);
    }
    close_session(session);
  }

 private:
  struct Bound {
    std::string session;
    std::string id;
    std::shared_ptr<KeyFn> on_key;
  };

  static void on_signal(GDBusConnection *, const char *, const char *, const char *, const char *signal,
                        GVariant *params, gpointer data) {
    // Checks the type first, because extracting children with the wrong format is an error in
    // GVariant.
    if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(osta{sv})"))) return;
    const char *session = nullptr;
    const char *id = nullptr;
    // The & formats borrow strings from params, so nothing is freed here and the pointers are
    // valid only during this call.
    g_variant_get_child(params, 0, "&o", &session);
    g_variant_get_child(params, 1, "&s", &id);
    KeyState state = g_strcmp0(signal, "Activated") == 0 ? KeyState::Pressed : KeyState::Released;
    auto *self = static_cast<PortalGrabber *>(data);
    std::shared_ptr<KeyFn> on_key;
    {
      std::lock_guard lock(self->mutex_);
      for (const auto &[acc, bound] : self->bound_) {
        // Both parts must match. The same id can occur in another session, for example one that
        // was closed and then bound again.
        if (bound.session == session && bound.id == id) on_key = bound.on_key;
      }
    }
    // Runs with the mutex released, so the callback may call ungrab without deadlock. The shared
    // pointer keeps the function alive even if that removes its entry.
    if (on_key) (*on_key)(state);
  }

  // The path the portal gives the request of this token.
  std::string request_path(const std::string &token) const {
    // The unique bus name is turned into a path element: ":1.42" loses its colon and becomes
    // "1_42", so token "abc" gives "/org/freedesktop/portal/desktop/request/1_42/abc".
    std::string sender = g_dbus_connection_get_unique_name(bus_);
    if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
    for (char &c : sender) {
      if (c == '.') c = '_';
    }
    std::string path = kPortalPath;
    path.append("/request/").append(sender).append("/").append(token);
    return path;
  }

  // The counter makes each token distinct within this grabber. Two requests with the same token
  // would listen on the same path and could take each other's answer.
  std::string next_token() { return "pernoka" + std::to_string(++tokens_); }

  // Calls a method that answers a request object and waits for the request's Response, in a
  // context of its own so that it works on any thread.
  void request(const char *method, GVariant *params, const std::string &token, Answer &answer) {
    // Must become the thread default before subscribing, as the Response is delivered to the
    // context current at that moment. Only this function iterates it, so the wait does not depend
    // on the main loop.
    GMainContext *context = g_main_context_new();
    g_main_context_push_thread_default(context);
    Waiting waiting;
    std::string path = request_path(token);
    // Listening before the call, so that an early answer is not missed.
    guint sub = g_dbus_connection_signal_subscribe(bus_, kPortalName, kRequestInterface, "Response", path.c_str(),
                                                   nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_response, &waiting,
                                                   nullptr);
    GError *error = nullptr;
    GVariant *reply = g_dbus_connection_call_sync(bus_, kPortalName, kPortalPath, kShortcutsInterface, method, params,
                                                  G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
                                                  nullptr, &error);
    if (!reply) {
      // The call itself failed, so no Response is expected and the wait is skipped; error_text
      // frees the error.
      answer.error = error_text(error);
    } else {
      const char *handle = nullptr;
      // handle points into reply, which is why reply is released only after the comparison and the
      // possible new subscription.
      g_variant_get(reply, "(&o)", &handle);
      if (path != handle) {
        // A portal that names requests its own way: listen on the path it gave.
        g_dbus_connection_signal_unsubscribe(bus_, sub);
        sub = g_dbus_connection_signal_subscribe(bus_, kPortalName, kRequestInterface, "Response", handle, nullptr,
                                                  G_DBUS_SIGNAL_FLAGS_NONE, on_response, &waiting, nullptr);
      }
      g_variant_unref(reply);
      // Created and attached by hand, since g_timeout_add would put the source on the default
      // context, which this loop does not run.
      GSource *timeout = g_timeout_source_new(kAnswerTimeoutMs);
      g_source_set_callback(timeout, on_answer_timeout, &waiting, nullptr);
      g_source_attach(timeout, context);
      while (!waiting.done && !waiting.timed_out) g_main_context_iteration(context, TRUE);
      g_source_destroy(timeout);
      g_source_unref(timeout);
      if (waiting.done) {
        answer.code = waiting.code;
        answer.results = waiting.results;
        // Ownership passes to answer; clearing the pointer keeps the cleanup below from releasing
        // the same results twice.
        waiting.results = nullptr;
      } else {
        answer.error = std::string("рабочий стол не ответил");
      }
    }
    g_dbus_connection_signal_unsubscribe(bus_, sub);
    // Whatever the context still holds refers to this call: run it out before dropping it.
    while (g_main_context_iteration(context, FALSE)) {
    }
    // Frees results that were received but not handed over to answer.
    if (waiting.results) g_variant_unref(waiting.results);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  // Maps a non-zero Response code to the text shown: 1 means the user declined, and other codes
  // are quoted, so 2 appears as such in the message.
  static std::optional<std::string> refusal(guint32 code) {
    if (code == 1) return std::string("пользователь не разрешил сочетание");
    return "рабочий стол отказал (код " + std::to_string(code) + ")";
  }

  std::optional<std::string> create_session(std::string &session) {
    std::string token = next_token();
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    // Must be the token given to request below, because the path it listens on is built from it.
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string(token.c_str()));
    Answer answer;
    request("CreateSession", g_variant_new("(a{sv})", &options), token, answer);
    if (answer.error) return answer.error;
    if (answer.code != 0) return refusal(answer.code);
    GVariant *handle = answer.results ? g_variant_lookup_value(answer.results, "session_handle", nullptr) : nullptr;
    // Accepts the handle as a plain string or as an object path, as either type yields its text
    // the same way.
    if (handle && (g_variant_is_of_type(handle, G_VARIANT_TYPE_STRING) ||
                   g_variant_is_of_type(handle, G_VARIANT_TYPE_OBJECT_PATH))) {
      session = g_variant_get_string(handle, nullptr);
    }
    if (handle) g_variant_unref(handle);
    // The text is used as an object path by bind and close_session, and GVariant and GDBus demand
    // valid syntax there.
    if (session.empty() || !g_variant_is_object_path(session.c_str()))
      return std::string("портал рабочего стола не дал сеанса");
    return std::nullopt;
  }

  std::optional<std::string> bind(const std::string &session, const std::string &id, const std::string &trigger) {
    std::string token = next_token();
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&props, "{sv}", "description", g_variant_new_string("Показать окно ПЕРНОКИ"));
    g_variant_builder_add(&props, "{sv}", "preferred_trigger", g_variant_new_string(trigger.c_str()));
    GVariantBuilder shortcuts;
    g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
    g_variant_builder_add(&shortcuts, "(sa{sv})", id.c_str(), &props);
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    Answer answer;
    // The floating variant made here is consumed by the D-Bus call, and the builders are emptied
    // into it, so neither needs freeing.
    request("BindShortcuts", g_variant_new("(oa(sa{sv})sa{sv})", session.c_str(), &shortcuts, "", &options), token,
            answer);
    if (answer.error) return answer.error;
    if (answer.code != 0) return refusal(answer.code);
    // The shortcuts the desktop bound: ours must be among them.
    GVariant *bound =
        answer.results ? g_variant_lookup_value(answer.results, "shortcuts", G_VARIANT_TYPE("a(sa{sv})")) : nullptr;
    // Success without a list of shortcuts counts as bound; only a list that lacks the id is
    // treated as a refusal.
    if (!bound) return std::nullopt;
    bool found = false;
    GVariantIter iter;
    g_variant_iter_init(&iter, bound);
    const char *bound_id = nullptr;
    GVariant *bound_props = nullptr;
    while (g_variant_iter_next(&iter, "(&s@a{sv})", &bound_id, &bound_props)) {
      if (id == bound_id) found = true;
      // Each step returns a new reference to the properties, while bound_id is only borrowed. The
      // loop runs to the end instead of breaking, so every reference is dropped.
      g_variant_unref(bound_props);
    }
    g_variant_unref(bound);
    if (!found) return std::string("рабочий стол не назначил сочетание");
    return std::nullopt;
  }

  void close_session(const std::string &session) {
    // Sent without waiting, so releasing a shortcut does not block on the portal.
    g_dbus_connection_call(bus_, kPortalName, session.c_str(), kSessionInterface, "Close", nullptr, nullptr,
                           G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, on_closed, nullptr);
  }

  GDBusConnection *bus_;
  guint activated_ = 0;
  guint deactivated_ = 0;
  std::atomic<unsigned> tokens_{0};
  std::mutex mutex_;
  std::map<Accelerator, Bound> bound_;
};

} // namespace

std::unique_ptr<KeyGrabber> make_portal_key_grabber() {
  // Returns a reference of its own to the shared session connection; it is either dropped below or
  // passed on to PortalGrabber.
  GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return nullptr;
  // Only the success of the read matters, and the version number is discarded. A portal without
  // this interface answers with an error, which gives a null reply.
  GVariant *version = g_dbus_connection_call_sync(
      bus, kPortalName, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", kShortcutsInterface, "version"), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
      kProbeTimeoutMs, nullptr, nullptr);
  if (!version) {
    g_object_unref(bus);
    return nullptr;
  }
  g_variant_unref(version);
  return std::make_unique<PortalGrabber>(bus);
}

} // namespace pernoka
