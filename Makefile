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

# Sanitizer reports end the run; LeakSanitizer ignores only the third-party leaks listed here.
SANITIZER_ENV = ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1 \
                UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
                LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer/lsan.supp:print_suppressions=0

# Every test through CTest, then the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzzer for a few seconds.
test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	cmake -S . -B $(BUILD_ASAN) -DCMAKE_BUILD_TYPE=Debug -DZOMAR_SANITIZE=address,undefined $(CMAKE_ARGS)
	$(SANITIZER_ENV) cmake --build $(BUILD_ASAN) -j $(JOBS)
	$(SANITIZER_ENV) ctest --test-dir $(BUILD_ASAN) --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory fuzz-smoke

# Further targets (run, demo, bench, fuzz, package, ...) live beside their parts.
-include mk/*.mk

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) build-*
