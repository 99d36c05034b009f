# make run: build and start the viewer.  make test: build and run every test.
# Both first install whatever Debian packages are missing.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build run test clean pictures bench fuzz-build fuzz-corpus

all: build

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/lissajous

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@echo "== the suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer"
	cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLISSAJOUS_SANITIZE=ON -DLISSAJOUS_WINDOWS=OFF
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 ctest --output-on-failure -j $(JOBS)
	@echo "== fuzzing the drawing calls and the key loop"
	$(MAKE) --no-print-directory fuzz-build
	scripts/fuzz $(BUILD)-fuzz $(FUZZ_SECONDS)

FUZZ_SECONDS ?= 30

fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DLISSAJOUS_FUZZ=ON -DLISSAJOUS_TESTS=OFF -DLISSAJOUS_WINDOWS=OFF
	cmake --build $(BUILD)-fuzz -j $(JOBS) --target draw_fuzz keys_fuzz gif_fuzz

# A longer run whose findings are kept in fuzz/corpus.
fuzz-corpus: fuzz-build
	scripts/fuzz $(BUILD)-fuzz 600 merge

# Figures, printed and written to docs/performance.md (optimised build).
bench: deps
	@scripts/install-deps gnuplot-nox
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON \
	  -DLISSAJOUS_TESTS=OFF -DLISSAJOUS_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	./build-bench/bench/lissajous_bench docs/performance.md build-bench

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-fuzz build-bench

# The README's picture and the gallery, drawn by the snapshot tool.
pictures: build
	./$(BUILD)/lissajous-snapshot -o docs/lissajous.png
	./$(BUILD)/lissajous-snapshot -a 1 -b 1 -p 90 -o docs/gallery-1-1-90.png
	./$(BUILD)/lissajous-snapshot -a 3 -b 2 -p 90 -o docs/gallery-3-2-90.png
	./$(BUILD)/lissajous-snapshot -a 5 -b 4 -p 45 -o docs/gallery-5-4-45.png
	./$(BUILD)/lissajous-snapshot -a 9 -b 10 -p 0 -o docs/gallery-9-10-0.png
	./$(BUILD)/lissajous-snapshot --animate --icon -a 3 -b 2 -p 360 -o docs/sweep.gif
