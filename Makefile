# The two commands of the README, and a few more for development.
#   make run    set up what is missing, build the game alone (no test), start
#               the sample game
#   make test   set up what is missing, build everything with the sanitizers,
#               run every test
#   make bench  release build, run the benchmarks
#   make format  format every .cpp and .h to .clang-format (make test checks
#               it first and fails, naming the files, when one has drifted)
#   make fuzz   build the fuzz targets with clang's libFuzzer, run each for
#               FUZZ_SECONDS (FUZZ_TARGETS picks some: "zip ini")
#   JOBS=N      parallel jobs; by default as many as the cores, but no more
#               than available memory / 1.5 GB (a sanitizer compile takes 1 GB)
#   WERROR=OFF  let warnings pass in the sanitizer build (ON by default)
BUILD  ?= build
ifeq ($(origin JOBS),undefined)
JOBS := $(shell cat /proc/meminfo 2>/dev/null | awk -v cores="$$(nproc 2>/dev/null || echo 1)" \
	'/^MemAvailable:/ { jobs = int($$2 / 1572864); if (jobs > cores) jobs = cores } \
	 END { if (jobs == "") jobs = cores; print (jobs < 1 ? 1 : jobs) }')
endif
WERROR ?= ON
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
LUABIND = $(abspath $(BUILD))/deps/luabind51
CMAKE_COMMON = -DLUABIND51_ROOT=$(LUABIND)

CONFIGURE_RELEASE = cmake -S . -B $(BUILD)/release -DCMAKE_BUILD_TYPE=Release $(CMAKE_COMMON) >/dev/null

.PHONY: all setup setup-tests asan release game test run bench fuzz clean format format-check

all: release

setup:
	@JOBS=$(JOBS) bash tools/setup.sh $(BUILD)

setup-tests:
	@JOBS=$(JOBS) bash tools/setup.sh $(BUILD) --tests

asan: setup
	@cmake -S . -B $(BUILD)/asan -DCMAKE_BUILD_TYPE=Debug -DMORVEX_SANITIZE=ON -DMORVEX_WERROR=$(WERROR) $(CMAKE_COMMON) >/dev/null
	@cmake --build $(BUILD)/asan -j$(JOBS)

release: setup
	@$(CONFIGURE_RELEASE)
	@cmake --build $(BUILD)/release -j$(JOBS)

# The executable and the libraries it links, in the release tree: what a
# start needs (the game's data in data/ is committed, not built).
game: setup
	@$(CONFIGURE_RELEASE)
	@cmake --build $(BUILD)/release -j$(JOBS) --target morvex

test: setup-tests format-check asan
	@cd $(BUILD)/asan && ctest --output-on-failure -j$(JOBS) --timeout 600

format-check: setup
	@bash tools/format.sh

format: setup
	@bash tools/format.sh --fix

run: game
	@bash tools/run.sh $(BUILD)/release/game/morvex $(BUILD)/run

bench: release
	@bash tools/bench.sh $(BUILD)/release

fuzz: setup
	@JOBS=$(JOBS) bash tools/fuzz.sh $(BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

clean:
	rm -rf $(BUILD)/asan $(BUILD)/release $(BUILD)/run $(BUILD)/fuzz
