// The dialogs of the page on GTK: the file and folder chooser (file_chooser_gtk.h) and a message
// dialog.
#pragma once

#include <gtk/gtk.h>

#include "lib/dialogs.h"

namespace pernoka {

class GtkDialogs final : public Dialogs {
 public:
  explicit GtkDialogs(GtkApplication *app) : app_(app) {}
  void open(const OpenDialogOptions &options, std::function<void(std::vector<std::string>)> done) override;
  void message(const MessageDialogOptions &options, std::function<void(std::optional<std::size_t>)> done) override;

 private:
  GtkWindow *parent() const;
  GtkApplication *app_;
};

} // namespace pernoka
