# make screenshots: pictures of the windows for docs/images/, drawn offscreen with the windows'
# own font (IPAGothic) on a fresh demo save of invented data: the main window on each tab, then
# the two dialogs opened on a record, and 履歴 after two saves. Only the picture tool and the
# demo saves' generator are built.
SHOTS_OUT     ?= docs/images
SHOTS_PREFIX  := $(abspath $(BUILD))/screenshots-prefix
SHOTS_RUNTIME := $(abspath $(BUILD))/screenshots-runtime
# The third demo save lists the most of 織田家's warlords and strongholds.
SHOTS_SAVE    := $(SHOTS_PREFIX)/drive_c/Games/ZOMAR/Data_S/save.003

.PHONY: screenshots

screenshots: configure
	cmake --build $(BUILD) -j $(JOBS) --target ui_screenshots make_demo_saves
	rm -rf "$(SHOTS_PREFIX)"
	$(BUILD)/tests/support/make_demo_saves "$(SHOTS_PREFIX)" > /dev/null
	@mkdir -p "$(SHOTS_RUNTIME)" && chmod 700 "$(SHOTS_RUNTIME)"
	QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$(SHOTS_RUNTIME)" \
	    $(BUILD)/tests/ui/ui_screenshots "$(SHOTS_OUT)" "$(SHOTS_SAVE)"
