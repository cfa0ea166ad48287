# Shared by the terminal tests, sourced after lib/common.sh: one tmux server per case on
# sockets of our own (so no case waits for another's end), the screen read back with
# capture-pane and keys typed with send-keys. Without tmux the case is skipped, unless it set
# tmux_optional (its terminal parts then look for tmux themselves). Sessions run in a UTF-8
# locale and never inside a tmux the tests were started from; session_prefix names the
# sockets (a default is made from the case's name).

command -v tmux >/dev/null 2>&1 || [ -n "${tmux_optional:-}" ] || skip "no tmux"
unset TMUX
export LC_ALL=C.UTF-8
: "${session_prefix:=tav-$case_name-$$-$RANDOM}"

sock=""
cases=0
kill_sessions() {
    local i
    for ((i = 1; i <= cases; i++)); do tmux -L "$session_prefix-$i" kill-server >/dev/null 2>&1; done
}
at_exit kill_sessions

# Starts the shell command $2 in a detached 80 x 25 session in directory $1; sock names it
# for the functions below.
new_session() {
    cases=$((cases + 1))
    sock="$session_prefix-$cases"
    tmux -L "$sock" -f /dev/null new-session -d -s e2e -x 80 -y 25 -c "$1" "$2"
    tmux -L "$sock" set-option -t e2e status off >/dev/null
}

# The text of the pane; -e adds the colours.
screen() { tmux -L "$sock" capture-pane -p "$@" -t e2e 2>/dev/null; }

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
