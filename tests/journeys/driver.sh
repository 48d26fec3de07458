# The shared driver of the user journeys, sourced by each journey script.
#
# A journey drives the real programs the way a person does: it starts them as
# processes on a private Xvfb (the display chosen by -displayfd) with trayer as
# the system tray, on a fresh simulated workstation made from the sample
# network with its file-system daemon running, and reaches them only through X
# input events (XTest through xdotool; Qt ignores events sent with
# XSendEvent). Windows are found by title; a click is computed from the
# window's geometry. Every step leaves a screenshot in the build tree.
#
# A journey script is run as:  bash JOURNEY.sh BUILD_DIR SOURCE_DIR
# With JOURNEY_USER=nobody the programs and the workstation belong to that
# unprivileged user (the X server and the tray host stay with the caller).
# With JOURNEY_WM=openbox Debian's openbox manages the display (its stock
# settings: a window that is mapped takes the focus), for the steps where the
# focus between windows matters.

set -euo pipefail

J_BUILD="$(cd "$1" && pwd)"
J_SOURCE="$(cd "$2" && pwd)"
J_NAME="$(basename "${BASH_SOURCE[1]}" .sh)${JOURNEY_USER:+-$JOURNEY_USER}${JOURNEY_WM:+-$JOURNEY_WM}"
J_SHOTS="$J_BUILD/screenshots/journeys/$J_NAME"
J_SIMNET="$J_BUILD/platform/tools/simnet/simnet"
J_STEP=0
J_PIDS=()
J_TRAY_PID=""
J_ROOT=""
J_OWN_DISPLAY=""
J_WM=""

rm -rf -- "$J_SHOTS"
mkdir -p "$J_SHOTS"
J_TMP="$(mktemp -d "${TMPDIR:-/tmp}/tvc-journey.XXXXXX")"
chmod 755 "$J_TMP"

# The user the programs run as, and the prefix that runs a command as that user.
J_AS=()
if [ -n "${JOURNEY_USER:-}" ]; then
    J_AS=(setpriv "--reuid=$(id -u "$JOURNEY_USER")" "--regid=$(id -g "$JOURNEY_USER")" --clear-groups --)
fi

j_log() {
    printf '[%s %s] %s\n' "$J_NAME" "$(date +%T.%N | cut -c1-12)" "$*" >&2
}

j_cleanup() {
    local status=$?
    local pid
    trap - USR1
    kill "$J_WATCHDOG" 2> /dev/null || true
    [ -n "$J_TRAY_PID" ] && kill "$J_TRAY_PID" 2>/dev/null || true
    for pid in "${J_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    if [ -n "$J_ROOT" ] && [ -s "$J_ROOT/var/opt/tarvex/run/tvxfsd.pid" ]; then
        kill "$(cat "$J_ROOT/var/opt/tarvex/run/tvxfsd.pid")" 2>/dev/null || true
    fi
    for pid in "${J_PIDS[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    if [ "$status" -ne 0 ]; then
        local err
        for err in "$J_TMP"/*.err; do
            [ -s "$err" ] || continue
            echo "--- the standard error of $(basename "$err" .err):" >&2
            tail -n 20 "$err" >&2
        done
        if [ -e "$J_TMP/xvfb.log" ]; then
            echo "--- the X server's log (its clients' connections and ends):" >&2
            tail -n 20 "$J_TMP/xvfb.log" >&2
        fi
    fi
    rm -rf -- "$J_TMP"
    exit "$status"
}
trap j_cleanup EXIT

# A journey that takes too long ends itself, with a screenshot and its
# programs and daemon stopped, before the test runner would kill it without a
# word (JOURNEY_SECONDS, below the test's time limit).
j_watchdog() {
    j_fail "the journey took more than ${JOURNEY_SECONDS:-240} s"
}
trap j_watchdog USR1
(
    trap 'kill "$nap" 2> /dev/null; exit 0' TERM
    sleep "${JOURNEY_SECONDS:-240}" &
    nap=$!
    wait "$nap"
    kill -USR1 $$ 2> /dev/null
) > /dev/null 2>&1 &
J_WATCHDOG=$!

# Saves a picture of the whole screen as the next step (once the journey's own display runs).
j_shot() {
    [ -n "$J_OWN_DISPLAY" ] || return 0
    J_STEP=$((J_STEP + 1))
    local file
    file="$(printf '%s/%02d-%s.png' "$J_SHOTS" "$J_STEP" "$1")"
    import -display "$DISPLAY" -window root "$file" 2>/dev/null || true
}

j_fail() {
    j_log "FAILED: $*"
    j_shot failed
    [ -z "$J_OWN_DISPLAY" ] || echo "windows shown: $(xdotool search --onlyvisible --name . 2> /dev/null | while read -r w; do
        printf '"%s" ' "$(xdotool getwindowname "$w")"
    done)" >&2
    echo "journey $J_NAME failed: $* (screenshots in $J_SHOTS)" >&2
    exit 1
}

# Runs a command as the workstation's user.
j_as() {
    "${J_AS[@]}" "$@"
}

# The simnet tool on this workstation.
j_simnet() {
    j_as "$J_SIMNET" "$@"
}

# Waits until the command succeeds, for at most $1 seconds.
j_until() {
    # The limits are what an idle machine needs; a loaded one (every test at once
    # in CI) gets three times as long. Only a failing wait ever waits that long.
    local seconds=$(($1 * ${J_WAIT_SCALE:-3}))
    shift
    local end=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -ge "$end" ] && return 1
        sleep 0.1
    done
}

# --- The display, the tray host and the workstation -------------------------

j_start_display() {
    export XDG_RUNTIME_DIR="$J_TMP/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    [ ${#J_AS[@]} -eq 0 ] || chown "$JOURNEY_USER" "$XDG_RUNTIME_DIR"
    exec {fd}> "$J_TMP/display"
    # Without -noreset the server resets whenever its last client leaves, and drops every
    # connection it has accepted but not yet set up: a short-lived client (the tray
    # polls below, a probe, a screenshot) leaving just then makes a starting program
    # fail with "cannot open display", the more often the busier the machine.
    # -audit 2 has the server log each client that connects or leaves, with its pid.
    Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp -noreset -audit 2 > "$J_TMP/xvfb.log" 2>&1 &
    J_PIDS+=("$!")
    local xvfb=$!
    exec {fd}>&-
    j_until 10 test -s "$J_TMP/display" || j_fail "Xvfb did not start ($(j_xvfb_state "$xvfb"))"
    export DISPLAY=":$(head -n 1 "$J_TMP/display")"
    # The number is written just before the server takes clients: one client must
    # now get through, or the display is broken.
    timeout $((10 * ${J_WAIT_SCALE:-3})) xdpyinfo > /dev/null 2> "$J_TMP/xdpyinfo.log" ||
        j_fail "the display $DISPLAY accepts no client (xdpyinfo said: $(tail -n 3 "$J_TMP/xdpyinfo.log"); \
$(j_xvfb_state "$xvfb"))"
    J_OWN_DISPLAY=$DISPLAY
    [ "${JOURNEY_WM:-}" != openbox ] || j_start_wm
    trayer --edge top --align right --widthtype request --height 26 > "$J_TMP/trayer.log" 2>&1 &
    J_PIDS+=("$!")
    local trayer=$!
    j_until 10 j_has_tray || {
        kill -0 "$trayer" 2> /dev/null && state="still running" || state="ended"
        j_fail "trayer did not take the system tray (trayer $state; it said: $(tail -n 5 "$J_TMP/trayer.log"); \
$(j_xvfb_state "$xvfb"))"
    }
}

# Whether the X server (pid $1) still runs; a failed journey ends with the server's own log.
j_xvfb_state() {
    local state="ended"
    kill -0 "$1" 2> /dev/null && state="running"
    printf 'Xvfb %s, its log below' "$state"
}

j_has_tray() {
    xdotool search --class trayer > /dev/null 2>&1
}

# Debian's openbox on the journey's display, with no settings of the user's: waits
# until it manages the screen (it names its check window on the root once it does).
j_start_wm() {
    mkdir -p "$J_TMP/openbox"
    XDG_CONFIG_HOME="$J_TMP/openbox" XDG_CACHE_HOME="$J_TMP/openbox" \
        openbox --sm-disable > "$J_TMP/openbox.log" 2>&1 &
    J_PIDS+=("$!")
    J_WM=openbox
    j_until 10 j_has_wm || j_fail "openbox did not take the display (it said: $(tail -n 5 "$J_TMP/openbox.log"))"
}

j_has_wm() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id"
}

# A fresh workstation: the client's installation of this build, the sample
# network and a home folder, all owned by the workstation's user; then the daemon.
j_start_workstation() {
    export J_ROOT="$J_TMP/sysroot"
    export HOME="$J_TMP/home"
    mkdir -p "$J_ROOT" "$HOME"
    cp -a "$J_BUILD/sysroot-template/." "$J_ROOT/"
    if [ ${#J_AS[@]} -ne 0 ]; then
        chown -R "$JOURNEY_USER:" "$J_ROOT" "$HOME"
    fi
    export TVC_SYSROOT="$J_ROOT"
    export TVC_SIMNET_CRYPT_COST=1
    export QT_QPA_PLATFORM=xcb
    export LANG=C.UTF-8
    unset LANGUAGE LC_ALL SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS
    cd "$HOME"
    j_simnet create "${J_DESCRIPTION:-$J_SOURCE/data/sample-network.json}" > /dev/null
    j_as "$J_ROOT/opt/tarvex/tvc/bin/tvxfsd" --daemon
    j_until 5 test -s "$J_ROOT/var/opt/tarvex/run/tvxfsd.pid" || j_fail "the daemon did not start"
}

# Starts a program of this build as the workstation's user, in the background:
# $J_LAST_PID is its pid, $J_LAST_OUT the file of its standard output (its
# standard error goes next to it, with .err for .out).
J_RUNS=0
j_launch() {
    local name="$1"
    shift
    J_RUNS=$((J_RUNS + 1))
    J_LAST_OUT="$J_TMP/$name.$J_RUNS.out"
    j_as "$J_BUILD/programs/$name" "$@" > "$J_LAST_OUT" 2> "${J_LAST_OUT%.out}.err" &
    J_LAST_PID=$!
    J_PIDS+=("$J_LAST_PID")
}

# Waits for a program started with j_launch to end; its exit status is then
# in $J_STATUS (called in this shell, not in a command substitution, which
# cannot wait for this shell's children).
j_wait_program() {
    j_until "${2:-15}" j_ended "$1" || j_fail "the program (pid $1) did not end"
    J_STATUS=0
    wait "$1" || J_STATUS=$?
}

j_ended() {
    ! kill -0 "$1" 2> /dev/null
}

# The tray program, docked in trayer.
j_start_tray() {
    j_launch tvc_tray
    J_TRAY_PID=$J_LAST_PID
    j_until 15 j_tray_docked || j_fail "the tray icon did not dock"
    j_shot tray-docked
}

j_tray_docked() {
    J_DOCK="$(xdotool search --classname tvcdock 2> /dev/null | head -n 1 || true)"
    [ -n "$J_DOCK" ] && xwininfo -id "$J_DOCK" | grep -q IsViewable
}

# A copy of the sample network for a journey that needs a little more in it
# ($J_DESCRIPTION); the caller edits it before j_start.
j_description() {
    J_DESCRIPTION="$J_TMP/network.json"
    cp "$J_SOURCE/data/sample-network.json" "$J_DESCRIPTION"
    chmod 644 "$J_DESCRIPTION"
}

# A query on the simulated network's store (read as the workstation's user).
j_store() {
    j_as sqlite3 -batch -separator $'\t' "$J_ROOT/var/opt/tarvex/simnet/network.db" "$1"
}

# Everything a journey needs before its first step.
j_start() {
    j_start_display
    j_start_workstation
}

# --- Windows ----------------------------------------------------------------

# The visible window whose title is exactly $1 (printed), waited for at most $2 s (scaled as in j_until).
j_window() {
    local title="$1" seconds=$((${2:-10} * ${J_WAIT_SCALE:-3})) found=""
    local end=$((SECONDS + seconds))
    while :; do
        found="$(xdotool search --onlyvisible --name "^$(j_regex "$title")\$" 2> /dev/null | tail -n 1 || true)"
        [ -n "$found" ] && break
        [ "$SECONDS" -ge "$end" ] && j_fail "no window \"$title\" appeared"
        sleep 0.1
    done
    echo "$found"
}

j_regex() {
    sed 's/[][\.*^$()+?{}|]/\\&/g' <<< "$1"
}

# True when a visible window has the title.
j_shown() {
    xdotool search --onlyvisible --name "^$(j_regex "$1")\$" > /dev/null 2>&1
}

# Waits until no visible window has the title.
j_gone() {
    j_until "${2:-10}" j_not_shown "$1" || j_fail "the window \"$1\" is still open"
}

j_not_shown() {
    ! j_shown "$1"
}

# Gives the keyboard focus to a window (no window manager needed).
j_focus() {
    xdotool windowfocus --sync "$1" 2> /dev/null || xdotool windowfocus "$1"
    sleep 0.2
}

# Finds the window by title, focuses it and prints its id.
j_activate() {
    local window
    window="$(j_window "$@")"
    j_focus "$window"
    echo "$window"
}

# Key presses through XTest to the focused window.
j_key() {
    xdotool key --delay 60 "$@"
    sleep 0.25
}

# Typed text through XTest to the focused window.
j_type() {
    xdotool type --delay 30 -- "$1"
    sleep 0.2
}

# Clicks inside a window at a point given in fractions of its size
# (e.g. 0.5 1.0 -12 for the middle of the bottom edge, 12 pixels up):
# j_click WINDOW XFRACTION YFRACTION [XOFFSET YOFFSET]
j_click() {
    local window="$1" fx="$2" fy="$3" dx="${4:-0}" dy="${5:-0}"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    local x y
    x="$(awk -v w="$WIDTH" -v f="$fx" -v d="$dx" 'BEGIN { printf "%d", w * f + d }')"
    y="$(awk -v h="$HEIGHT" -v f="$fy" -v d="$dy" 'BEGIN { printf "%d", h * f + d }')"
    xdotool mousemove --window "$window" "$x" "$y" click 1
    sleep 0.3
}

# A drop-down list or other pop-up of the programs: a visible override-redirect
# window other than a menu of the tray ($J_POPUP).
j_popup() {
    J_POPUP="$(xdotool search --onlyvisible --name '' 2> /dev/null | while read -r w; do
        [ "$w" = "${J_DOCK:-}" ] && continue
        xprop -id "$w" WM_CLASS 2> /dev/null | grep -q '"tvc_tray"\|"gbr' || continue
        xwininfo -id "$w" 2> /dev/null | grep -q 'Override Redirect State: yes' && echo "$w"
    done | tail -n 1)"
    [ -n "$J_POPUP" ]
}

# The text of the clipboard, as a person would paste it.
j_clipboard() {
    "$J_BUILD/tests/journeys/journey_clipboard"
}

# Milliseconds since the epoch.
j_now_ms() {
    echo $(($(date +%s%N) / 1000000))
}

# Chooses a path in a remote directory chooser (title $1): a click on its
# first row gives its tree the focus, then each name ($2...) is typed to find
# it among the open rows and opened with Right; Ok takes the last one.
j_remote_choose() {
    local title="$1" chooser
    shift
    chooser="$(j_activate "$title")"
    j_click "$chooser" 0 0 90 97
    local name
    for name in "$@"; do
        sleep 0.5
        j_type "$name"
        [ "$name" = "${!#}" ] || j_key Right
    done
    j_shot "chose-${!#}"
    j_key alt+o
    j_gone "$title"
}

# The number of dark pixels (text, check marks) in a rectangle of a window,
# darker than 40 % grey unless a threshold is given (75 for the grey marks of
# disabled check boxes): j_dark WINDOW X Y WIDTH HEIGHT [PERCENT]
j_dark() {
    import -display "$DISPLAY" -window "$1" "$J_TMP/window.png" 2> /dev/null
    convert "$J_TMP/window.png" -crop "$4x$5+$2+$3" +repage -colorspace Gray -threshold "${6:-40}%" -negate \
        -format '%[fx:round(mean*w*h)]' info:
}

# --- The tray menu ----------------------------------------------------------

# Opens the tray menu with a click on the icon, as a person does.
j_open_menu() {
    xdotool mousemove --window "$J_DOCK" 12 12 click 1
    j_until 5 j_menu_open || j_fail "the tray menu did not open"
    sleep 0.3
}

j_menu_open() {
    # A menu is the tray program's one visible override-redirect window.
    J_MENU="$(xdotool search --onlyvisible --classname tvc_tray 2> /dev/null | while read -r w; do
        xwininfo -id "$w" 2> /dev/null | grep -q 'Override Redirect State: yes' && echo "$w"
    done | head -n 1)"
    [ -n "$J_MENU" ]
}

# Opens the menu and presses the keys (Down/Up among the enabled entries,
# disabled ones are skipped; a mnemonic letter; Right into a submenu); the last
# key chooses. $1 names the step for the screenshot taken before that key.
j_menu() {
    local name="$1"
    shift
    j_open_menu
    if [ $# -gt 1 ]; then
        xdotool key --delay 120 "${@:1:$#-1}"
        sleep 0.3
    fi
    j_shot "menu-$name"
    j_key "${!#}"
}

# Logs in from the tray menu's login dialog with typed tree and context and
# waits for the dialog to close, unless "ask" follows (a question comes first);
# with J_SERVER set, the server field is filled in too (an empty tree then
# makes a login to that server alone):
# j_tray_login USER PASSWORD TREE CONTEXT [ask]
j_tray_login() {
    j_menu login l
    local login
    login="$(j_activate "Tarvex Login")"
    j_advanced "$login"
    j_key alt+t ctrl+a
    if [ -n "$3" ]; then j_type "$3"; else j_key BackSpace; fi
    j_key alt+c ctrl+a
    j_type "$4"
    j_key alt+v ctrl+a
    if [ -n "${J_SERVER:-}" ]; then j_type "$J_SERVER"; else j_key BackSpace; fi
    j_key alt+u ctrl+a
    j_type "$1"
    j_key alt+p ctrl+a
    j_type "$2"
    j_shot "login-$1"
    j_key alt+k
    [ "${5:-}" = ask ] || j_gone "Tarvex Login" 20
}

# Opens the login dialog's advanced part unless it is open (the dialog is then taller).
j_advanced() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    if [ "$HEIGHT" -lt 300 ]; then
        j_key alt+a
    fi
}

# --- Assertions on the workstation -------------------------------------------

# Fails unless the simnet section ($1) holds a line matching the regular expression $2.
j_expect_simnet() {
    local out
    out="$(j_simnet show "$1")"
    grep -qE -- "$2" <<< "$out" || j_fail "simnet $1 has no line matching /$2/:
$out"
}

# Fails if the simnet section ($1) holds a line matching the regular expression $2.
j_expect_no_simnet() {
    local out
    out="$(j_simnet show "$1")"
    ! grep -qE -- "$2" <<< "$out" || j_fail "simnet $1 still has a line matching /$2/:
$out"
}

# Waits up to $3 s for the simnet section ($1) to hold a line matching $2.
j_wait_simnet() {
    j_until "${3:-10}" j_simnet_has "$1" "$2" || j_expect_simnet "$1" "$2"
}

j_simnet_has() {
    j_simnet show "$1" | grep -qE -- "$2"
}

j_pass() {
    j_shot done
    j_log "passed"
}
