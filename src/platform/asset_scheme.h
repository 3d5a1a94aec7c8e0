// The asset scheme: the page's images and media from the granted folders ("asset://localhost/…").
#pragma once

#include <webkit2/webkit2.h>

#include "lib/host.h"

namespace pernoka {

inline constexpr const char *kAssetScheme = "asset";

void register_asset_scheme(WebKitWebContext *context, Host &host);

} // namespace pernoka
