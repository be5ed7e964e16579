# Sourced by end-to-end scripts: the folder a start runs in, laid out as the
# engine expects an installed game (the executable beside "data/", "app.ini"
# and "play.url"), with a fresh home inside it. Each sets dir, HOME and
# XDG_DATA_HOME; the folder is removed when the script ends, or kept with
# E2E_KEEP=1 (screenshots and logs for a look after a failure).
#   temp_folder                        the bare folder and its home
#   game_folder EXECUTABLE GAME        GAME holds data/, app.ini and play.url
#   sample_folder EXECUTABLE DATA      DATA is a game's data/ holding its own
#                                      app.ini and play.url (as the sample's
#                                      does; `make run` copies them the same way)
# The executable is copied, not linked: the program finds its folder through
# its own file.
temp_folder() {
    dir=$(mktemp -d)
    if [ -n "${E2E_KEEP:-}" ]; then
        echo "the test's folder is kept: $dir"
    else
        trap 'rm -rf "$dir"' EXIT
    fi
    export HOME="$dir/home" XDG_DATA_HOME="$dir/home/.local/share"
    mkdir -p "$HOME"
}

# install_game EXECUTABLE DATA INI URL: the installed game in $dir.
install_game() {
    cp "$1" "$dir/morvex"
    ln -s "$(cd "$2" && pwd)" "$dir/data"
    cp "$3" "$dir/app.ini"
    cp "$4" "$dir/play.url"
}

game_folder() {
    temp_folder
    install_game "$1" "$2/data" "$2/app.ini" "$2/play.url"
}

sample_folder() {
    temp_folder
    install_game "$1" "$2" "$2/app.ini" "$2/play.url"
}
