# The private desktop that the whole-application tests and the startup benchmark run in:
# Xvfb on a free display, openbox as window manager, a D-Bus session bus (a desktop always has
# one; without it GLib, the accessibility bridge and dconf try to start one on each launch, which
# costs the application about 0.1 s at start), WebKitWebDriver on a free port.
# Source it, call session_start_display (sets DISPLAY and DBUS_SESSION_BUS_ADDRESS) and, for the
# tests, session_start_webdriver
# (sets WEBDRIVER_PORT, WEBDRIVER_PID); run the programs that use them with session_run. Arrange
# `trap session_stop EXIT` first: it stops every process started here.
#
# Each process starts in a process group of its own, and session_stop ends whole groups: so
# everything below it ends too, even a process whose parent died and left it to init (an
# application that a killed test process had started, say).

session_groups=()
session_dir=""

# session_spawn COMMAND...: starts COMMAND in the background in a new process group (its id is
# the new process's id, left in $!).
session_spawn() {
    setsid "$@" &
    session_groups+=($!)
}

# session_run COMMAND...: runs COMMAND in a new process group and returns its exit status.
session_run() {
    local status=0
    session_spawn "$@"
    wait "$!" || status=$?
    return "$status"
}

# wait_until SECONDS COMMAND...: polls COMMAND every 50 ms until it succeeds or time runs out.
wait_until() {
    local deadline=$((SECONDS + $1)); shift
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

free_port() {
    node -e 'const s = require("net").createServer().listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close(); })'
}

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
display_ready() { [ -s "$session_dir/display" ]; }
bus_ready() { [ -s "$session_dir/bus" ]; }
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }

session_start_display() {
    session_dir=$(mktemp -d /tmp/tessarel-session.XXXXXX)

    session_spawn Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset \
        3>"$session_dir/display" 2>"$session_dir/xvfb.log"
    wait_until 20 display_ready || { cat "$session_dir/xvfb.log" >&2; echo "Xvfb did not start" >&2; return 1; }
    export DISPLAY=":$(tr -d '[:space:]' <"$session_dir/display")"

    session_spawn openbox --sm-disable >"$session_dir/openbox.log" 2>&1
    wait_until 20 wm_ready || { cat "$session_dir/openbox.log" >&2; echo "openbox did not start" >&2; return 1; }

    # Started after the display, so that the services it activates (the accessibility bus) see it.
    session_spawn dbus-daemon --session --nofork --nopidfile --print-address=3 \
        3>"$session_dir/bus" 2>"$session_dir/bus.log"
    wait_until 20 bus_ready || { cat "$session_dir/bus.log" >&2; echo "dbus-daemon did not start" >&2; return 1; }
    export DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$session_dir/bus")"
}

session_start_webdriver() {
    local attempt
    for attempt in 1 2 3; do
        WEBDRIVER_PORT=$(free_port)
        session_spawn WebKitWebDriver --port="$WEBDRIVER_PORT" --host=local >"$session_dir/webdriver.log" 2>&1
        WEBDRIVER_PID=$!
        if wait_until 20 port_open "$WEBDRIVER_PORT"; then
            export WEBDRIVER_PORT WEBDRIVER_PID
            return 0
        fi
    done
    cat "$session_dir/webdriver.log" >&2
    echo "WebKitWebDriver did not start" >&2
    return 1
}

group_alive() { kill -0 -- "-$1" 2>/dev/null; }

session_stop() {
    local group deadline
    for group in "${session_groups[@]}"; do kill -TERM -- "-$group" 2>/dev/null || true; done
    deadline=$((SECONDS + 5))
    for group in "${session_groups[@]}"; do
        while group_alive "$group" && ((SECONDS < deadline)); do sleep 0.05; done
        kill -KILL -- "-$group" 2>/dev/null || true
    done
    session_groups=()
    [ -z "$session_dir" ] || rm -rf "$session_dir"
    session_dir=""
}
