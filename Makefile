# The commands a newcomer types. Everything builds under build/.
BUILD      ?= build
BUILD_ASAN ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: all deps configure build test test-fast clean

all: build

deps:
	@tools/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Every test through CTest.
test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Further targets (run, demo, bench, fuzz, package, ...) live beside their parts.
-include mk/*.mk

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) build-*
