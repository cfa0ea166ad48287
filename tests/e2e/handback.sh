#!/usr/bin/env bash
# The terminal handed back in a real terminal (tmux): after every kind of end the kept
# screen stays and the shell's prompt starts on a line of its own below it, in the
# terminal's own colours; and a terminal smaller than 80 x 25 shows what fits with a notice
# on its bottom row, which a resize to 80 x 25 takes away.
# Usage: handback.sh <tav> <tavinst> <source dir>
set -u
# shellcheck source=lib/common.sh
. "$(dirname "$0")/lib/common.sh" "$@"
# shellcheck source=lib/sessions.sh
. "$(dirname "$0")/lib/sessions.sh"
unset NO_COLOR # the terminal's own colours are what this test looks at
# shellcheck source=lib/cells.sh
. "$(dirname "$0")/lib/cells.sh"

printf 'program demo;\r\nbegin\r\n  writeln(1)\r\nend.\r\n' >"$work/demo.pas"
mkdir "$work/empty"

# A shell in a session of the given size; the command is typed into it. The plain sh
# draws its prompt without clearing the rest of the row, so colours left there show.
shell_session() { # columns rows
    new_session "$work" "env PS1='e2e\$ ' TAV_DATA_DIR='$src/data' sh"
    tmux -L "$sock" resize-window -t e2e -x "$1" -y "$2" >/dev/null 2>&1
    wait_for 'e2e$' >/dev/null
}
run_in_shell() { type_text "$1"; press Enter; }

# Waits for the prompt after the run, then checks where it stands and its colours: nothing
# of the program's screen on its row or below it, the row in the default colours, and the
# screen's last coloured row above it.
expect_handback() { # case
    local i row
    for ((i = 0; i < 100; i++)); do
        [ "$(screen | grep -c '^e2e\$')" -ge 1 ] && screen | tail -n +2 | grep -q '^e2e\$ *$' && break
        sleep 0.1
    done
    row=$(screen | grep -n '^e2e\$ *$' | tail -n 1 | cut -d: -f1)
    if [ -z "$row" ]; then
        fail "$1: no prompt on a line of its own"
        screen >&2
        return
    fi
    tmux -L "$sock" capture-pane -p -e -N -t e2e >"$work/pane.ansi" # -N: trailing blanks kept, with their colour
    cells <"$work/pane.ansi" >"$work/cells"
    local coloured below
    coloured=$(awk -F '\t' -v r="$row" '$1 == r && $4 != 49' "$work/cells" | head -n 1)
    [ -z "$coloured" ] || fail "$1: the prompt's row $row is not in the terminal's colours: $coloured"
    below=$(awk -F '\t' -v r="$row" '$1 > r && ($4 != 49 || $5 != " ")' "$work/cells" | head -n 1)
    [ -z "$below" ] || fail "$1: the program's screen goes on below the prompt: $below"
    local last_blue
    last_blue=$(awk -F '\t' '$4 == 44 { r = $1 } END { print r + 0 }' "$work/cells")
    [ "$last_blue" -gt 0 ] && [ "$last_blue" -lt "$row" ] ||
        fail "$1: the kept screen (last blue row $last_blue) is not above the prompt (row $row)"
}

# A normal end.
shell_session 80 25
run_in_shell "'$tav' demo l '\"out.lst\"'"
wait_for "Is that correct?" && type_text y
wait_for "Signing Off." && expect_handback "normal end"

# Esc at the file question.
shell_session 80 25
run_in_shell "'$tav'"
wait_for "What File do you want to list?" && press Escape
wait_for "Signing Off." && expect_handback "Esc"

# A fatal error: no key-word list anywhere.
shell_session 80 25
run_in_shell "TAV_DATA_DIR='$work/empty' '$tav' demo m '\"out.lst\"' bat"
wait_for "Can't continue" && expect_handback "fatal error"

# Ctrl-Break (Ctrl-\) at the file question: "^C" where the cursor was, the prompt below.
shell_session 80 25
run_in_shell "'$tav'"
wait_for "What File do you want to list?" && sleep 0.2 && press 'C-\'
if wait_for "^C"; then
    expect_handback "Ctrl-Break"
    screen | grep -q '║.*\^C' || fail "Ctrl-Break: ^C is not inside the frame, at the cursor"
fi

# A signal from outside.
shell_session 80 25
run_in_shell "'$tav'"
if wait_for "What File do you want to list?"; then
    shell_pid=$(tmux -L "$sock" list-panes -t e2e -F '#{pane_pid}')
    kill -TERM "$(pgrep -P "$shell_pid" | head -n 1)"
    expect_handback "SIGTERM"
fi

# tavinst's end.
shell_session 80 25
run_in_shell "TAV_DATA_DIR='$work/empty' '$tavinst'"
wait_for "Present Data:" && press Escape
wait_for "Nothing venture, nothing win." && expect_handback "tavinst"

# Too small: 80 x 24 for tavinst, 60 x 20 for tav; each made 80 x 25 afterwards.
notice_case() { # program columns rows text-at-the-top-that-must-show
    local program=$1 columns=$2 rows=$3
    shell_session "$columns" "$rows"
    run_in_shell "TAV_DATA_DIR='$work/empty' '$program'"
    local notice="must be 80 x 25 or larger; it is $columns x $rows."
    [ "$columns" -lt 60 ] && notice="Needs 80 x 25, is $columns x $rows"
    if wait_for "$notice"; then
        sleep 0.2
        local bottom
        bottom=$(screen | sed -n "${rows}p")
        case $bottom in
        *"$notice"*) ;;
        *) fail "$program at $columns x $rows: the notice is not on the bottom row: $bottom" ;;
        esac
        tmux -L "$sock" capture-pane -p -e -t e2e | sed -n "${rows}p" | grep -q $'\e\\[7m' ||
            fail "$program at $columns x $rows: the notice is not in reverse video"
        screen | grep -qF "$4" || fail "$program at $columns x $rows: the top of the screen is not shown"
    fi
    tmux -L "$sock" resize-window -t e2e -x 80 -y 25
    sleep 0.5
    screen | grep -qF "must be 80 x 25" && fail "$program: the notice stays after the resize to 80 x 25"
    tmux -L "$sock" capture-pane -p -e -t e2e | grep -q $'\e\\[7m' && fail "$program: reverse video left after the resize"
}
notice_case "$tavinst" 80 24 "Present Data:"
wait_for "Ins" && screen | sed -n 25p | grep -q "Ins" || fail "tavinst: its key help is not on row 25 after the resize"
notice_case "$tav" 60 20 "TAV 2.14a"
screen | sed -n 21p | grep -qF "╚" || fail "tav: the frame's bottom is not drawn after the resize"

finish
