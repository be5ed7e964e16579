#!/usr/bin/env bash
# The steps of play_through.sh, run on its virtual display in the game's
# folder. The starts share the per-user folder: a first game played to its
# end (the logo left to end by itself), a second start that continues it, a
# start in a level, a start without the logo, a start with a damaged profile,
# one whose saves fail and one whose start-up script fails. Click points come
# from data/scripts/layout.lua and the window's size; what the player sees is
# checked in screenshots.
set -u
userdir="$XDG_DATA_HOME/Ostrevan/Morvex  Sample"
log="$userdir/Log.log"
. "$(dirname "$0")/../support/play.sh"

# Colours of the pictures, loose enough for the window's filtering.
NIGHT='b > r and b > g and r < 90'
HALL='r > 110 and 55 < g < 120 and b < 75'
STUDY='r < 70 and g > 60 and b > 80'
GOLD='r > 200 and g > 140 and b < 130'
LOOK_CURSOR='r < 170 and g > 200 and b > 235'
BOX='50 < r < 75 and 25 < g < 50 and 65 < b < 95'
DARK='r < 45 and g < 40 and b < 60'
PURPLE='r > 80 and b > 100 and g < r - 25'
# The gold of the captions, the hand cursor's gold, the slider's
# knob and track, and the subtitle's box over the hall's floor.
CAPTION='r > 180 and g > 140 and b < 150'
HAND_GOLD='r > 220 and 170 < g < 230 and b < 110'
KNOB='r > 200 and g > 140 and b < 180'
TRACK='55 < r < 75 and 46 < g < 66 and 62 < b < 84'
SUBTITLE_BOX='r < 45 and g < 30 and b < 25'
# The hand cursor's light rim, the candle's wax, the name hint lit up, and
# whatever of the task list's white would show through the console.
HAND_RIM='r > 235 and g > 230 and b > 210'
WAX='r > 214 and g > 205 and b > 186'
HINT_LIT='r > 200 and g < 150 and b < 150'
SHOWN_THROUGH='r > 50 and g > 50 and b > 50'
# The console's green lines; along the screen's top row none of them is cut.
CONSOLE_TEXT='g > 60 and g > r + 30'

# The error lines that start $run causes on purpose (for play_through.sh's
# check at the end).
allow_errors() {
    printf '%s\n' "$@" >"$session/allow-$run.txt"
}

# Each caption's ink is centred on its button (within a few units).
captions_centred() {
    local name checks=()
    for name in "$@"; do
        point "$name"
        checks+=("centre $lx $ly 320 44 8: $CAPTION")
    done
    look "captions-$1" "${checks[@]}"
}

# The key's burst of sparks, after the game has said that it added it: the
# game says when the burst has left the room, its last spark gone, and how
# long the sparks lived (their own lifetime is 0.6 s to 0.8 s; a burst that
# made no spark would go within a frame or two).
sparks_lived() {
    local lived
    wait_log "sample: sparks burst over after"
    lived=$(grep -o 'sparks burst over after [0-9.]*' "$log" | tail -n 1 | awk '{ print $5 }')
    awk -v s="$lived" 'BEGIN { exit !(s >= 0.6) }' || fail "the sparks lived $lived s, not their lifetime"
}

# The candle and the lantern have their look texts (the lantern swings, so
# a look may miss it: a few tries), and the candle's flares, which come at
# random every few seconds, leave its wax as it is in every picture.
hall_things() {
    local n
    click candle 3
    wait_log "sample: look at candle"
    for n in 1 2 3 4 5 6; do
        move lanternLook
        xdotool click 3
        sleep 0.5
        grep -q "sample: look at lantern" "$log" && break
    done
    wait_log "sample: look at lantern" 1
    move hallDoor -200 0
    for n in $(seq 16); do
        xwd -root -silent >"$session/shot-$run-wax.xwd" || fail "no screenshot"
        python3 "$play_look" "$session/shot-$run-wax.xwd" "$X" "$Y" "$WIDTH" "$HEIGHT" "at 1300 600: $WAX" \
            >"$session/look-$run-wax.txt" || { cat "$session/look-$run-wax.txt"; fail "the wax changed (look $n)"; }
        sleep 0.3
    done
    rm -f "$session/shot-$run-wax.xwd"
}

# The time of the first log line holding TEXT, in seconds of the day.
seconds() {
    grep -F -m 1 -- "$1" "$log" | awk '{ split($1, t, ":"); printf "%.3f\n", t[1] * 3600 + t[2] * 60 + t[3] }'
}

# 1. A first game: the logo left alone ends by itself within its length (5 s)
# and a margin, heard (SDL's disk audio driver records what the game plays),
# a new game played to its end, the options, and Quit.
first_game() {
    local sound=$session/sound-1.raw from to loud
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$sound QUIET=1 play_start
    wait_log "sample: logo playing"
    from=$(stat -c %s "$sound")
    # The logo's white peaks under its violet sky, and black around the movie.
    look logo "at 760 668: r > 200 and g > 200 and b > 200" "at 960 268: b > r + 20 and b < 140" \
        "at 100 100: r + g + b < 10"
    wait_log "sample: logo ended" 30
    # What was recorded while the logo played, but its last 0.3 s (the
    # title's music follows it), is the logo's sound: 44100 frames of 4
    # bytes a second.
    to=$(($(stat -c %s "$sound") - 52920))
    loud=$(python3 "$(dirname "$play_look")/loudness.py" "$sound" "$from" "$to")
    awk -v l="$loud" 'BEGIN { exit !(l > 300) }' || fail "the logo was not heard (loudness $loud)"
    wait_log "sample: title shown, continue false"
    if grep -q "sample: logo skipped" "$log"; then fail "the logo was skipped"; fi
    # By the log's clock the title came within the movie's 5 s and a margin
    # for a busy machine.
    awk -v from="$(seconds "sample: logo playing")" -v to="$(seconds "sample: title shown")" \
        'BEGIN { d = to - from; if (d < 0) d += 86400; exit !(d >= 4.5 && d <= 15) }' ||
        fail "the title did not come 5 s after the logo (within 15 s)"
    wake_mouse
    sleep 1.5
    # Without a saved game Continue shows its grey, disabled frame; every
    # caption sits in the middle of its button.
    look title "at 200 100: $NIGHT" "at 860 430: $PURPLE" "at 860 530: not ($PURPLE)"
    captions_centred newGame continue options credits quit
    # The disabled Continue keeps the arrow; New game shows the hand.
    point continue
    move_to $((lx - 140)) "$ly"
    look arrow-on-continue "none $((lx - 140)) $ly 26: $HAND_GOLD"
    point newGame
    move_to $((lx - 140)) "$ly"
    look hand-on-new-game "any $((lx - 140)) $ly 26: $HAND_GOLD"
    click newGame
    wait_log "sample: new game"
    wait_log "sample: profile saved (room hall)"
    wait_log "sample: entered hall"
    sleep 0.6
    look hall "at 1400 250: $HALL" "at 880 576: $GOLD" "none 1100 260 30: $LOOK_CURSOR"
    captions_centred menu
    # Over the painting the cursor becomes the magnifier.
    move painting
    sleep 0.4
    look hover "any 1100 260 30: $LOOK_CURSOR"
    click painting 3
    wait_log "sample: look at painting"
    # The subtitle's dark box lies behind the whole line: above its capitals
    # and below its baseline from one end to the other, not only along its top.
    look subtitle "share 660 1260 992 0.95: $SUBTITLE_BOX" "share 660 1260 1016 0.95: $SUBTITLE_BOX" \
        "none 960 975 4: $SUBTITLE_BOX"
    hall_things
    move key -300 0
    # The hand over the gold key shows its light rim.
    move key
    look hand-on-key "count 880 576 30 10: $HAND_RIM"
    click key
    wait_log "sample: picked up key"
    wait_log "sample: sparks burst where the key was"
    wait_log "sample: task done: find_key"
    sparks_lived
    move hallDoor -200 0
    sleep 1.5
    look picked "at 880 576: not ($GOLD)" "at 1400 250: $HALL"
    click hallDoor
    wait_log "sample: door opened"
    wait_log "sample: task done: open_door"
    sleep 0.5
    look opened "at 1590 600: $DARK"
    click hallDoor
    wait_log "sample: profile saved (room study): name Player, room study, key true"
    wait_log "sample: entered study"
    sleep 0.6
    look study "at 100 300: $STUDY"
    click chest
    wait_log "sample: chest opened"
    wait_log "sample: all tasks done"
    # The ending's cut-scene plays before the message.
    wait_log "sample: ending playing"
    wait_log "sample: ending played"
    wait_log "sample: message box shown"
    sleep 0.8
    look message "at 700 450: $BOX" "at 100 300: not ($STUDY)"
    captions_centred messageOk
    click messageOk
    wait_log "sample: message closed"
    sleep 0.8
    look closed "at 700 450: $STUDY"
    click menu
    wait_log "sample: profile saved (menu)"
    wait_log "sample: title shown, continue true"
    sleep 0.5
    options
    click quit
    wait_log "sample: exit clicked"
    wait_log "sample: ApplicationWillExit"
    wait_log "sample: profile saved (exit): name Ada, room study, key true"
    play_ended
    [ -s "$userdir/sample.profile" ] || fail "no profile file"
}

# The options of the first game: both sliders dragged, Defaults, and a new
# name typed.
options() {
    click options
    wait_log "sample: options shown, progress 3"
    sleep 0.6
    look options "at 200 200: r < 40 and g < 30 and b < 60" "at 700 850: g > 120 and g > r"
    captions_centred defaults optionsBack
    # Defaults is a menu button as Back is.
    look defaults-button "at 500 960: $PURPLE" "at 1100 960: $PURPLE"
    # Drag the music slider's knob to the left; its action sets the volume at
    # once, while the knob moves.
    local knob
    point musicSlider
    xdotool mousemove --window "$wid" "$px" "$py"
    sleep 0.3
    xdotool mousedown 1
    sleep 0.2
    point sliderWidth
    knob=$((px / 2))
    point musicSlider
    xdotool mousemove --window "$wid" "$((px - knob / 2))" "$py"
    sleep 0.2
    xdotool mousemove --window "$wid" "$((px - knob / 2 + 4))" "$py"
    sleep 0.2
    xdotool mouseup 1
    sleep 0.3
    # The sound slider dragged past its right end: 1.
    point soundSlider
    xdotool mousemove --window "$wid" "$px" "$py"
    sleep 0.3
    xdotool mousedown 1
    sleep 0.2
    xdotool mousemove --window "$wid" "$((px + knob))" "$py"
    sleep 0.2
    xdotool mousemove --window "$wid" "$((px + knob + 4))" "$py"
    sleep 0.2
    xdotool mouseup 1
    wait_log "sample: sound volume 1.00"
    # Right of the music slider's low knob its track runs on to the end.
    look track "share 860 1250 330 0.9: $TRACK" "none 1101 450 10: $KNOB"
    # Defaults puts both back: the log says so, and the knobs are at 0.5 and
    # 0.75.
    click defaults
    wait_log "sample: options back to their defaults: music volume 0.50, sound volume 0.75"
    look defaults "any 960 330 10: $KNOB" "any 1101 450 10: $KNOB" "none 800 330 10: $KNOB"
    # The text field takes one character a frame: the keys come slowly.
    for _ in 1 2 3 4 5 6 7 8; do
        xdotool key BackSpace
        sleep 0.15
    done
    xdotool type --delay 150 "Ada"
    sleep 0.5
    # A character a name cannot hold lights up the line that says what it can.
    look name-hint "none 960 615 40: $HINT_LIT"
    xdotool type "!"
    wait_log "sample: the name field refused a character"
    look name-hint-lit "count 960 615 40 15: $HINT_LIT"
    click optionsBack
    wait_log "sample: options closed: name Ada, music volume 0.50, sound volume 0.75"
    wait_log "sample: profile saved (options): name Ada, room study, key true"
    sleep 0.5
}

# 2. Continue from the profile: the logo skipped by a key, the study with the
# name and the key restored; the credits; the console with one command; the
# close box.
continue_game() {
    play_start
    wait_log "sample: profile loaded: name Ada, room study"
    wait_log "sample: logo playing"
    xdotool key Escape
    wait_log "sample: logo skipped"
    wait_log "sample: title shown, continue true"
    look title "at 860 530: $PURPLE"
    click continue
    wait_log "sample: continue in study, name Ada, key true"
    wait_log "sample: entered study"
    sleep 0.6
    look continued "at 100 300: $STUDY"
    click menu
    wait_log "sample: title shown, continue true"
    sleep 0.5
    click credits
    wait_log "sample: credits filled with 68 lines"
    wait_log "sample: credits shown"
    sleep 1
    look credits "at 200 300: r < 20 and g < 20 and b < 35"
    click credits
    wait_log "sample: credits closed"
    sleep 0.6
    # Escape closes the credits and the options too.
    click credits
    wait_log "sample: credits shown"
    sleep 0.5
    xdotool key Escape
    wait_log "sample: credits closed"
    sleep 0.6
    click options
    wait_log "sample: options shown"
    sleep 0.5
    xdotool key Escape
    wait_log "sample: options closed: name Ada"
    sleep 0.6
    xdotool key grave
    wait_log "sample: console opened"
    sleep 0.3
    xdotool type --delay 60 "hello"
    xdotool key Return
    wait_log "sample: console command hello"
    wait_log "sample: console answer Hello, Ada. No game is running."
    # The console's panel darkens the top of the screen, with its green lines
    # on it.
    look console "any 1800 120 40: r < 10 and g < 10 and b < 30" "any 300 120 150: g > 150 and r < 60 and b < 60" \
        "at 200 700: $NIGHT"
    xdotool type --delay 60 "close"
    xdotool key Return
    wait_log "sample: console closed"
    python3 "$(dirname "$play_look")/close_window.py" "$wid" || fail "close box"
    wait_log "sample: ApplicationWillExit"
    wait_log "sample: profile saved (exit): name Ada, room study, key true"
    play_ended
}

# 3. A start in a level: straight into the hall, whose key is gone; Alt+Enter
# to full screen and back; the console's exit.
start_in_level() {
    play_start -loadLevel hall
    wait_log "sample: starting in hall"
    wait_log "sample: entered hall"
    sleep 0.6
    look level "at 1400 250: $HALL" "at 880 576: not ($GOLD)"
    xdotool key alt+Return
    wait_log "sample: FullScreenChanged, full screen true"
    sleep 1
    xdotool key alt+Return
    wait_log "sample: FullScreenChanged, full screen false"
    sleep 1
    # No window manager gives the window its focus back after the switch.
    xdotool windowfocus --sync "$wid"
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    look windowed "at 1400 250: $HALL"
    # Over a room the console says where the player is, hides the task list
    # beneath it, and Escape closes it; Escape in the room brings the menu.
    xdotool key grave
    wait_log "sample: console opened"
    sleep 0.3
    xdotool type --delay 60 "hello"
    xdotool key Return
    wait_log "sample: console answer Hello, Ada. You are in the hall."
    look console-over-hall "none 250 90 60: $SHOWN_THROUGH" "any 300 120 150: g > 150 and r < 60 and b < 60" \
        "most 30 1900 0 2: $CONSOLE_TEXT"
    xdotool key Escape
    wait_log "sample: console closed"
    sleep 0.5
    xdotool key Escape
    wait_log "sample: back to the title"
    wait_log "sample: title shown, continue true"
    sleep 0.5
    xdotool key grave
    wait_log "sample: console opened"
    xdotool type --delay 60 "exit"
    xdotool key Return
    wait_log "sample: console command exit"
    wait_log "sample: ApplicationWillExit"
    wait_log "sample: profile saved (exit): name Ada, room hall"
    play_ended
}

# 4. A start without the logo: the title at once; Quit.
start_without_logo() {
    play_start -noLogo
    wait_log "sample: title shown, continue true"
    if grep -q "sample: logo playing" "$log"; then fail "the logo played"; fi
    sleep 0.5
    click quit
    wait_log "sample: ApplicationWillExit"
    play_ended
}

# 5. A damaged profile: kept aside, the player told once, Continue greyed.
damaged_profile() {
    printf 'not a profile' >"$userdir/sample.profile"
    play_start -noLogo
    wait_log "sample: the saved profile is damaged; kept aside as sample.profile.bad"
    wait_log "sample: title shown, continue false"
    wait_log "sample: message box shown"
    [ "$(cat "$userdir/sample.profile.bad" 2>/dev/null)" = "not a profile" ] || fail "the damaged profile was not kept"
    if [ -e "$userdir/sample.profile" ]; then fail "the damaged profile is still in place"; fi
    look damaged "at 700 450: $BOX"
    click messageOk
    wait_log "sample: message closed"
    sleep 0.8
    look damaged-title "at 860 530: not ($PURPLE)" "at 860 430: $PURPLE"
    click quit
    wait_log "sample: profile saved (exit): name Player, room none"
    play_ended
    [ "$(grep -c "sample: message box shown" "$log")" = 1 ] || fail "the player was not told once"
    [ "$(cat "$userdir/sample.profile.bad")" = "not a profile" ] || fail "the kept profile changed"
}

# 5b. A damaged profile under another title, whose per-user folder is
# another: kept aside there all the same, and the exit's save does not
# overwrite it.
damaged_profile_other_title() {
    local log folder="$XDG_DATA_HOME/Ostrevan/Morvex  Renamed"
    log=$folder/Log.log
    mkdir -p titled "$folder"
    ln -s "$(readlink -f data)" titled/data
    cp morvex play.url titled/
    sed 's/^Title=.*/Title=Morvex: Renamed/' app.ini >titled/app.ini
    printf 'not a profile' >"$folder/sample.profile"
    cd titled
    play_start -noLogo
    wait_log "sample: the saved profile is damaged; kept aside as sample.profile.bad"
    wait_log "sample: message box shown"
    sleep 0.8
    # Escape closes a message as its OK does.
    xdotool key Escape
    wait_log "sample: message closed" 10
    sleep 0.5
    click quit
    wait_log "sample: profile saved (exit): name Player, room none"
    play_ended
    cd "$session"
    [ "$(cat "$folder/sample.profile.bad")" = "not a profile" ] || fail "the damaged profile was not kept"
    [ -s "$folder/sample.profile" ] || fail "no new profile under the other title"
}

# 6. Saves that fail (a folder where the save's temporary file would go):
# never "profile saved", the player told, the last good profile kept.
failing_saves() {
    cp "$userdir/sample.profile" "$session/good.profile"
    mkdir "$userdir/sample.profile.tmp"
    play_start -noLogo
    wait_log "sample: title shown, continue false"
    sleep 0.5
    click newGame
    wait_log "sample: profile not saved (room hall)"
    wait_log "sample: entered hall"
    wait_log "sample: message box shown"
    sleep 0.8
    look not-saved "at 700 450: $BOX"
    cmp -s "$userdir/sample.profile" "$session/good.profile" || fail "a failed save changed the profile"
    # With the way clear again the next save goes through.
    rmdir "$userdir/sample.profile.tmp"
    # Escape closes the message as OK does, and only the message: the room
    # it uncovers stays.
    xdotool key Escape
    wait_log "sample: message closed" 10
    sleep 0.5
    if grep -q "sample: back to the title" "$log"; then fail "Escape on the message left the room too"; fi
    click menu
    wait_log "sample: profile saved (menu): name Player, room hall"
    click quit
    wait_log "sample: ApplicationWillExit"
    play_ended
    if grep -q "sample: profile saved (room hall)" "$log"; then fail "a failed save was logged as saved"; fi
    allow_errors 'Cannot create the profile file' 'cannot save' 'sample: profile not saved'
}

# 7. A start-up script that fails (an author's slip, made here in a copy of
# the scripts): the error with its file and line in a message, OK ends the
# game, and the profile on disk stays as it was.
failed_start_script() {
    local entry line
    mkdir -p broken/data
    for entry in data/*; do
        ln -s "$(readlink -f "$entry")" "broken/$entry"
    done
    rm broken/data/scripts
    cp -r data/scripts broken/data/scripts
    sed -i 's/^function LoadProfile()$/&\n    local broken = nil .. "on purpose"/' broken/data/scripts/profile.lua
    line=$(grep -n 'local broken = nil' broken/data/scripts/profile.lua | cut -d: -f1)
    [ -n "$line" ] || fail "the slip was not made"
    cp morvex app.ini play.url broken/
    cp "$userdir/sample.profile" good.profile
    cd broken
    play_start -noLogo
    wait_log "sample: the start failed: "
    grep -q "the start failed: .*data/scripts/profile.lua:$line: attempt to concatenate" "$log" ||
        fail "the error's file and line were not logged"
    wait_log "sample: message box shown"
    sleep 0.8
    look start-failed "at 700 450: $BOX" "at 100 300: r + g + b < 10"
    click messageOk
    wait_log "sample: message closed"
    wait_log "sample: ApplicationWillExit"
    play_ended
    cd ..
    cmp -s "$userdir/sample.profile" good.profile || fail "the failed start changed the profile"
    allow_errors 'sample: the start failed'
}

# PLAY_STEPS="first_game continue_game" runs the first steps alone (each
# step starts from what the ones before it left).
for step in ${PLAY_STEPS:-first_game continue_game start_in_level start_without_logo damaged_profile \
    damaged_profile_other_title failing_saves failed_start_script}; do
    "$step"
done
