# make bench: start-up, loading and roster rebuilds, measured in a Release build of their own
# and printed as one table. Figures only: no target fails on a time.

# The bench preset's folder.
BENCH_BUILD := build-bench
BENCH_OUT   ?= $(BENCH_BUILD)/results
# Start-up rounds: one start swings by some 7 % on a virtual machine, so the median of 21 still
# moves by 3 % from run to run, more than the editor's own share; 63 bring that to under 2 %.
BENCH_RUNS  ?= 63
BENCH_REPS  ?= 15
BENCH_BIN    = $(BENCH_BUILD)/bench
BENCH_PROFILE = $(BENCH_OUT)/profile
BENCH_PLATFORMS = offscreen $(if $(shell command -v Xvfb),xcb)
# A session bus of its own, as on a desktop, where Qt asks it for accessibility and the theme.
BENCH_SESSION = $(if $(shell command -v dbus-run-session),dbus-run-session --)
BENCH_STARTUP = $(BENCH_SESSION) $(BENCH_BIN)/zomar_startup_bench \
    --editor $(BENCH_BUILD)/ui/zomar-editor --forms $(BENCH_BIN)/zomar_forms_floor \
    --bare $(BENCH_BIN)/zomar_bare_window --probe $(BENCH_BIN)/libzomar_startup_probe.so \
    $(addprefix --platform ,$(BENCH_PLATFORMS))

.PHONY: bench bench-build

# Release at -O2, the level a Debian package of the editor is built with.
bench-build: deps
	cmake --preset bench $(CMAKE_ARGS)
	cmake --build --preset bench -j $(JOBS)

bench: bench-build
	@mkdir -p $(BENCH_OUT)/runtime && chmod 700 $(BENCH_OUT)/runtime
	@echo "== Wine registry check"
	@$(BENCH_BIN)/zomar_prefix_check > $(BENCH_OUT)/prefix.tsv || true
	@echo "== Core ($(BENCH_REPS) repetitions each)"
	$(BENCH_BIN)/zomar_core_bench --benchmark_repetitions=$(BENCH_REPS) \
	    --benchmark_report_aggregates_only=true --benchmark_min_time=0.1 \
	    --benchmark_out=$(BENCH_OUT)/core.csv --benchmark_out_format=csv
	@echo "== Windows (Qt Test, offscreen, median of 9)"
	QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$(abspath $(BENCH_OUT)/runtime) \
	    $(BENCH_BIN)/zomar_gui_bench -median 9 -minimumtotal 200 \
	    -o $(BENCH_OUT)/gui.csv,csv -o -,txt
	@echo "== Start-up ($(BENCH_RUNS) runs each, order rotated: $(BENCH_PLATFORMS))"
	$(BENCH_STARTUP) --runs $(BENCH_RUNS) > $(BENCH_OUT)/startup.tsv
	@echo "== Start-up instructions (callgrind, $(BENCH_PLATFORMS), each program once)"
	$(BENCH_STARTUP) --profile $(BENCH_PROFILE) > $(BENCH_OUT)/instructions.tsv
	@echo
	@awk -f bench/table.awk $(BENCH_OUT)/prefix.tsv $(BENCH_OUT)/core.csv \
	    $(BENCH_OUT)/gui.csv $(BENCH_OUT)/startup.tsv $(BENCH_OUT)/instructions.tsv | tee $(BENCH_OUT)/table.txt

# make bench-profile: instruction counts (callgrind) of a core load with both rosters and of
# both programs' start-up to shown and idle, with the biggest inclusive costs of each.

.PHONY: bench-profile
bench-profile: bench-build
	@mkdir -p $(BENCH_PROFILE)
	valgrind --tool=callgrind --callgrind-out-file=$(BENCH_PROFILE)/core-load.callgrind \
	    $(BENCH_BIN)/zomar_core_bench --benchmark_filter='^load_and_rosters' \
	    --benchmark_min_time=0.01
	$(BENCH_STARTUP) --profile $(BENCH_PROFILE) > $(BENCH_OUT)/instructions.tsv
	@for f in $(BENCH_PROFILE)/*.callgrind $(BENCH_PROFILE)/*.callgrind-01; do \
	    [ -f "$$f" ] || continue; \
	    echo "== $$f"; callgrind_annotate --inclusive=yes $$f | sed -n '/^Ir/,$$p' | head -30; \
	done
	@cat $(BENCH_OUT)/instructions.tsv
