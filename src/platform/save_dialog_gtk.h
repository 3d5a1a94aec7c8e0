// The save dialog of save_file on GTK: a native (portal-aware) file chooser in save mode that
// confirms overwriting, with the suggested name and at most one extension filter.
#pragma once

#include "save/save_file.h"

namespace pernoka {

class GtkSaveDialog final : public SaveDialog {
 public:
  void ask(const SaveDialogSettings &settings, std::function<void(std::optional<std::string>)> reply) override;
};

} // namespace pernoka
