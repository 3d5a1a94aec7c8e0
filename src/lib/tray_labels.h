// The tray texts the page sends with tray_init (argument "labels").
#pragma once

#include <string>

#include "request.h"

namespace pernoka {

struct TrayLabels {
  std::string quickNote, open, autostart, quit, tooltip;
};

// Reads the argument: an object whose five keys each hold a string (other keys ignored), or an
// array of exactly five strings in field order. Anything else throws the ArgumentError of the
// command, worded as the reader words it ("missing field `tooltip`", "invalid length 4, …").
TrayLabels read_tray_labels(const Request &request);
TrayLabels parse_tray_labels(const Json &value, const std::string &command = "tray_init");

} // namespace pernoka
