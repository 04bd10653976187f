# make lint: the project's own sources against .clang-format (nothing is rewritten) and
# .clang-tidy, several files at a time. clang-tidy reads the compile commands of build/ and
# skips what the build generates there (moc and uic output). Any finding fails the target.
LINT_FILES = git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h'

.PHONY: lint lint-format lint-tidy

lint: lint-format lint-tidy

lint-format:
	@$(LINT_FILES) | xargs -r -P $(JOBS) -n 8 clang-format --dry-run -Werror

lint-tidy: build
	@run-clang-tidy -quiet -p $(BUILD) -j $(JOBS) '^$(CURDIR)/(?!$(BUILD)/)' > $(BUILD)/clang-tidy.log 2>&1 \
	    || { grep -v '^clang-tidy\|^[0-9]* warnings\? generated' $(BUILD)/clang-tidy.log; exit 1; }
