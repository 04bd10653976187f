# The editor as a player starts it; both build first.
EDITOR      := $(BUILD)/ui/zomar-editor
DEMO_PREFIX := $(abspath $(BUILD))/demo-prefix

.PHONY: run demo

run: build
	$(EDITOR)

DEMO_SAVES  := $(BUILD)/tests/support/make_demo_saves

# A Wine prefix with the game's registry entry and three saves of invented data. It is made
# once, so edits survive the next `make demo` (a rebuilt generator does not remake it);
# delete it for fresh saves.
$(DEMO_PREFIX)/system.reg: | build
	$(DEMO_SAVES) "$(DEMO_PREFIX)"

demo: build $(DEMO_PREFIX)/system.reg
	WINEPREFIX="$(DEMO_PREFIX)" $(EDITOR)
