// The file and folder chooser of the page's open dialog on GTK. Inside a sandbox it is the
// desktop's own (the portal's); elsewhere it is GTK's dialog with the page's title and buttons, and
// in the folder chooser a folder path typed into the location field is taken by Enter or by the
// confirming button, as a click on the folder would be.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lib/dialogs.h"

namespace pernoka {

struct FileChooserRequest {
  GtkWindow *parent = nullptr;
  bool directory = false;
  bool multiple = false;
  OpenDialogTexts texts;
  std::optional<std::string> folder; // where it opens
  std::optional<std::string> file;   // the file it shows chosen
};

// Shows the chooser without blocking; `done` gets the chosen paths, none when cancelled.
void show_file_chooser(const FileChooserRequest &request, std::function<void(std::vector<std::string>)> done);

} // namespace pernoka
