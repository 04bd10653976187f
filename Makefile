# The commands a newcomer types. What each build folder is (build type, sanitizers, options,
# compiler) is a preset in CMakePresets.json; these targets pick one. Everything builds under
# build/, or beside it in build-<preset>/.
BUILD      := build
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
# No "Entering directory" lines from the make that CMake's build runs.
MAKEFLAGS  += --no-print-directory

.PHONY: all deps configure build test clean

all: build

deps:
	@tools/install-deps.sh

# Configured once; after that the build reruns CMake itself when a CMake file changes, so a
# build with nothing changed does nothing. A newer preset file, or options in CMAKE_ARGS,
# configure again.
CONFIGURED := $(BUILD)/CMakeFiles/zomar-configured

configure: deps
	@if [ -n "$(strip $(CMAKE_ARGS))" ] || [ ! -f $(CONFIGURED) ] || \
	    [ CMakePresets.json -nt $(CONFIGURED) ]; then \
	    echo "cmake --preset default $(CMAKE_ARGS)"; \
	    cmake --preset default $(CMAKE_ARGS) && touch $(CONFIGURED); \
	fi

build: configure
	cmake --build --preset default -j $(JOBS)

# The lint first, then every test through CTest, then the whole suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzzer for a few seconds.
test: build lint
	ctest --preset default -j $(JOBS)
	cmake --preset asan $(CMAKE_ARGS)
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)
	$(MAKE) fuzz-smoke

# Further targets (run, demo, lint, bench, fuzz, package, ...) live beside their parts.
-include mk/*.mk

# Every build folder, except the demo prefix inside build/: its saves may hold the player's edits.
clean:
	rm -rf build-*
	[ ! -d $(BUILD) ] || find $(BUILD) -mindepth 1 -maxdepth 1 ! -name $(notdir $(DEMO_PREFIX)) \
	    -exec rm -rf {} +
