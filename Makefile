# The two commands: `make play` and `make check`. Everything else is a step of them.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps build play check check-asan bench format clean

all: build

deps:
	@scripts/setup-deps

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	$(BUILD)/morvask

# Every test, then the unit tests once more under the sanitizers.
check: build
	ctest --test-dir $(BUILD) --output-on-failure -j 2
	$(MAKE) --no-print-directory check-asan

check-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DMORVASK_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS) --target morvask_tests morvask-script lla
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j 2 -L unit

bench: build
	$(BUILD)/bench/morvask_bench --benchmark_min_time=0.5
	bench/startup.sh $(BUILD)
	bench/credits.sh $(BUILD)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
