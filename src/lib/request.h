// One request of the page to the host, and its one answer.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace pernoka {

using Bytes = std::vector<std::uint8_t>;
using Json = nlohmann::json;

struct Request {
  std::string command;                        // "vault_open", "plugin:fs|read_file", …
  std::map<std::string, std::string> headers; // names in lower case
  Bytes body;                                 // the request body as it came
  bool raw = false;                           // the body is raw bytes (not JSON arguments)
  Json args = Json::object();                 // parsed JSON arguments when !raw
  // Set when the JSON body was refused unparsed (nested deeper than kMaxJsonDepth): the
  // argument error every command answers instead of running.
  std::optional<std::string> args_refused;

  std::optional<std::string> header(const std::string &name) const;
};

struct Answer {
  enum class Kind { Value, Raw, Error };
  Kind kind = Kind::Value;
  Json value;        // Kind::Value
  pernoka::Bytes bytes; // Kind::Raw (a raw answer)
  std::string error; // Kind::Error: the one error text

  static Answer of(Json v);
  static Answer null();
  static Answer raw_bytes(pernoka::Bytes b);
  static Answer fail(std::string text);
  bool ok() const { return kind != Kind::Error; }
};

// Called exactly once per request, from any thread; the platform carries it to the main thread.
using Responder = std::function<void(Answer)>;

// The deepest nesting of arrays and objects a JSON body may have; deeper bodies are refused before
// they are parsed (parsing, copying and printing such values recurse once per level).
inline constexpr std::size_t kMaxJsonDepth = 128;

// The deepest nesting of arrays and objects in a JSON text, read in one pass without parsing it
// (brackets inside strings do not count); stops counting once it passes `limit`.
std::size_t json_depth(const Bytes &text, std::size_t limit);

// Builds the request of a command from its wire form: JSON arguments or a raw body.
Request make_request(std::string command, std::map<std::string, std::string> headers, Bytes body);

} // namespace pernoka
