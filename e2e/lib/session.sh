# The private desktop that the whole-application tests and the startup benchmark run in:
# Xvfb on a free display, openbox as window manager, WebKitWebDriver on a free port.
# Source it, call session_start_display (sets DISPLAY) and, for the tests, session_start_webdriver
# (sets WEBDRIVER_PORT, WEBDRIVER_PID); arrange `trap session_stop EXIT` first: it stops
# every process started here, with their children.

session_pids=()
session_dir=""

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
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }

# Prints the process ids below $1, deepest first.
descendants() {
    local child
    for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do
        descendants "$child"
        echo "$child"
    done
}

session_start_display() {
    session_dir=$(mktemp -d /tmp/tessarel-session.XXXXXX)

    Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset \
        3>"$session_dir/display" 2>"$session_dir/xvfb.log" &
    session_pids+=($!)
    wait_until 20 display_ready || { cat "$session_dir/xvfb.log" >&2; echo "Xvfb did not start" >&2; return 1; }
    export DISPLAY=":$(tr -d '[:space:]' <"$session_dir/display")"

    openbox --sm-disable >"$session_dir/openbox.log" 2>&1 &
    session_pids+=($!)
    wait_until 20 wm_ready || { cat "$session_dir/openbox.log" >&2; echo "openbox did not start" >&2; return 1; }
}

session_start_webdriver() {
    local attempt
    for attempt in 1 2 3; do
        WEBDRIVER_PORT=$(free_port)
        WebKitWebDriver --port="$WEBDRIVER_PORT" --host=local >"$session_dir/webdriver.log" 2>&1 &
        WEBDRIVER_PID=$!
        session_pids+=("$WEBDRIVER_PID")
        if wait_until 20 port_open "$WEBDRIVER_PORT"; then
            export WEBDRIVER_PORT WEBDRIVER_PID
            return 0
        fi
    done
    cat "$session_dir/webdriver.log" >&2
    echo "WebKitWebDriver did not start" >&2
    return 1
}

any_alive() {
    local pid
    for pid in "$@"; do kill -0 "$pid" 2>/dev/null && return 0; done
    return 1
}

session_stop() {
    local pid all=()
    for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do
        pid=${session_pids[i]}
        all+=($(descendants "$pid") "$pid")
    done
    if [ "${#all[@]}" -gt 0 ]; then
        kill -TERM "${all[@]}" 2>/dev/null || true
        local deadline=$((SECONDS + 5))
        while any_alive "${all[@]}" && ((SECONDS < deadline)); do sleep 0.05; done
        kill -KILL "${all[@]}" 2>/dev/null || true
    fi
    session_pids=()
    [ -z "$session_dir" ] || rm -rf "$session_dir"
    session_dir=""
}
