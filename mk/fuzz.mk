# Fuzzing with libFuzzer, in a build folder of its own (clang++, AddressSanitizer and
# UndefinedBehaviorSanitizer, no windows).
#   make fuzz                    each fuzzer for FUZZ_SECONDS, keeping its corpus in BUILD_FUZZ
#   make fuzz FUZZ_SECONDS=300   a longer run
#   make fuzz FUZZ_JOBS=8        that many processes per fuzzer, side by side
#   make fuzz-smoke              every seed and regression input, then a few seconds each
# Any crash, leak, hang or sanitizer report fails the target and leaves the input in
# $(BUILD_FUZZ)/<run>/<fuzzer>/artifacts/.

# The fuzz preset's folder.
BUILD_FUZZ   := build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_SMOKE_SECONDS ?= 5
FUZZ_JOBS    ?= 1
# One process runs in the foreground; more run as libFuzzer jobs, each with a log of its own.
FUZZ_JOB_FLAGS = $(if $(filter-out 1,$(FUZZ_JOBS)),-jobs=$(FUZZ_JOBS) -workers=$(FUZZ_JOBS))
FUZZERS       = fuzz_load fuzz_registry

.PHONY: fuzz fuzz-smoke fuzz-build

fuzz-build: deps
	cmake --preset fuzz -DZOMAR_FUZZ_SMOKE_SECONDS=$(FUZZ_SMOKE_SECONDS)
	cmake --build --preset fuzz -j $(JOBS)

fuzz-smoke: fuzz-build
	ctest --preset fuzz -j $(JOBS)

# Every fuzzer runs even when an earlier one finds something; the target fails at the end.
fuzz: fuzz-build
	@failed=; for f in $(FUZZERS); do \
	    fuzz/run-fuzzer.sh $(BUILD_FUZZ)/fuzz/$$f fuzz/corpus/$$f $(BUILD_FUZZ)/run/$$f \
	        $(FUZZ_SECONDS) $(FUZZ_JOB_FLAGS) || failed="$$failed $$f"; \
	done; \
	echo "== fuzz summary =="; for f in $(FUZZERS); do cat $(BUILD_FUZZ)/run/$$f/summary 2>/dev/null; done; \
	if [ -n "$$failed" ]; then echo "fuzz: findings in$$failed" >&2; exit 1; fi
