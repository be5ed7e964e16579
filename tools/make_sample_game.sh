#!/usr/bin/env bash
# Rebuilds every generated file of the sample game in data/: pictures,
# sounds and music, the logo movie, the particle records and the start-up
# fonts. Needs what tools/setup.sh installs (libstb-dev, libsndfile1-dev,
# libtheora-dev, fonts-dejavu-core). Run by hand; commit the outputs.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
data=$here/data
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$data"/textures/{gui/main_menu_screen,rooms,objects,particles,cursors} \
         "$data"/sound/ui "$data"/voice "$data"/music "$data"/movies "$data"/particles
g++ -std=c++17 -O2 -Wall -Wextra -isystem /usr/include/stb "$here/tools/make_sample_art.cpp" -o "$tmp/art" -lstb -lm
g++ -std=c++17 -O2 -Wall -Wextra "$here/tools/make_sample_sounds.cpp" -o "$tmp/sounds" -lsndfile -lm
g++ -std=c++17 -O2 -Wall -Wextra -I"$here" "$here/tools/make_sample_movie.cpp" -o "$tmp/movie" \
    $(pkg-config --cflags --libs theoraenc ogg)
g++ -std=c++17 -O2 -Wall -Wextra -I"$here" "$here/tools/make_particles.cpp" -o "$tmp/particles"
"$tmp/art" "$data"
"$tmp/sounds" "$data"
"$tmp/movie" --logo "$data/movies/logo.ogv"
"$tmp/movie" "$data/movies/colour_bars.ogv"
"$tmp/particles" "$data/particles/sparks.particle"
"$tmp/particles" --burst "$data/particles/burst.particle"
bash "$here/tools/make_cursor_sound.sh"
bash "$here/tools/make_system_font.sh" --data
