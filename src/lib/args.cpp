/*
 * Reads typed values out of a request's JSON arguments and turns a mismatch into an ArgumentError.
 * Required readers go through arg_value, which throws for an absent key; optional ones use find
 * directly and treat an absent key and an explicit null alike. Values are not converted between
 * kinds, so the text "1" is not accepted as a number.
 */
#include "args.h"

namespace pernoka {
namespace {

// These words end up in the error text. The JSON library stores signed and unsigned integers as
// separate types, so both are named "integer".
const char *type_name(const Json &v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "boolean";
    case Json::value_t::string: return "string";
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer";
    case Json::value_t::number_float: return "floating point";
    default: return "value";
  }
}

// [[noreturn]] tells the compiler that callers may use the value straight after their check.
[[noreturn]] void missing(const Request &r, const char *key) {
  throw ArgumentError("command " + r.command + " missing required key " + key);
}

[[noreturn]] void wrong(const Request &r, const char *key, const Json &v, const char *expected) {
  throw ArgumentError("invalid args `" + std::string(key) + "` for command `" + r.command + "`: invalid type: " +
                      type_name(v) + ", expected " + expected);
}

// Null means that the arguments are no object or lack the key. A key holding JSON null still gives
// a valid pointer, so callers must tell the two apart.
const Json *find(const Request &r, const char *key) {
  if (!r.args.is_object()) return nullptr;
  auto it = r.args.find(key);
  if (it == r.args.end()) return nullptr;
  return &*it;
}

} // namespace

// A present null passes here and is refused by the typed readers as "invalid type: null". The
// reference leads into the request and must not outlive it.
const Json &arg_value(const Request &r, const char *key) {
  const Json *v = find(r, key);
  if (!v) missing(r, key);
  return *v;
}

std::string arg_text(const Request &r, const char *key) {
  const Json &v = arg_value(r, key);
  if (!v.is_string()) wrong(r, key, v, "a string");
  return v.get<std::string>();
}

std::optional<std::string> arg_optional_text(const Request &r, const char *key) {
  const Json *v = find(r, key);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_string()) wrong(r, key, *v, "a string");
  return v->get<std::string>();
}

bool arg_bool(const Request &r, const char *key) {
  const Json &v = arg_value(r, key);
  if (!v.is_boolean()) wrong(r, key, v, "a boolean");
  return v.get<bool>();
}

std::optional<bool> arg_optional_bool(const Request &r, const char *key) {
  const Json *v = find(r, key);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_boolean()) wrong(r, key, *v, "a boolean");
  return v->get<bool>();
}

// Takes integers as well as fractions; as a double, an integer beyond 2^53 may lose its last
// digits.
double arg_number(const Request &r, const char *key) {
  const Json &v = arg_value(r, key);
  if (!v.is_number()) wrong(r, key, v, "a number");
  return v.get<double>();
}

const Json &arg_object(const Request &r, const char *key) {
  const Json &v = arg_value(r, key);
  if (!v.is_object()) wrong(r, key, v, "a map");
  return v;
}

// Bytes travel as a JSON array of numbers: [0, 255] gives two bytes, while one bad element fails
// the whole argument.
Bytes arg_bytes(const Request &r, const char *key) {
  const Json &v = arg_value(r, key);
  if (!v.is_array()) wrong(r, key, v, "a sequence");
  Bytes out;
  out.reserve(v.size());
  for (const Json &e : v) {
    // Parsed non-negative numbers are stored as unsigned, but a value built in code from an int is
    // signed, so both are accepted. -1 and 1.0 are refused as the wrong type.
    if (!e.is_number_unsigned() && !(e.is_number_integer() && e.get<long long>() >= 0)) {
      throw ArgumentError("invalid args `" + std::string(key) + "` for command `" + r.command +
                          "`: invalid type: " + type_name(e) + ", expected u8");
    }
    auto n = e.get<unsigned long long>();
    // Checked before the cast, which would otherwise turn 256 into 0.
    if (n > 255) {
      throw ArgumentError("invalid args `" + std::string(key) + "` for command `" + r.command +
                          "`: invalid value: integer `" + std::to_string(n) + "`, expected u8");
    }
    out.push_back(static_cast<std::uint8_t>(n));
  }
  return out;
}

} // namespace pernoka
