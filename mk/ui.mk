# The editor as a player starts it; both build first.
EDITOR      := $(BUILD)/ui/zomar-editor
DEMO_PREFIX := $(abspath $(BUILD))/demo-prefix

.PHONY: run demo

run: build
	$(EDITOR)

# A Wine prefix with the game's registry entry and three saves of invented data. It is made
# once, so edits survive the next `make demo`; delete it for fresh saves.
$(DEMO_PREFIX)/system.reg: tools/make-demo-saves.sh
	tools/make-demo-saves.sh "$(DEMO_PREFIX)"

demo: build $(DEMO_PREFIX)/system.reg
	WINEPREFIX="$(DEMO_PREFIX)" $(EDITOR)
