#include "context_menu_gtk.h"

#include <vector>

#include "lib/context_menu.h"
#include "lib/update_test_settings.h"

namespace pernoka {
namespace {

MenuItemKind kind_of(WebKitContextMenuItem *item) {
  if (webkit_context_menu_item_is_separator(item)) return MenuItemKind::Separator;
  switch (webkit_context_menu_item_get_stock_action(item)) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT: return MenuItemKind::Cut;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY: return MenuItemKind::Copy;
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE: return MenuItemKind::Paste;
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL: return MenuItemKind::SelectAll;
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS: return MenuItemKind::SpellingGuess;
    default: return MenuItemKind::Other;
  }
}

gboolean on_context_menu(WebKitWebView *, WebKitContextMenu *menu, GdkEvent *, WebKitHitTestResult *, gpointer) {
  std::vector<WebKitContextMenuItem *> items;
  std::vector<OfferedMenuItem> offered;
  for (GList *l = webkit_context_menu_get_items(menu); l; l = l->next) {
    auto *item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
    GAction *action = webkit_context_menu_item_get_gaction(item);
    items.push_back(item);
    // A suggestion keeps the engine's own item, its word included: no label needed here.
    offered.push_back({kind_of(item), {}, action ? g_action_get_enabled(action) != FALSE : true});
  }
  std::vector<ShownMenuItem> shown = editing_menu(offered);
  // The test executable records what each right click shows (nothing is answered for it).
  Json asked = Json::array();
  for (const ShownMenuItem &s : shown)
    asked.push_back(s.kind == MenuItemKind::Separator ? Json("-") : Json{{"label", s.label}, {"enabled", s.enabled}});
  test_dialog_answer("context-menu", Json{{"items", asked}});
  if (shown.empty()) return TRUE; // no menu at all
  // The suggestions are the engine's own items (they carry the word to put in); the others are
  // made again with the app's texts.
  std::vector<WebKitContextMenuItem *> kept;
  for (const ShownMenuItem &s : shown) {
    WebKitContextMenuItem *item = nullptr;
    if (s.kind == MenuItemKind::Separator) {
      item = WEBKIT_CONTEXT_MENU_ITEM(g_object_ref_sink(webkit_context_menu_item_new_separator()));
    } else if (s.kind == MenuItemKind::SpellingGuess) {
      item = WEBKIT_CONTEXT_MENU_ITEM(g_object_ref(items[s.offered]));
    } else {
      item = WEBKIT_CONTEXT_MENU_ITEM(g_object_ref_sink(webkit_context_menu_item_new_from_stock_action_with_label(
          webkit_context_menu_item_get_stock_action(items[s.offered]), s.label.c_str())));
      GAction *action = webkit_context_menu_item_get_gaction(item);
      if (action && G_IS_SIMPLE_ACTION(action)) g_simple_action_set_enabled(G_SIMPLE_ACTION(action), s.enabled);
    }
    kept.push_back(item);
  }
  webkit_context_menu_remove_all(menu);
  for (WebKitContextMenuItem *item : kept) {
    webkit_context_menu_append(menu, item);
    g_object_unref(item);
  }
  return FALSE;
}

} // namespace

void keep_editing_context_menu(WebKitWebView *view) {
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

} // namespace pernoka
