#include "startup.h"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

#include <gtk/gtk.h>

#include "app_services.h"
#include "autostart_xdg.h"
#include "gtk_main_thread.h"
#include "gtk_window.h"
#include "hotkeys_x11.h"
#include "launch_uris.h"
#include "lib/autostart.h"
#include "lib/command_table.h"
#include "lib/event_hub.h"
#include "lib/links.h"
#include "lib/task_pool.h"
#include "lib/window_gate.h"
#include "page_events.h"
#include "single_instance_gapp.h"
#include "tray_flush.h"
#include "tray_sni.h"
#include "vault/vault_commands.h"
#include "vault/vault_root.h"
#include "web_shell.h"

namespace pernoka {
namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;
constexpr const char *kStartFailure = "не удалось запустить ПЕРНОКА";

// Builds the application context on a thread with an 8 MiB stack and waits for it.
struct ContextJob {
  bool fail = false;
  std::optional<AppContext> context;
  std::string error;
};

void *build_context_thread(void *data) {
  auto *job = static_cast<ContextJob *>(data);
  try {
    if (job->fail) throw std::runtime_error("context construction was asked to fail");
    job->context.emplace(build_app_context());
  } catch (const std::exception &e) {
    job->error = e.what();
  } catch (...) {
    job->error = "unknown failure";
  }
  return nullptr;
}

// Everything the running application holds; lives until the process ends.
struct App {
  LaunchArgs args;
  StartupOptions options;
  AppContext context;
  GtkMainThread main;
  TaskPool pool;
  HeapTrim heap_trim{main, pool};
  EventHub events{main};
  WindowGate gate;
  VaultRoot vault;
  GtkMainWindow window;
  Host host;
  Dispatcher dispatcher{host};
  Facilities facilities{host, context.grants};
  StoreRegistry stores{host};
  std::unique_ptr<Services> services;
  std::unique_ptr<WebShell> shell;
  std::unique_ptr<WebViewEvents> page_events;
  WindowStateFile window_state;
  GtkApplication *gtk_app = nullptr;
  int exit_code = 0;
  bool built = false;

  App(LaunchArgs a, StartupOptions o, AppContext c)
      : args(std::move(a)),
        options(o),
        context(std::move(c)),
        host{main, pool, events, gate, vault, window, Paths::resolve(), [this](int code) { quit(code); }},
        window_state(host.paths.config / WindowStateFile::kFileName) {}

  void save_window_state(unsigned flags) {
    if (window.exists()) window_state.save("main", window.current_state(), flags);
  }

  void quit(int code) {
    main.post([this, code] {
      exit_code = code;
      save_window_state(kStateAll);
      stores.flush_all();
      g_application_quit(G_APPLICATION(gtk_app));
    });
  }
};

App *g_app = nullptr;

// The close policy of every window: the main window hides into the tray while launch at login is
// on; any other window closes.
gboolean on_window_close_request(GtkWidget *widget, GdkEvent *, gpointer) {
  App &app = *g_app;
  if (GTK_WINDOW(widget) != app.window.gtk()) return FALSE;
  app.save_window_state(kStateKept);
  // Hidden into the tray only while launch at login is on and a tray host shows the icon: with no
  // tray there would be no way back to the window.
  if (main_window_hides_on_close()) {
    app.window.hide();
    return TRUE;
  }
  // The page saves what it holds first (bounded); then the window closes for real.
  static bool flushed = false;
  if (flushed) return FALSE;
  after_page_flush(app.host, [&app] {
    flushed = true;
    if (app.window.exists()) gtk_window_close(app.window.gtk());
  });
  return TRUE;
}

void window_gate_fallback(Host *host) {
  std::this_thread::sleep_for(std::chrono::seconds(2) + std::chrono::nanoseconds(500'000'000));
  apply_reveal_rule(*host);
}

// The one-time set-up hook: runs on the main thread once the main window exists.
void setup_hook(App &app) {
  LaunchArgs args = std::move(app.args);
  if (app.window.exists()) app.window.set_frameless();
  if (is_tray_start(args)) {
    app.gate.mark_tray_start();
  } else {
    std::thread(window_gate_fallback, &app.host).detach(); // a failure to start throws: fatal
  }
  // The launch's files (held until the page listens), its own-scheme links, the deep-link
  // facility's links, and the deep-link listener.
  hand_off_launch(app.host, args);
}

void build_application(App &app) {
  const WindowConfig *config = app.context.window("main");
  if (!config) throw std::runtime_error("в конфигурации нет окна main");
  install_host_commands(app.dispatcher);
  install_vault_commands(app.dispatcher);
  app.services = std::make_unique<Services>(Services{app.host, app.context, app.facilities, app.stores, app.gtk_app, app.heap_trim});
  install_facilities(*app.services);
  // Deep links, global shortcuts and launch at login, in their registration order.
  deep_links().set_launch(app.args);
  install_global_shortcuts(make_key_grabber(app.main));
  install_xdg_autostart(app.host.paths);
  app.host.autostart_enabled = [] { return autostart_enabled(); };
  app.shell = std::make_unique<WebShell>(*app.services, app.dispatcher,
                                         WebShellOptions{app.options.automation, app.options.console_to_stdout});
  app.shell->create_context();
  GtkMainWindow::set_default_icon(app.context.default_icon);
  GtkWindow *window = app.window.create(app.gtk_app, *config, app.window_state);
  if (!window) throw std::runtime_error("не удалось создать главное окно");
  g_signal_connect(window, "delete-event", G_CALLBACK(on_window_close_request), nullptr);
  app.window.report_resizes([&app](int width, int height) {
    app.events.emit(kEventWindowResized, Json{{"width", width}, {"height", height}});
  });
  WebKitWebView *view = app.shell->create_main_view(window, *config);
  app.page_events = std::make_unique<WebViewEvents>(view);
  app.events.attach(app.page_events.get());
  // The tray icon is built by the page's tray_init; both live as long as the process.
  install_tray(new SniTray(app.host, app.context.config.product_name, app.context.default_icon), new WebViewFlush(view));
  setup_hook(app);
  app.built = true;
}

void on_startup(GApplication *, gpointer) {
  try {
    build_application(*g_app);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "%s: %s\n", kStartFailure, e.what());
    std::fflush(stderr);
    std::_Exit(101);
  }
}

int on_command_line(GApplication *, GApplicationCommandLine *cmdline, gpointer) {
  // A second launch: its arguments and working folder reach the running instance here.
  if (g_application_command_line_get_is_remote(cmdline)) receive_second_launch(g_app->host, cmdline);
  return 0;
}

void on_shutdown(GApplication *, gpointer) {
  g_app->events.attach(nullptr);
  g_app->stores.flush_all();
}

} // namespace

int run(LaunchArgs args, StartupOptions options) {
  // The context, on its own thread with an 8 MiB stack.
  ContextJob job;
  job.fail = options.fail_context;
  pthread_attr_t attr;
  pthread_t thread;
  if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, kContextStack) != 0 ||
      pthread_create(&thread, &attr, build_context_thread, &job) != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack\n");
    return 101;
  }
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
  if (!job.context) {
    std::fprintf(stderr, "pernoka: the generated application context failed during its creation: %s\n",
                 job.error.c_str());
    return 101;
  }

  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "%s: %s\n", kStartFailure, "нет доступа к дисплею");
    return 101;
  }

  static App *app = nullptr;
  // Files handed over as "file://" URIs are paths from here on, for every rule that follows.
  app = new App(file_uris_as_paths(std::move(args)), options, std::move(*job.context)); // lives until the process ends
  g_app = app;
  auto flags = static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_COMMAND_LINE |
                                              (options.automation && !single_instance_requested() ? G_APPLICATION_NON_UNIQUE : 0));
  app->gtk_app = gtk_application_new(kIdentifier, flags);
  g_signal_connect(app->gtk_app, "startup", G_CALLBACK(on_startup), nullptr);
  g_signal_connect(app->gtk_app, "command-line", G_CALLBACK(on_command_line), nullptr);
  g_signal_connect(app->gtk_app, "shutdown", G_CALLBACK(on_shutdown), nullptr);

  // Registration decides whether this is the first instance; without a session bus the
  // application runs on its own.
  GError *error = nullptr;
  if (!g_application_register(G_APPLICATION(app->gtk_app), nullptr, &error)) {
    std::fprintf(stderr, "pernoka: no single-instance channel (%s); running alone\n", error ? error->message : "");
    g_clear_error(&error);
    g_object_unref(app->gtk_app);
    app->gtk_app = gtk_application_new(kIdentifier, static_cast<GApplicationFlags>(flags | G_APPLICATION_NON_UNIQUE));
    g_signal_connect(app->gtk_app, "startup", G_CALLBACK(on_startup), nullptr);
    g_signal_connect(app->gtk_app, "command-line", G_CALLBACK(on_command_line), nullptr);
    g_signal_connect(app->gtk_app, "shutdown", G_CALLBACK(on_shutdown), nullptr);
  }
  std::vector<std::string> raw_args = app->args;
  std::vector<char *> argv;
  for (auto &a : raw_args) argv.push_back(a.data());
  // A second launch hands its whole command line to the running instance.
  int argc = static_cast<int>(argv.size());
  argv.push_back(nullptr);
  int status = g_application_run(G_APPLICATION(app->gtk_app), argc, argv.data());
  if (status != 0) return status;
  return app->exit_code;
}

} // namespace pernoka
