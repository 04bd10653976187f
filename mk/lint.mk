# make lint: the project's own sources against .clang-format (nothing is rewritten) and
# .clang-tidy, several files at a time. clang-tidy reads the compile commands of a build of
# every part (the lint preset), made only as far as the moc and uic output it includes, and
# skips the files generated there. Any finding fails the target.
BUILD_LINT := build-lint
LINT_FILES  = git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h'
# run-clang-tidy's own lines: the command for each file and clang's count of what it filtered.
LINT_NOISE  = '^clang-tidy-[0-9]+ |^[0-9]+ warnings? generated\.$$'

.PHONY: lint lint-format lint-tidy

lint: lint-format lint-tidy

lint-format:
	$(LINT_FILES) | xargs -r -P $(JOBS) -n 8 clang-format --dry-run -Werror

lint-tidy: deps
	cmake --preset lint $(CMAKE_ARGS) > /dev/null
	cmake --build --preset lint -j $(JOBS)
	@echo "run-clang-tidy -p $(BUILD_LINT) -j $(JOBS): findings below, all output in $(BUILD_LINT)/clang-tidy.log"
	@run-clang-tidy -quiet -p $(BUILD_LINT) -j $(JOBS) '^$(CURDIR)/(?!build)' \
	    > $(BUILD_LINT)/clang-tidy.log 2>&1; status=$$?; \
	    grep -vE $(LINT_NOISE) $(BUILD_LINT)/clang-tidy.log; exit $$status
