#!/usr/bin/env bash
# tav listing to a named pipe in a real terminal (tmux at 80 x 25): the pipe is read slowly,
# then not at all. The screen keeps up meanwhile (the line counter moves), and a stop key
# typed while the output waits takes effect after the line in progress: Esc at the same
# point as Ctrl-C.
# Usage: slow_output.sh <tav> <tavinst> <source dir>
set -u
# shellcheck source=lib/common.sh
. "$(dirname "$0")/lib/common.sh" "$@"
# shellcheck source=lib/sessions.sh
. "$(dirname "$0")/lib/sessions.sh"

{
    printf 'program big;\r\nbegin\r\n'
    for ((i = 1; i <= 20000; i++)); do printf '  writeln(%d);\r\n' "$i"; done
    printf 'end.\r\n'
} >"$work/big.pas"

# The number after "Printing Line:" on the screen, empty when it is not shown.
counter() { screen | sed -n 's/.*Printing Line: *\([0-9][0-9]*\).*/\1/p' | head -n 1; }

# One case: $1 names it, $2 is the tmux key that stops the run.
stop_case() {
    local name=$1 key=$2 dir="$work/$1"
    mkdir -p "$dir"
    cp "$work/big.pas" "$dir/"
    mkfifo "$dir/out.fif"
    # The reader takes 4 KB every 0.1 s for a second, then holds the pipe without reading
    # until told to go on (the file "go" appears), then takes the rest.
    (
        exec 3<"$dir/out.fif"
        for ((i = 0; i < 10; i++)); do
            dd bs=4096 count=1 status=none <&3 >>"$dir/got"
            sleep 0.1
        done
        while [ ! -e "$dir/go" ]; do sleep 0.05; done
        cat <&3 >>"$dir/got"
    ) &
    local reader=$!
    new_session "$dir" "env TAV_DATA_DIR='$src/data' '$tav' big l '\"out.fif\"'; echo \"EXIT=\$?\"; exec sleep 120"
    wait_for "Is that correct?" && type_text y
    if ! wait_for "Printing Line:"; then
        touch "$dir/go"
        wait "$reader"
        return
    fi
    local first second stalled
    sleep 0.3
    first=$(counter)
    sleep 0.4
    second=$(counter)
    [ -n "$first" ] && [ -n "$second" ] && [ "$second" -gt "$first" ] ||
        fail "$name: the counter did not move while the output was read slowly ($first, then $second)"
    # Not read at all now: the counter stands still, and the stop key is typed.
    sleep 1.5
    stalled=$(counter)
    sleep 0.3
    [ "$(counter)" = "$stalled" ] || fail "$name: the counter moved although the output took nothing"
    press "$key"
    sleep 0.3
    touch "$dir/go"
    wait_for "EXIT=0"
    wait "$reader"
    # The last line listed, by its number (the listing numbers the lines).
    local last
    last=$(tr -d '\r\f' <"$dir/got" | grep -E '^ *[0-9]+ ' | tail -n 1 | sed -E 's/^ *([0-9]+).*/\1/')
    echo "$name: counter $stalled when stopped, last line listed $last"
    eval "${name}_after=\$((last - stalled))"
    [ -n "$last" ] && [ "$last" -lt 20000 ] || fail "$name: the run was not stopped (last line $last)"
}

stop_case esc Escape
stop_case ctrlc C-c
# shellcheck disable=SC2154
if [ -n "${esc_after:-}" ] && [ -n "${ctrlc_after:-}" ]; then
    [ "$esc_after" -eq "$ctrlc_after" ] ||
        fail "Esc stopped $esc_after lines after the counter, Ctrl-C $ctrlc_after lines after it"
    [ "$esc_after" -le 1 ] || fail "the stop took effect $esc_after lines after the line in progress"
fi

finish
