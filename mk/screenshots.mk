# make screenshots: pictures of the windows for docs/images/, drawn offscreen with the windows'
# own font (IPAGothic) on a fresh demo save of invented data: the main window on each tab, then
# the two dialogs opened on a record, and 履歴 after two saves. Only the picture tool and the
# demo saves' generator are built. The test ui.screenshots_match_the_committed_pictures draws
# them the same way and compares them with the committed ones.
SHOTS_OUT     ?= docs/images
SHOTS_SCRATCH := $(abspath $(BUILD))/screenshots

.PHONY: screenshots

screenshots: configure
	cmake --build $(BUILD) -j $(JOBS) --target ui_screenshots make_demo_saves
	tests/ui/make-screenshots.sh $(BUILD)/tests/support/make_demo_saves \
	    $(BUILD)/tests/ui/ui_screenshots "$(SHOTS_SCRATCH)" "$(SHOTS_OUT)"
