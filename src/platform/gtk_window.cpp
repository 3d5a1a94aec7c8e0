/*
 * Wraps one GtkWindow and guards nearly every operation against its absence. create builds the
 * window and applies the configuration first and any saved state over it, fitted to the current
 * monitors; current_state reads back the values that a later create restores. The calls in between
 * act on window_, which GObject resets to null when the window is destroyed, so late calls become
 * no-ops. report_resizes, set_frameless and set_background need create to have run, otherwise they
 * return without effect.
 */
#include "gtk_window.h"

namespace pernoka {
namespace {

// Work areas exclude space reserved by panels and docks. Without a display the list is empty, and
// fit_to_work_area receives it that way.
std::vector<WorkArea> monitor_work_areas() {
  std::vector<WorkArea> out;
  GdkDisplay *display = gdk_display_get_default();
  if (!display) return out;
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkRectangle r{};
    gdk_monitor_get_workarea(gdk_display_get_monitor(display, i), &r);
    if (r.width > 0 && r.height > 0) out.push_back({r.x, r.y, r.width, r.height});
  }
  return out;
}

std::size_t primary_monitor() {
  GdkDisplay *display = gdk_display_get_default();
  GdkMonitor *primary = display ? gdk_display_get_primary_monitor(display) : nullptr;
  // 0 stands both for a first monitor that is primary and for no primary known: a desktop need not
  // name one.
  if (!primary) return 0;
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    if (gdk_display_get_monitor(display, i) == primary) return static_cast<std::size_t>(i);
  }
  return 0;
}

} // namespace

GtkWindow *GtkMainWindow::create(GtkApplication *app, const WindowConfig &c, const WindowStateFile &state) {
  window_ = GTK_WINDOW(gtk_application_window_new(app));
  gtk_window_set_title(window_, c.title.c_str());
  gtk_window_set_default_size(window_, c.width, c.height);
  GdkGeometry geometry{};
  geometry.min_width = c.min_width;
  geometry.min_height = c.min_height;
  // This hint limits later resizing by the user; the default size alone would only set the
  // starting size.
  gtk_window_set_geometry_hints(window_, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(window_, c.resizable);
  gtk_window_set_deletable(window_, c.closable);
  gtk_window_set_decorated(window_, c.decorations);
  if (c.center) gtk_window_set_position(window_, GTK_WIN_POS_CENTER);

  if (auto restored = state.restore(c.label)) {
    // Saved on another screen set-up, or damaged: kept on a monitor and within its work area.
    const WindowState fitted =
        fit_to_work_area(*restored, monitor_work_areas(), primary_monitor(), c.min_width, c.min_height);
    const WindowState *saved = &fitted;
    // The configured minimum wins over a smaller saved size: with min_width 800, a saved width of
    // 640 opens at 800.
    if (saved->has_size) gtk_window_set_default_size(window_, std::max(saved->width, c.min_width),
                                                     std::max(saved->height, c.min_height));
    if (saved->has_position) {
      // Drops the centring that the configuration may have requested above, since an exact
      // position follows.
      gtk_window_set_position(window_, GTK_WIN_POS_NONE);
      gtk_window_move(window_, saved->x, saved->y);
    } else if (restored->has_position) {
      gtk_window_set_position(window_, GTK_WIN_POS_CENTER); // it was off every screen
    }
    if (saved->maximized) gtk_window_maximize(window_);
    if (saved->fullscreen) gtk_window_fullscreen(window_);
  }
  // GObject writes null through this address when the window is finalised. The address is that of
  // the member itself, so this object must stay where it is for as long as the window lives.
  g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer *>(&window_));
  return window_;
}

void GtkMainWindow::set_default_icon(const WindowIcon &icon) {
  // Four bytes per pixel with no row padding: 32 by 32 needs exactly 4096 bytes. Data of another
  // length is ignored, because the pixbuf would otherwise read past its end or show skewed rows.
  if (icon.rgba.size() != std::size_t(icon.width) * icon.height * 4) return;
  GBytes *bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
  GdkPixbuf *pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, int(icon.width), int(icon.height),
                                                int(icon.width) * 4);
  gtk_window_set_default_icon(pixbuf);
  // GTK holds its own reference to the default icon and the pixbuf holds one to the bytes, so both
  // local references are given up here.
  g_object_unref(pixbuf);
  g_bytes_unref(bytes);
}

void GtkMainWindow::unminimize() {
  if (window_) gtk_window_deiconify(window_);
}

void GtkMainWindow::show() {
  if (window_) gtk_widget_show(GTK_WIDGET(window_));
}

void GtkMainWindow::focus() {
  if (window_) gtk_window_present(window_);
}

void GtkMainWindow::hide() {
  if (window_) gtk_widget_hide(GTK_WIDGET(window_));
}

void GtkMainWindow::minimize() {
  if (window_) gtk_window_iconify(window_);
}

void GtkMainWindow::toggle_maximize() {
  if (!window_) return;
  if (gtk_window_is_maximized(window_)) {
    gtk_window_unmaximize(window_);
  } else {
    gtk_window_maximize(window_);
  }
}

bool GtkMainWindow::is_maximized() const { return window_ && gtk_window_is_maximized(window_); }

void GtkMainWindow::close() {
  if (window_) gtk_window_close(window_); // goes through the close policy (delete-event)
}

void GtkMainWindow::start_dragging() {
  if (!window_) return;
  // The GdkWindow exists only once the widget is realised; before that there is nothing to drag.
  GdkWindow *gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!gdk) return;
  GdkSeat *seat = gdk_display_get_default_seat(gdk_window_get_display(gdk));
  GdkDevice *pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return;
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  // Hands the move to the window manager as if mouse button 1 were held, starting at the pointer's
  // position in root coordinates.
  gdk_window_begin_move_drag_for_device(gdk, pointer, 1, x, y, GDK_CURRENT_TIME);
}

// Joins two signals into one callback: configure-event covers size changes, window-state-event
// covers maximising and fullscreen. Both handlers receive a plain pointer to this object, so it
// must outlive their connection to the window.
void GtkMainWindow::report_resizes(std::function<void(int, int)> report) {
  if (!window_) return;
  report_ = std::move(report);
  auto on_configure = +[](GtkWidget *, GdkEventConfigure *event, gpointer self) -> gboolean {
    auto *w = static_cast<GtkMainWindow *>(self);
    // configure-event also arrives when the window merely moves, so the last size filters those
    // out. The initial -1 matches no real size, which lets the first event through.
    if (event->width != w->reported_width_ || event->height != w->reported_height_) {
      w->reported_width_ = event->width;
      w->reported_height_ = event->height;
      if (w->report_) w->report_(event->width, event->height);
    }
    // FALSE lets GTK's own handling of the event go on; TRUE would stop it.
    return FALSE;
  };
  auto on_state = +[](GtkWidget *widget, GdkEventWindowState *event, gpointer self) -> gboolean {
    auto *w = static_cast<GtkMainWindow *>(self);
    constexpr auto kShape = GdkWindowState(GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN);
    // Masks out unrelated bits: a maximised window that gains or loses focus keeps the same shape
    // and causes no report.
    const auto shape = GdkWindowState(event->new_window_state & kShape);
    if (shape == w->reported_state_) return FALSE;
    w->reported_state_ = shape;
    int width = 0, height = 0;
    // The state event carries no size, so the window is asked for it.
    gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
    if (w->report_) w->report_(width, height);
    return FALSE;
  };
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_state), this);
}

// Belongs before the window is realised, since GTK expects the title bar to be set by then.
void GtkMainWindow::set_frameless() {
  if (!window_) return;
  // Client-side decorations with an empty title bar: no system frame or title, but the window
  // keeps its resize edges and shadow. The page draws its own title bar.
  GtkWidget *bar = gtk_event_box_new();
  gtk_widget_set_size_request(bar, -1, 0);
  // Keeps a gtk_widget_show_all on the window from making the empty bar visible.
  gtk_widget_set_no_show_all(bar, TRUE);
  gtk_window_set_titlebar(window_, bar);
}

// The first call installs a provider for the whole screen, with the style class confining its
// rules to this window. Later calls reuse it. color goes into the CSS as written, so it must be a
// valid CSS colour.
void GtkMainWindow::set_background(const std::string &color) {
  if (!window_) return;
  if (!background_) {
    background_ = gtk_css_provider_new();
    gtk_style_context_add_class(gtk_widget_get_style_context(GTK_WIDGET(window_)), "pernoka-main");
    gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(GTK_WIDGET(window_)), GTK_STYLE_PROVIDER(background_),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  // The window behind the page and the frame's border (drawn solid where nothing composites the
  // window's shadow) in the page's colour; the resize edges stay where they were.
  const std::string css = "window.pernoka-main { background-color: " + color +
                          "; } window.pernoka-main.solid-csd decoration { background-color: " + color +
                          "; border-color: " + color + "; box-shadow: none; }";
  // Loading replaces the provider's earlier rules, so a new colour does not pile up on the old
  // one.
  gtk_css_provider_load_from_data(background_, css.c_str(), -1, nullptr);
}

WindowState GtkMainWindow::current_state() const {
  WindowState s;
  if (!window_) return s;
  gtk_window_get_size(window_, &s.width, &s.height);
  gtk_window_get_position(window_, &s.x, &s.y);
  // With client-side decorations the position GTK reports is the visible frame's, inside the
  // invisible border it draws the shadow and resize edges in, while gtk_window_move places the
  // whole window, border included: saved as reported, the window moved by the border's width at
  // every start. The whole window's own origin is what a move restores.
  if (GdkWindow *gdk = gtk_widget_get_window(GTK_WIDGET(window_)); gdk && gtk_widget_get_mapped(GTK_WIDGET(window_))) {
    gdk_window_get_root_origin(gdk, &s.x, &s.y);
  }
  s.has_size = s.has_position = true;
  s.maximized = gtk_window_is_maximized(window_);
  // Fullscreen is read from the GdkWindow's state bits, so a window not yet realised counts as not
  // fullscreen.
  GdkWindow *gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  s.fullscreen = gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN);
  s.visible = gtk_widget_get_visible(GTK_WIDGET(window_));
  s.decorated = gtk_window_get_decorated(window_);
  return s;
}

} // namespace pernoka
