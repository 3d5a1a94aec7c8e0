/*
 * Turns the page's JSON argument into the tray texts, accepting an object or an array. Both forms
 * walk the same field table and hand each value to text_of, and the first mismatch leaves through
 * fail as an ArgumentError, so a caller gets either a complete set of labels or an exception.
 */
#include "tray_labels.h"

#include <array>

#include "args.h"

namespace pernoka {
namespace {

using Field = std::string TrayLabels::*;
// The order counts: it is the order of the array form, and it decides which missing field is
// reported first. The number 5 is repeated in the text of the length error.
constexpr std::array<std::pair<const char *, Field>, 5> kFields = {{
    {"quickNote", &TrayLabels::quickNote},
    {"open", &TrayLabels::open},
    {"autostart", &TrayLabels::autostart},
    {"quit", &TrayLabels::quit},
    {"tooltip", &TrayLabels::tooltip},
}};

// The value as the reader names what it found: integer `5`, string "x", map, …
std::string unexpected(const Json &v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    // dump adds the quotes and escapes, so the text x appears as "x" in the message.
    case Json::value_t::string: return "string " + v.dump();
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer `" + v.dump() + "`";
    case Json::value_t::number_float: return "floating point `" + v.dump() + "`";
    default: return "value";
  }
}

[[noreturn]] void fail(const std::string &command, const std::string &message) {
  throw ArgumentError("invalid args `labels` for command `" + command + "`: " + message);
}

std::string text_of(const Json &v, const std::string &command) {
  if (!v.is_string()) fail(command, "invalid type: " + unexpected(v) + ", expected a string");
  return v.get<std::string>();
}

} // namespace

TrayLabels parse_tray_labels(const Json &value, const std::string &command) {
  TrayLabels labels;
  if (value.is_object()) {
    // Types are checked before presence: {"open": 5} is reported as a wrong type for open,
    // although quickNote is missing too.
    for (const auto &[key, field] : kFields) {
      auto it = value.find(key);
      if (it != value.end()) labels.*field = text_of(*it, command);
    }
    for (const auto &[key, field] : kFields) {
      if (!value.contains(key)) fail(command, std::string("missing field `") + key + "`");
    }
    return labels;
  }
  if (value.is_array()) {
    for (std::size_t i = 0; i < kFields.size(); ++i) {
      // Checked inside the loop, so a wrong type in an earlier element wins: [1] fails on the
      // integer, while four strings fail at i = 4 with "invalid length 4".
      if (i >= value.size()) {
        fail(command, "invalid length " + std::to_string(value.size()) + ", expected struct TrayLabels with 5 elements");
      }
      labels.*kFields[i].second = text_of(value[i], command);
    }
    // Extra elements are reported only after the first five have proved to be strings.
    if (value.size() > kFields.size()) {
      fail(command, "invalid length " + std::to_string(value.size()) + ", expected fewer elements in array");
    }
    return labels;
  }
  fail(command, "invalid type: " + unexpected(value) + ", expected struct TrayLabels");
}

TrayLabels read_tray_labels(const Request &request) {
  return parse_tray_labels(arg_value(request, "labels"), request.command);
}

} // namespace pernoka
