// The asset scheme: the page's images and media from the granted folders ("asset://localhost/…").
#pragma once

#include <webkit2/webkit2.h>

#include "lib/heap_trim.h"
#include "lib/host.h"

namespace pernoka {

inline constexpr const char *kAssetScheme = "asset";

// `trim`, when given, counts the ranges answered (a large vault file read in pieces).
void register_asset_scheme(WebKitWebContext *context, Host &host, HeapTrim *trim = nullptr);

} // namespace pernoka
