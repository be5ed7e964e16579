# The two commands of the README, and a few more for development.
#   make run    set up what is missing, build, start the sample game
#   make test   set up what is missing, build with the sanitizers, run every test
#   make bench  release build, run the benchmarks
#   make fuzz   build the fuzz targets with clang's libFuzzer, run each for
#               FUZZ_SECONDS (FUZZ_TARGETS picks some: "zip ini")
BUILD  ?= build
JOBS   ?= $(shell nproc 2>/dev/null || echo 4)
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
LUABIND = $(abspath $(BUILD))/deps/luabind51
CMAKE_COMMON = -DLUABIND51_ROOT=$(LUABIND)

.PHONY: all setup asan release test run bench fuzz clean

all: release

setup:
	@bash tools/setup.sh $(BUILD)

asan: setup
	@cmake -S . -B $(BUILD)/asan -DCMAKE_BUILD_TYPE=Debug -DMORVEX_SANITIZE=ON $(CMAKE_COMMON) >/dev/null
	@cmake --build $(BUILD)/asan -j$(JOBS)

release: setup
	@cmake -S . -B $(BUILD)/release -DCMAKE_BUILD_TYPE=Release $(CMAKE_COMMON) >/dev/null
	@cmake --build $(BUILD)/release -j$(JOBS)

test: asan
	@cd $(BUILD)/asan && ctest --output-on-failure -j$(JOBS) --timeout 600

run: release
	@bash tools/run.sh $(BUILD)/release/game/morvex $(BUILD)/run

bench: release
	@bash tools/bench.sh $(BUILD)/release

fuzz: setup
	@JOBS=$(JOBS) bash tools/fuzz.sh $(BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

clean:
	rm -rf $(BUILD)/asan $(BUILD)/release $(BUILD)/run $(BUILD)/fuzz
