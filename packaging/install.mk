# `make install-desktop`: puts the desktop entry and the icon in the current user's folders, with
# the entry starting this build's program, and makes it the handler of "pernoka:" links. The
# program never registers itself. `make uninstall-desktop` takes both away again.
XDG_DATA_HOME ?= $(HOME)/.local/share
DESKTOP_ID := ru.tovlo.pernoka
DESKTOP_DIR := $(XDG_DATA_HOME)/applications
ICON_DIR := $(XDG_DATA_HOME)/icons/hicolor/128x128/apps
DESKTOP_PROGRAM := $(abspath $(BUILD)/src/pernoka-desktop)

.PHONY: install-desktop uninstall-desktop

install-desktop: host
	@case '$(DESKTOP_PROGRAM)' in *[!A-Za-z0-9_./+-]*) \
	  echo "install-desktop: the program path '$(DESKTOP_PROGRAM)' needs quoting; build in a plainer folder" >&2; exit 1;; esac
	@mkdir -p '$(DESKTOP_DIR)' '$(ICON_DIR)'
	@sed 's|^Exec=pernoka-desktop |Exec=$(DESKTOP_PROGRAM) |' packaging/$(DESKTOP_ID).desktop > '$(DESKTOP_DIR)/$(DESKTOP_ID).desktop'
	@cp icons/128x128.png '$(ICON_DIR)/$(DESKTOP_ID).png'
	@if command -v update-desktop-database >/dev/null 2>&1; then update-desktop-database -q '$(DESKTOP_DIR)'; fi
	@if command -v xdg-mime >/dev/null 2>&1; then \
	  xdg-mime default $(DESKTOP_ID).desktop x-scheme-handler/pernoka; \
	  echo "install-desktop: $(DESKTOP_DIR)/$(DESKTOP_ID).desktop, handler of pernoka: links"; \
	else \
	  echo "install-desktop: $(DESKTOP_DIR)/$(DESKTOP_ID).desktop; install xdg-utils to make it the handler of pernoka: links"; \
	fi

uninstall-desktop:
	@rm -f '$(DESKTOP_DIR)/$(DESKTOP_ID).desktop' '$(ICON_DIR)/$(DESKTOP_ID).png'
	@if command -v update-desktop-database >/dev/null 2>&1; then update-desktop-database -q '$(DESKTOP_DIR)'; fi
	@echo "uninstall-desktop: removed $(DESKTOP_ID).desktop"
