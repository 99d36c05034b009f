# make run: build and start the viewer.  make test: build and run every test.
# Each first installs whatever Debian packages it is missing: make run only
# what building and running the programs needs. make check: the quick tests
# (no window, browser, Wine or package), in make test's build tree, with no
# install and no network: what to run while changing code.
BUILD ?= build
TEST_BUILD ?= build-test
TEST_OPTIONS = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLISSAJOUS_TESTS=ON -DLISSAJOUS_WINDOWS=ON -DLISSAJOUS_WEB=ON
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
VERSION := $(shell grep -m1 -o 'lissajous VERSION [0-9.]*' CMakeLists.txt | cut -d' ' -f3)
# Every timestamp in the packages and the page is the last commit's, unless
# SOURCE_DATE_EPOCH is given: two builds of one commit are bit-identical.
SOURCE_DATE_EPOCH ?= $(shell git -C $(CURDIR) log -1 --format=%ct 2>/dev/null)
ifneq ($(SOURCE_DATE_EPOCH),)
export SOURCE_DATE_EPOCH
endif

.PHONY: all run test check clean pictures pictures-files bench deb deb-files fuzz-build fuzz-corpus package package-files web web-files

all: run

run:
	@scripts/install-deps run
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLISSAJOUS_TESTS=OFF -DLISSAJOUS_WINDOWS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target lissajous lissajous-snapshot
	./$(BUILD)/lissajous

test:
	@scripts/install-deps test
	@$(MAKE) --no-print-directory web/node_modules/.installed
	cmake -S . -B $(TEST_BUILD) $(TEST_OPTIONS)
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)
	@echo "== the suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer"
	cmake -S . -B $(TEST_BUILD)-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLISSAJOUS_SANITIZE=ON -DLISSAJOUS_WINDOWS=OFF
	cmake --build $(TEST_BUILD)-asan -j $(JOBS)
	cd $(TEST_BUILD)-asan && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 ctest --output-on-failure -j $(JOBS)
	@echo "== fuzzing the drawing calls, the key loop and the animation"
	$(MAKE) --no-print-directory fuzz-build
	scripts/fuzz $(TEST_BUILD)-fuzz $(FUZZ_SECONDS)

# Without Emscripten the page's parts are left out, and said so.
check:
	@if command -v emcmake >/dev/null 2>&1; then web=ON; else web=OFF; \
	  echo "make check: no Emscripten (emcmake) here: the page is not built, nor its tests run"; fi; \
	  cmake -S . -B $(TEST_BUILD) $(TEST_OPTIONS) -DLISSAJOUS_WEB=$$web >/dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS) --target quick_tests
	@cd $(TEST_BUILD) && ctest -L quick -j $(JOBS) --output-on-failure

# The page tests' packages, installed again only when the lockfile changed.
web/node_modules/.installed: web/package-lock.json
	cd web && npm ci --no-audit --no-fund --loglevel=error
	touch $@

FUZZ_SECONDS ?= 30

# dist/lissajous_VERSION_amd64.deb and dist/lissajous-VERSION-windows-x86_64.zip,
# built with Debian's hardening flags. package-files builds them with what is
# installed (DIST and PACKAGE_BUILD say where), as the package test does.
# make deb builds the .deb alone, without the Windows cross-compiler.
DIST ?= dist
PACKAGE_BUILD ?= build-package
package:
	@scripts/install-deps package
	@$(MAKE) --no-print-directory package-files

deb:
	@scripts/install-deps run file dpkg-dev
	@$(MAKE) --no-print-directory deb-files
	cd $(DIST) && sha256sum lissajous_$(VERSION)_amd64.deb > SHA256SUMS
	@ls -l $(DIST)

# The archives' modes must not follow the umask, nor the zip's local (DOS)
# times the time zone.
deb-files:
	rm -rf $(PACKAGE_BUILD)
	export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	CXXFLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	  cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release -DLISSAJOUS_TESTS=OFF -DLISSAJOUS_WINDOWS=OFF
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	mkdir -p $(DIST)
	cd $(PACKAGE_BUILD) && umask 022 && TZ=UTC0 cpack -G DEB -B $(abspath $(DIST))/.cpack-deb >/dev/null
	mv $(DIST)/.cpack-deb/lissajous_$(VERSION)_amd64.deb $(DIST)/
	rm -rf $(DIST)/.cpack-deb

package-files: deb-files
	rm -rf $(PACKAGE_BUILD)-win
	cmake -S . -B $(PACKAGE_BUILD)-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DLISSAJOUS_TESTS=OFF -DLISSAJOUS_ICO=$(abspath $(PACKAGE_BUILD))/icons/lissajous.ico
	cmake --build $(PACKAGE_BUILD)-win -j $(JOBS)
	cd $(PACKAGE_BUILD)-win && umask 022 && TZ=UTC0 cpack -G ZIP -B $(abspath $(DIST))/.cpack >/dev/null
	mv $(DIST)/.cpack/lissajous-$(VERSION)-windows-x86_64.zip $(DIST)/
	rm -rf $(DIST)/.cpack
	cd $(DIST) && sha256sum lissajous_$(VERSION)_amd64.deb lissajous-$(VERSION)-windows-x86_64.zip > SHA256SUMS
	@ls -l $(DIST)

# build-web/lissajous.html: the viewer as one self-contained page. web-files
# builds it with what is installed (WEB_BUILD says where).
# (Debian's emcc needs acorn from Debian's own Node.js modules.)
WEB_BUILD ?= build-web
web:
	@scripts/install-deps web
	@$(MAKE) --no-print-directory web-files

web-files:
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DLISSAJOUS_TESTS=OFF -DLISSAJOUS_WINDOWS=OFF >/dev/null
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS)
	@ls -l $(WEB_BUILD)/lissajous.html

fuzz-build:
	@scripts/install-deps test
	CC=clang CXX=clang++ cmake -S . -B $(TEST_BUILD)-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DLISSAJOUS_FUZZ=ON -DLISSAJOUS_TESTS=OFF -DLISSAJOUS_WINDOWS=OFF
	cmake --build $(TEST_BUILD)-fuzz -j $(JOBS) --target draw_fuzz keys_fuzz gif_fuzz

# A longer run whose findings are kept in fuzz/corpus.
fuzz-corpus: fuzz-build
	scripts/fuzz $(TEST_BUILD)-fuzz 600 merge

# Figures, printed and written to docs/performance.md (optimised build).
bench:
	@scripts/install-deps test gnuplot-nox sox
	$(MAKE) --no-print-directory web
	@$(MAKE) --no-print-directory web/node_modules/.installed
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON \
	  -DLISSAJOUS_TESTS=OFF -DLISSAJOUS_BENCH=ON -DLISSAJOUS_WINDOWS=OFF
	cmake --build build-bench -j $(JOBS)
	./build-bench/bench/lissajous_bench docs/performance.md build-bench build-web

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(TEST_BUILD)-asan $(TEST_BUILD)-fuzz build-bench build-package build-package-win build-web dist web/node_modules

# The README's pictures, drawn by the snapshot tool, in Polish whatever the locale. pictures-files draws
# them with a built tool (SNAPSHOT) into PICTURES, as the pictures test does.
pictures:
	@scripts/install-deps run ffmpeg poppler-utils
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS) --target lissajous-snapshot
	@$(MAKE) --no-print-directory pictures-files

SNAPSHOT ?= ./$(BUILD)/lissajous-snapshot
PICTURES ?= docs
# The card of the Bode plot's run: its right input a sample late and 0.5 dB weaker.
CARD = pan=stereo|c0=c0|c1=0.944061*c1,adelay=0|1S
pictures-files:
	$(SNAPSHOT) -o $(PICTURES)/lissajous.png
	$(SNAPSHOT) -a 1 -b 1 -p 90 -o $(PICTURES)/gallery-1-1-90.png
	$(SNAPSHOT) -a 3 -b 2 -p 90 -o $(PICTURES)/gallery-3-2-90.png
	$(SNAPSHOT) -a 5 -b 4 -p 45 -o $(PICTURES)/gallery-5-4-45.png
	$(SNAPSHOT) -a 9 -b 10 -p 0 -o $(PICTURES)/gallery-9-10-0.png
	$(SNAPSHOT) --animate --icon --from 3,2,0 -p 360 -o $(PICTURES)/sweep.gif
	$(SNAPSHOT) --plate -o $(PICTURES)/plate.png
	@# A worksheet and a quiz sheet, their A4 pages as poppler draws them.
	@tmp=$$(mktemp -d) && trap 'rm -rf "$$tmp"' EXIT && \
	  $(SNAPSHOT) -a 3 -b 2 -p 45 --a4 --paper --lang pl -o $$tmp/worksheet.pdf && \
	  $(SNAPSHOT) --plate --quiz --a4 --paper --lang pl -o $$tmp/quiz.pdf && \
	  pdftoppm -r 36 -png -singlefile $$tmp/worksheet.pdf $(PICTURES)/worksheet && \
	  pdftoppm -r 36 -png -singlefile $$tmp/quiz.pdf $(PICTURES)/quiz && \
	  pdftoppm -r 36 -png -singlefile -f 2 -l 2 $$tmp/quiz.pdf $(PICTURES)/quiz-key
	@# The Bode plot: the sweep through an RC low-pass (fc 1 kHz, bilinear at 768 kHz)
	@# and the card, read with the card's loopback.
	@tmp=$$(mktemp -d) && trap 'rm -rf "$$tmp"' EXIT && \
	  $(SNAPSHOT) --sweep 100:10000:21 -o $$tmp/sweep.wav && \
	  ffmpeg -v error -y -i $$tmp/sweep.wav -af "aresample=768000,biquad=b0=0.0040739731:b1=0.0040739731:b2=0:a0=1:a1=-0.9918520538:a2=0:c=FR,aresample=48000,$(CARD)" -c:a pcm_s16le $$tmp/take.wav && \
	  ffmpeg -v error -y -i $$tmp/sweep.wav -af "$(CARD)" -c:a pcm_s16le $$tmp/loop.wav && \
	  $(SNAPSHOT) --bode $$tmp/take.wav --loopback $$tmp/loop.wav --lang pl -o $(PICTURES)/bode.png
