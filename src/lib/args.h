// Reading the arguments of a command, with the framework's argument errors: they name the key
// and the command, and the body never runs when one is raised.
#pragma once

#include <stdexcept>
#include <string>

#include "request.h"

namespace pernoka {

class ArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string arg_text(const Request &r, const char *key);
Bytes arg_bytes(const Request &r, const char *key);
bool arg_bool(const Request &r, const char *key);
std::optional<std::string> arg_optional_text(const Request &r, const char *key);
std::optional<bool> arg_optional_bool(const Request &r, const char *key);
const Json &arg_object(const Request &r, const char *key);
const Json &arg_value(const Request &r, const char *key);
double arg_number(const Request &r, const char *key);

} // namespace pernoka
