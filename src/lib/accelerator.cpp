/*
 * Turns the text of a hotkey into modifier bits plus an X keysym name, and writes that pair back
 * in two notations. The parser cuts the text at each "+", trims the parts and looks them up in
 * lower case: first as modifiers, then, for the last part, as a key. A refusal comes back as the
 * text held by the variant, not as an exception. The lookup tables are built on first use and only
 * read afterwards.
 */
#include "accelerator.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

namespace pernoka {
namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values, which UTF-8
// bytes become where char is signed.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char &c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Narrows the half-open range [b, e) from both ends. Blank input ends with b == e and gives "",
// which the parser relies on to notice an empty part.
std::string trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

const std::map<std::string, unsigned> &modifiers() {
  // Keys must be written in lower case, because the parser lowers a token before the lookup.
  // "cmdorctrl" means Ctrl here, while plain "cmd" means Super.
  static const std::map<std::string, unsigned> table = {
      {"ctrl", kModCtrl},  {"control", kModCtrl},        {"commandorcontrol", kModCtrl},
      {"cmdorctrl", kModCtrl}, {"commandorctrl", kModCtrl}, {"cmdorcontrol", kModCtrl},
      {"alt", kModAlt},    {"option", kModAlt},          {"shift", kModShift},
      {"super", kModSuper}, {"meta", kModSuper},          {"cmd", kModSuper},
      {"command", kModSuper},
  };
  return table;
}

// Named keys, by their lower-case name, to the X keysym name.
const std::map<std::string, std::string> &named_keys() {
  static const std::map<std::string, std::string> table = {
      {"space", "space"},       {"tab", "Tab"},           {"enter", "Return"},     {"return", "Return"},
      {"escape", "Escape"},     {"esc", "Escape"},        {"backspace", "BackSpace"}, {"delete", "Delete"},
      {"del", "Delete"},        {"insert", "Insert"},     {"home", "Home"},        {"end", "End"},
      {"pageup", "Page_Up"},    {"pagedown", "Page_Down"}, {"up", "Up"},         {"down", "Down"},
      {"left", "Left"},         {"right", "Right"},       {"arrowup", "Up"},       {"arrowdown", "Down"},
      {"arrowleft", "Left"},    {"arrowright", "Right"},  {"plus", "plus"},        {"minus", "minus"},
      {"printscreen", "Print"}, {",", "comma"},           {".", "period"},         {"/", "slash"},
      {";", "semicolon"},       {"'", "apostrophe"},      {"[", "bracketleft"},    {"]", "bracketright"},
      {"\\", "backslash"},      {"-", "minus"},           {"=", "equal"},          {"`", "grave"},
  };
  return table;
}

// Tries a single letter or digit, then a function key, then the table; an empty result means the
// key is unknown. "N" gives "n" and "Esc" gives "Escape".
std::string key_name(const std::string &token) {
  std::string low = lower(token);
  if (low.size() == 1 && std::isalnum(static_cast<unsigned char>(low[0]))) return low;
  if (low.size() >= 2 && low.size() <= 3 && low[0] == 'f' &&
      std::all_of(low.begin() + 1, low.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    // At most two digits get here, so stoi can neither fail nor overflow. "f05" becomes "F5"; "f0"
    // and "f25" fall through to the table and end as unknown.
    int n = std::stoi(low.substr(1));
    if (n >= 1 && n <= 24) return "F" + std::to_string(n);
  }
  auto it = named_keys().find(low);
  return it == named_keys().end() ? std::string() : it->second;
}

} // namespace

// The modifiers come out in a fixed order, so "Shift+Ctrl+n" and "Ctrl+Shift+n" give the same
// text.
std::string Accelerator::gtk() const {
  std::string out;
  if (modifiers & kModCtrl) out += "<Control>";
  if (modifiers & kModAlt) out += "<Alt>";
  if (modifiers & kModShift) out += "<Shift>";
  if (modifiers & kModSuper) out += "<Super>";
  return out + key;
}

std::string Accelerator::portal() const {
  std::string out;
  if (modifiers & kModCtrl) out += "CTRL+";
  if (modifiers & kModAlt) out += "ALT+";
  if (modifiers & kModShift) out += "SHIFT+";
  if (modifiers & kModSuper) out += "LOGO+";
  return out + key;
}

std::variant<Accelerator, std::string> parse_accelerator(std::string_view text) {
  std::vector<std::string> tokens;
  std::size_t from = 0;
  for (;;) {
    std::size_t plus = text.find('+', from);
    tokens.push_back(trim(text.substr(from, plus == std::string_view::npos ? std::string_view::npos : plus - from)));
    if (plus == std::string_view::npos) break;
    from = plus + 1;
  }
  // "Ctrl++": the plus key itself stands last.
  if (tokens.size() >= 3 && tokens.back().empty() && tokens[tokens.size() - 2].empty()) {
    // "Ctrl++" was cut into "Ctrl", "", ""; dropping one empty part and overwriting the other
    // leaves "Ctrl", "+". A lone "+" gives just two empty parts and is refused below.
    tokens.pop_back();
    tokens.back() = "+";
  }
  if (tokens.size() == 1 && tokens[0].empty()) return std::string("пустое сочетание");
  for (const std::string &t : tokens) {
    if (t.empty()) return std::string("в сочетании пустая часть");
  }

  Accelerator acc;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    auto mod = modifiers().find(lower(tokens[i]));
    bool last = i + 1 == tokens.size();
    if (mod != modifiers().end()) {
      if (last) return std::string("в сочетании нет основной клавиши");
      acc.modifiers |= mod->second;
      continue;
    }
    // Refuses both a second key, as in "A+B", and a key ahead of its modifiers, as in "N+Ctrl".
    if (!last) return std::string("в сочетании больше одной основной клавиши или они не в конце: «" + tokens[i] + "»");
    // The "+" put in above has no entry in named_keys, so it is translated here.
    std::string key = tokens[i] == "+" ? "plus" : key_name(tokens[i]);
    if (key.empty()) return std::string("неизвестная клавиша «" + tokens[i] + "»");
    acc.key = key;
  }
  return acc;
}

} // namespace pernoka
