# The two commands: `make play` and `make check`. Everything else is a step of them.
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
WEB_BUILD ?= build-web
WIN_BUILD ?= build-windows
FUZZ_SECONDS ?= 60
FUZZERS = archive text game content notes midi soundfont sound soundname facememo cmdline script \
	reload build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
PREFIX ?= /usr/local
DESTDIR ?=

SHELL := bash
.SHELLFLAGS := -o pipefail -c
MAKEFLAGS += --no-print-directory

.PHONY: all deps build play install uninstall test check check-asan fuzz fuzz-build bench format clean \
	web web-serve windows check-windows

all: build

deps:
	@scripts/setup-deps

# A folder is configured once, with Ninja, whose check of an up-to-date tree
# takes a blink; after that the build itself re-runs CMake when a list file
# changes. CMAKE_FLAGS given on the command line configure again.
configure = if [[ ! -f $(1)/CMakeCache.txt ]]; then cmake -S . -B $(1) -G Ninja $(2) >/dev/null; \
	elif [[ "$(origin CMAKE_FLAGS)" == "command line" ]]; then cmake -S . -B $(1) $(2) >/dev/null; fi
# The build's own progress, and nothing when there is nothing to do.
quiet = | { grep --line-buffered -vxE 'ninja: no work to do\.|\[0/[0-9]+\] Re-checking globbed directories\.\.\.' || true; }

build: deps
	@$(call configure,$(BUILD),$(CMAKE_FLAGS))
	@cmake --build $(BUILD) -j $(JOBS) $(quiet)

play: deps
	@$(call configure,$(BUILD),$(CMAKE_FLAGS))
	@cmake --build $(BUILD) -j $(JOBS) --target morvask adventure $(quiet)
	@$(BUILD)/morvask

# The game and its data folder under PREFIX/lib/morvask, a link in PREFIX/bin,
# the desktop entry and icons under PREFIX/share. DESTDIR stages for packaging.
# PREFIX must be absolute, and a relative DESTDIR is made so, for install and
# uninstall to agree on where the files are.
destdir = d="$(DESTDIR)"; [[ -z $$d || $$d == /* ]] || d="$$PWD/$$d";
check_prefix = [[ "$(PREFIX)" == /* ]] || { echo "make: PREFIX must be an absolute path, not \"$(PREFIX)\"" >&2; exit 2; }

install: build
	@$(check_prefix)
	@$(destdir) DESTDIR="$$d" cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	@$(check_prefix)
	@$(destdir) DESTDIR="$$d" cmake -DPREFIX="$(PREFIX)" -DRECORDS=$(BUILD)/installed \
		-P cmake/Uninstall.cmake

# The loop of a change: the native build's unit and end-to-end tests.
test: build
	ctest --test-dir $(BUILD) --output-on-failure -j 2 -L 'unit|e2e'

# Every test, then the unit tests and the hostile-input scripts once more
# under the sanitizers, then each fuzzer for a short smoke run. The Windows
# build and its tests under Wine run beside them on one core (the fuzzers and
# the window tests leave one mostly idle); their output follows at the end.
check: build
	@mkdir -p $(WIN_BUILD)
	@$(MAKE) --no-print-directory check-windows JOBS=1 >$(WIN_BUILD)/check.log 2>&1 & windows=$$!; \
	status=0; \
	$(MAKE) --no-print-directory web || status=1; \
	ctest --test-dir $(BUILD) --output-on-failure -j 2 || status=1; \
	$(MAKE) --no-print-directory check-asan || status=1; \
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=10 || status=1; \
	wait $$windows || status=1; \
	echo "make check-windows (the Windows build and its tests under Wine):"; \
	cat $(WIN_BUILD)/check.log; \
	exit $$status

check-asan: deps
	@$(call configure,$(ASAN_BUILD),-DCMAKE_BUILD_TYPE=Debug -DMORVASK_SANITIZE=ON)
	@cmake --build $(ASAN_BUILD) -j $(JOBS) --target morvask_tests morvask_sdl_tests morvask_web_tests \
		morvask_script_tests morvask-script lla $(quiet)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j 2 -L 'unit|hostile|e2e-script'

# The game for browsers in $(WEB_BUILD): Debian's emscripten over libraries
# built from Debian's sources (scripts/web-deps, once), the desktop build's
# data folder, or the one DATA names.
web_env = NODE_PATH=/usr/share/nodejs
web_data = $(abspath $(or $(DATA),$(BUILD)/Morvask))
web: build
	@$(if $(DATA),scripts/check-data $(BUILD) $(web_data) web)
	@scripts/web-deps $(WEB_BUILD)
	@if ! grep -qxF 'WEB_DATA:PATH=$(web_data)' $(WEB_BUILD)/CMakeCache.txt 2>/dev/null; then \
		$(web_env) emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DNATIVE_BUILD=$(abspath $(BUILD)) -DWEB_DATA:PATH=$(web_data) >/dev/null; fi
	@$(web_env) cmake --build $(WEB_BUILD) -j $(JOBS) $(quiet)

# The game for Windows in $(WIN_BUILD), cross-compiled with MinGW-w64 over
# libraries built from Debian's sources (scripts/windows-deps, once), packaged
# as $(WIN_BUILD)/Morvask-VERSION-win64.zip with the desktop build's data
# folder, or the one DATA names.
win_data = $(abspath $(or $(DATA),$(BUILD)/Morvask))
windows: build
	@$(if $(DATA),scripts/check-data $(BUILD) $(win_data) windows)
	@scripts/windows-deps $(WIN_BUILD)
	@if ! grep -qxF 'WINDOWS_DATA:PATH=$(win_data)' $(WIN_BUILD)/CMakeCache.txt 2>/dev/null; then \
		cmake -S . -B $(WIN_BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/MinGW.cmake \
		-DMORVASK_WINDOWS_DEPS=$(abspath $(WIN_BUILD))/deps -DCMAKE_BUILD_TYPE=Release \
		-DNATIVE_BUILD=$(abspath $(BUILD)) -DWINDOWS_DATA:PATH=$(win_data) >/dev/null; fi
	@cmake --build $(WIN_BUILD) -j $(JOBS) $(quiet)

# The Windows build's tests under Wine: the core's unit tests and the
# package's programs.
check-windows: windows
	@cmake --build $(WIN_BUILD) -j $(JOBS) --target windows_tests $(quiet)
	ctest --test-dir $(WIN_BUILD) --output-on-failure -j 2

# The page on http://127.0.0.1:8021/ (WEB_PORT): its own files only,
# compressed as make web wrote them.
WEB_PORT ?= 8021
web-serve: web
	python3 scripts/web-serve.py $(WEB_BUILD) $(WEB_PORT)

# The libFuzzer targets, built with clang in a folder of their own.
fuzz-build: deps
	@$(call configure,$(FUZZ_BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVASK_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++)
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZERS:%=fuzz_%) $(quiet)

# Each fuzzer for FUZZ_SECONDS; what they find stays in $(FUZZ_BUILD)/corpus.
fuzz: fuzz-build
	@for f in $(FUZZERS); do scripts/fuzz $(FUZZ_BUILD) $$f $(FUZZ_SECONDS) || exit 1; done

bench: build
	$(BUILD)/bench/morvask_bench --benchmark_min_time=0.2 --benchmark_repetitions=5
	bench/startup.sh $(BUILD)
	bench/keys.sh $(BUILD)
	bench/lla-list.sh $(BUILD)
	bench/credits.sh $(BUILD)
	bench/play-start.sh $(BUILD)
	bench/sound-idle.sh $(BUILD)
	bench/music-memory.sh $(BUILD)
	$(MAKE) --no-print-directory web
	bench/web.sh $(BUILD) $(WEB_BUILD)
	$(MAKE) --no-print-directory windows
	@cmake --build $(WIN_BUILD) -j $(JOBS) --target minimal-sdl $(quiet)
	bench/windows.sh $(BUILD) $(WIN_BUILD)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WEB_BUILD) $(WIN_BUILD)
