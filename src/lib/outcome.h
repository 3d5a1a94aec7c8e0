// A value or the one error text that explains why there is none.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace pernoka {

template <class T>
struct Outcome {
  std::optional<T> value;
  std::string error;

  static Outcome ok(T v) { return Outcome{std::move(v), {}}; }
  static Outcome fail(std::string text) { return Outcome{std::nullopt, std::move(text)}; }
  explicit operator bool() const { return value.has_value(); }
};

} // namespace pernoka
