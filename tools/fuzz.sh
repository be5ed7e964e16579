#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and the sanitizers in
# BUILD/fuzz and runs each for SECONDS (every target, or those named).
# New inputs collect in BUILD/fuzz/corpus/<target>/ beside the seed corpus in
# tests/fuzz/corpus/<target>/; a crashing input lands in
# BUILD/fuzz/artifacts/<target>/ and the run fails.
#
#   tools/fuzz.sh BUILD_DIR SECONDS [TARGET...]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?build folder}" && pwd)
seconds=${2:?seconds}
shift 2
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(profile string_table font particle image zip ini movie command_line link_file)
fi
jobs=${JOBS:-4}

# Only fuzzing needs clang and its libFuzzer runtime.
packages=(clang libclang-rt-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
  echo "fuzz: installing ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

fb=$build/fuzz
CC=clang CXX=clang++ cmake -S "$here" -B "$fb" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-O1 -g" \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DMORVEX_FUZZ=ON -DLUABIND51_ROOT="$build/deps/luabind51" >/dev/null
if ! cmake --build "$fb" -j"$jobs" --target fuzz_targets >"$fb/build.log" 2>&1; then
  grep -E 'error|Error' "$fb/build.log" | head -n 20
  echo "fuzz: the build failed, see $fb/build.log"
  exit 1
fi

failed=0
for t in "${targets[@]}"; do
  mkdir -p "$fb/corpus/$t" "$fb/artifacts/$t" "$fb/logs"
  log=$fb/logs/$t.log
  echo "fuzz: $t for ${seconds}s"
  # stdout and stderr of the code under test are closed: libFuzzer and the
  # sanitizers report on a copy of stderr of their own.
  if env MORVEX_HEADLESS=1 SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen \
      "$fb/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -close_fd_mask=3 \
      -print_final_stats=1 -artifact_prefix="$fb/artifacts/$t/" "$fb/corpus/$t" "$here/tests/fuzz/corpus/$t" \
      >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    echo "fuzz: $t ran ${runs:-?} inputs in ${seconds}s, clean"
  else
    failed=1
    echo "fuzz: $t FAILED, see $log; the input is in $fb/artifacts/$t/"
    grep -E '(==[0-9]+== ?ERROR|SUMMARY|fuzz property broken)' "$log" | head -n 5 || true
  fi
done
exit $failed
