# Line and branch coverage of savedata/ by the core and property tests, with clang's
# source-based coverage (llvm-cov). The report lands in $(BUILD_COV)/coverage/index.html;
# the table of savedata/ is printed at the end.
# The coverage preset's folder.
BUILD_COV     = build-coverage
LLVM_VERSION ?= 14
COV_MAIN      = tests/core/savedata_tests
COV_TESTS     = $(COV_MAIN) tests/property/property_tests
COV_OBJECTS   = $(BUILD_COV)/$(COV_MAIN) -object=$(BUILD_COV)/tests/property/property_tests

.PHONY: coverage

coverage: deps
	cmake --preset coverage $(CMAKE_ARGS)
	cmake --build --preset coverage -j $(JOBS)
	rm -rf $(BUILD_COV)/profiles && mkdir -p $(BUILD_COV)/profiles
	for t in $(COV_TESTS); do \
	    LLVM_PROFILE_FILE=$(CURDIR)/$(BUILD_COV)/profiles/%p.profraw $(BUILD_COV)/$$t || exit 1; \
	done
	llvm-profdata-$(LLVM_VERSION) merge -sparse -o $(BUILD_COV)/savedata.profdata \
	    $(BUILD_COV)/profiles/*.profraw
	llvm-cov-$(LLVM_VERSION) show -format=html -output-dir=$(BUILD_COV)/coverage \
	    -instr-profile=$(BUILD_COV)/savedata.profdata $(COV_OBJECTS) $(CURDIR)/savedata
	llvm-cov-$(LLVM_VERSION) report -instr-profile=$(BUILD_COV)/savedata.profdata \
	    $(COV_OBJECTS) $(CURDIR)/savedata
