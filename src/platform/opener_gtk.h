// Opening links and files with the desktop's default handler (GIO; the OpenURI portal inside a
// sandbox).
#pragma once

#include "vault/opener.h"

namespace pernoka {

class GioOpener final : public Opener {
 public:
  std::optional<std::string> open_uri(const std::string &uri) override;
  std::optional<std::string> open_file(const std::filesystem::path &file) override;
};

} // namespace pernoka
