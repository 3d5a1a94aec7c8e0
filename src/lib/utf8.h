// UTF-8 checks for texts that cross to the page: header values after decoding, and file names and
// paths of the disk, which on this system are any bytes.
#pragma once

#include <string>
#include <string_view>

namespace pernoka {

bool is_valid_utf8(std::string_view bytes);
// The text with every byte run that is not UTF-8 replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

} // namespace pernoka
