# Shared by the terminal tests: failures counted by fail, one tmux server per case on
# sockets of our own (so no case waits for another's end), the screen read back with
# capture-pane and keys typed with send-keys. Sourced after setting work (a scratch
# directory, removed at the end) and session_prefix.

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

sock=""
cases=0
cleanup() {
    local i
    for ((i = 1; i <= cases; i++)); do tmux -L "$session_prefix-$i" kill-server >/dev/null 2>&1; done
    rm -rf "$work"
}
trap cleanup EXIT

# Starts the shell command $2 in a detached 80 x 25 session in directory $1; sock names it
# for the functions below.
new_session() {
    cases=$((cases + 1))
    sock="$session_prefix-$cases"
    tmux -L "$sock" -f /dev/null new-session -d -s e2e -x 80 -y 25 -c "$1" "$2"
    tmux -L "$sock" set-option -t e2e status off >/dev/null
}

screen() { tmux -L "$sock" capture-pane -p -t e2e 2>/dev/null; }

# Waits until the screen shows the text; gives up after about 20 seconds.
wait_for() {
    local i
    for ((i = 0; i < 200; i++)); do
        if screen | grep -qF -- "$1"; then return 0; fi
        sleep 0.1
    done
    fail "never saw: $1"
    screen >&2
    return 1
}

type_text() { tmux -L "$sock" send-keys -t e2e -l -- "$1"; }
press() { tmux -L "$sock" send-keys -t e2e "$@"; }
