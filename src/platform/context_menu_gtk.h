// The main view's own context menu on WebKitGTK: the engine's menu cut down to the editing items,
// with the app's texts (see lib/context_menu.h).
#pragma once

#include <webkit2/webkit2.h>

namespace pernoka {

// Connected to the view's "context-menu": the page's own menus (which prevent the default) never
// get here.
void keep_editing_context_menu(WebKitWebView *view);

} // namespace pernoka
