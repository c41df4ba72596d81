# The two commands: `make play` and `make check`. Everything else is a step of them.
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZERS = archive text game content notes midi sound soundname facememo cmdline script
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
PREFIX ?= /usr/local
DESTDIR ?=

SHELL := bash
.SHELLFLAGS := -o pipefail -c
MAKEFLAGS += --no-print-directory

.PHONY: all deps build play install uninstall check check-asan fuzz fuzz-build bench format clean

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

# Every test, then the unit tests and the hostile-input scripts once more
# under the sanitizers, then each fuzzer for a short smoke run.
check: build
	ctest --test-dir $(BUILD) --output-on-failure -j 2
	$(MAKE) --no-print-directory check-asan
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=10

check-asan: deps
	@$(call configure,$(ASAN_BUILD),-DCMAKE_BUILD_TYPE=Debug -DMORVASK_SANITIZE=ON)
	@cmake --build $(ASAN_BUILD) -j $(JOBS) --target morvask_tests morvask_sdl_tests morvask-script lla $(quiet)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j 2 -L 'unit|hostile'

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

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
