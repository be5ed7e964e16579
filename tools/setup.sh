#!/usr/bin/env bash
# Installs the Debian packages the engine builds against and builds luabind 0.9.1
# for Lua 5.1 into a cache folder inside the build tree. Safe to run again: every
# step is skipped when its result is already there.
#
#   tools/setup.sh [BUILD_DIR] [--tests]   (default: build)
#   --tests also installs what only the tests use (make test passes it), so that
#   make run leaves a desktop's window manager alone.
#   JOBS=N compiles luabind N files at a time (default: the cores; make passes its own)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
[ "${1:-}" = --tests ] && build=$here/build
for_tests=0
for a in "$@"; do [ "$a" = --tests ] && for_tests=1; done
mkdir -p "$build"
build=$(cd "$build" && pwd)
cache=$build/deps
prefix=$cache/luabind51
jobs=${JOBS:-$(nproc 2>/dev/null || echo 4)}

packages=(
  build-essential cmake pkg-config dpkg-dev
  libsdl2-dev libgl-dev libgl1-mesa-dev libgl1-mesa-dri libegl-mesa0 libx11-dev
  liblua5.1-0-dev liblog4cplus-dev libminizip-dev zlib1g-dev
  libogg-dev libtheora-dev libvorbis-dev libsndfile1-dev
  libboost-dev libstb-dev libpng-dev libjpeg62-turbo-dev libgtest-dev libgmock-dev
  xvfb xauth xdotool x11-apps zip unzip fonts-dejavu-core gdb python3 clang-format
)
# The end-to-end tests' window manager: on a desktop without one of its own it
# would become the session's, so only make test installs it.
if [ "$for_tests" = 1 ]; then
  packages+=(openbox)
fi

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"
  elif command -v sudo >/dev/null 2>&1; then sudo "$@"
  else echo "setup: need root or sudo to run: $*" >&2; exit 1
  fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ -f "$prefix/lib/libluabind.a" ] && [ -f "$prefix/include/luabind/luabind.hpp" ]; then
  exit 0
fi

echo "setup: building luabind for Lua 5.1 in $cache"
apt_dir=$cache/apt
src=$cache/src
rm -rf "$src" "$cache/luabind-build"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts" "$src"

# A private sources folder with deb-src entries derived from the machine's own
# sources, so the machine's apt configuration is never touched.
: > "$apt_dir/parts/src.sources"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && sed 's/^Types:.*$/Types: deb-src/' "$f" >> "$apt_dir/parts/src.sources" && echo >> "$apt_dir/parts/src.sources"
done
: > "$apt_dir/src.list"
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list > "$apt_dir/src.list"
fi
opts=(-o Dir::Etc::SourceList="$apt_dir/src.list" -o Dir::Etc::SourceParts="$apt_dir/parts"
      -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" -o Debug::NoLocking=1)
apt-get "${opts[@]}" update -qq
(cd "$src" && apt-get "${opts[@]}" source -qq luabind 2>&1 | grep -v -i 'unsandboxed' || true)
lbsrc=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name 'luabind-*' | head -n 1)
[ -n "$lbsrc" ] || { echo "setup: luabind source package could not be fetched" >&2; exit 1; }
# The documentation target asks git for a revision, which fails inside our own
# work tree; only the library is wanted.
sed -i 's/^[[:space:]]*add_subdirectory(doc)//' "$lbsrc/CMakeLists.txt"

cmake -S "$lbsrc" -B "$cache/luabind-build" -DLUABIND_LUA_VERSION=51 -DBUILD_TESTING=OFF -DLUABIND_APPEND_VERSION_SUFFIX=OFF \
  -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_STANDARD=17 -DCMAKE_CXX_FLAGS="-DLUABIND_USE_CXX11 -DBOOST_BIND_GLOBAL_PLACEHOLDERS -w" \
  -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
cmake --build "$cache/luabind-build" -j"$jobs" >/dev/null
cmake --install "$cache/luabind-build" >/dev/null
rm -rf "$src" "$cache/luabind-build"
echo "setup: luabind installed in $prefix"
