# Sourced by end-to-end scripts: lays out a game as the engine expects it (the
# executable beside "data/", "app.ini" and "play.url") in a fresh temporary
# folder, removed when the script ends, with a fresh home in it.
#   game_folder EXECUTABLE GAME    sets dir, HOME and XDG_DATA_HOME
# GAME holds data/, app.ini and play.url. The executable is copied, not
# linked: the program finds its folder through its own file.
game_folder() {
    dir=$(mktemp -d)
    trap 'rm -rf "$dir"' EXIT
    cp "$1" "$dir/morvex"
    ln -s "$2/data" "$dir/data"
    cp "$2/app.ini" "$2/play.url" "$dir/"
    export HOME="$dir/home" XDG_DATA_HOME="$dir/home/.local/share"
    mkdir -p "$HOME"
}
