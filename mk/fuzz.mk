# Fuzzing with libFuzzer, in a build folder of its own (clang++, AddressSanitizer and
# UndefinedBehaviorSanitizer, no windows).
#   make fuzz                    each fuzzer for FUZZ_SECONDS, keeping its corpus in BUILD_FUZZ
#   make fuzz FUZZ_SECONDS=300   a longer run
#   make fuzz-smoke              every seed and regression input, then a few seconds each
# Any crash, leak, hang or sanitizer report fails the target and leaves the input in
# $(BUILD_FUZZ)/<run>/<fuzzer>/artifacts/.
BUILD_FUZZ   ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_SMOKE_SECONDS ?= 5
FUZZERS       = fuzz_load fuzz_registry

.PHONY: fuzz fuzz-smoke fuzz-build

fuzz-build: deps
	cmake -S . -B $(BUILD_FUZZ) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DZOMAR_SANITIZE=address,undefined -DZOMAR_WITH_FUZZ=ON -DZOMAR_WITH_UI=OFF \
	    -DZOMAR_WITH_TESTS=OFF -DZOMAR_FUZZ_SMOKE_SECONDS=$(FUZZ_SMOKE_SECONDS)
	cmake --build $(BUILD_FUZZ) -j $(JOBS)

fuzz-smoke: fuzz-build
	ctest --test-dir $(BUILD_FUZZ)/fuzz -L fuzz --output-on-failure -j $(JOBS)

# Every fuzzer runs even when an earlier one finds something; the target fails at the end.
fuzz: fuzz-build
	@failed=; for f in $(FUZZERS); do \
	    fuzz/run-fuzzer.sh $(BUILD_FUZZ)/fuzz/$$f fuzz/corpus/$$f $(BUILD_FUZZ)/run/$$f \
	        $(FUZZ_SECONDS) || failed="$$failed $$f"; \
	done; \
	echo "== fuzz summary =="; for f in $(FUZZERS); do cat $(BUILD_FUZZ)/run/$$f/summary 2>/dev/null; done; \
	if [ -n "$$failed" ]; then echo "fuzz: findings in$$failed" >&2; exit 1; fi
