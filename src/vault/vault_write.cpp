#include "vault_write.h"

#include <cerrno>
#include <fcntl.h>

#include "checked_folder.h"
#include "lib/atomic_file.h"

namespace pernoka {
namespace fs = std::filesystem;

std::optional<IoError> write_file_atomically(const fs::path &target, const fs::path &root, std::span<const std::uint8_t> bytes,
                                             const WriteSeams *seams) {
  const fs::path parent = target.parent_path();
  const std::string name = target.filename().string();
  if (parent.empty() || name.empty() || parent == target) return IoError{EINVAL, "у пути нет каталога"};
  if (auto e = ensure_inside_vault(root, parent)) return e;
  if (seams && seams->after_check) seams->after_check();

  int err = 0;
  auto canonical_root = canonical_path(root, &err);
  if (!canonical_root) return system_io_error(err);
  const fs::path inside = *canonical_root;
  PlaceCheck check = [&inside](const fs::path &real) -> std::optional<IoError> {
    if (is_within(real, inside)) return std::nullopt;
    return outside_vault_error(real, inside);
  };
  Fd dir;
  if (auto e = open_folder(parent, true, check, dir)) return e;
  if (seams && seams->after_folder_open) seams->after_folder_open();

  if (std::error_code ec = write_atomically_at(dir.get(), name, bytes.data(), bytes.size())) return system_io_error(ec.value());
  return std::nullopt;
}

} // namespace pernoka
