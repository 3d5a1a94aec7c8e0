/*
 * Turns the wire form of a command into a Request and builds the answers to it. make_request
 * stores header names in lower case first, because the content type it then looks up decides
 * whether the body stays raw or is parsed as JSON. json_depth measures the nesting before the
 * parser runs.
 */
#include "request.h"

#include <algorithm>
#include <cctype>

namespace pernoka {

std::optional<std::string> Request::header(const std::string &name) const {
  auto it = headers.find(name);
  if (it == headers.end()) return std::nullopt;
  return it->second;
}

Answer Answer::of(Json v) {
  Answer a;
  a.value = std::move(v);
  return a;
}

Answer Answer::null() { return of(Json(nullptr)); }

Answer Answer::raw_bytes(pernoka::Bytes b) {
  Answer a;
  a.kind = Kind::Raw;
  a.bytes = std::move(b);
  return a;
}

Answer Answer::fail(std::string text) {
  Answer a;
  a.kind = Kind::Error;
  a.error = std::move(text);
  return a;
}

std::size_t json_depth(const Bytes &text, std::size_t limit) {
  std::size_t depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (std::uint8_t c : text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') in_string = true;
    else if (c == '[' || c == '{') {
      // With a limit of 128 the 129th nested bracket makes deepest 129 and ends the scan, so a
      // result above the limit says only that the text is too deep.
      if (++depth > deepest && (deepest = depth) > limit) return deepest;
    } else if ((c == ']' || c == '}') && depth > 0) --depth;
  }
  return deepest;
}

Request make_request(std::string command, std::map<std::string, std::string> headers, Bytes body) {
  Request r;
  r.command = std::move(command);
  for (auto &[k, v] : headers) {
    std::string key = k;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // Names that differ only in case end up under one key, where the last in map order wins.
    r.headers[key] = v;
  }
  auto type = r.header("content-type").value_or("");
  r.raw = type.rfind("application/octet-stream", 0) == 0;
  r.body = std::move(body);
  if (!r.raw) {
    // JSON arguments; an empty body is no arguments. A body that is not a JSON object stays as
    // it is, so argument readers report the missing keys.
    if (!r.body.empty() && json_depth(r.body, kMaxJsonDepth) > kMaxJsonDepth) {
      r.args_refused = "invalid args for command `" + r.command + "`: JSON nested deeper than " +
                       std::to_string(kMaxJsonDepth) + " levels";
    } else if (!r.body.empty()) {
      // With exceptions off, a failed parse gives a discarded value, replaced below by an empty
      // object; valid JSON of another kind, such as an array, is kept.
      r.args = Json::parse(r.body.begin(), r.body.end(), nullptr, false);
      if (r.args.is_discarded()) r.args = Json::object();
    }
  }
  return r;
}

} // namespace pernoka
