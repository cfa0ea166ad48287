#!/usr/bin/env bash
# tav in a real terminal (tmux at 80 x 25): the banner in its colours, Esc ends the run,
# the last screen stays with the shell prompt below it, and the terminal modes are back.
# Run as: bash banner.sh <tav> <tavinst> <source dir>
set -u
# shellcheck source=lib/common.sh
. "$(dirname "$0")/lib/common.sh" "$@"
# shellcheck source=lib/sessions.sh
. "$(dirname "$0")/lib/sessions.sh"
unset NO_COLOR # the colours are what this test looks at

# shellcheck source=lib/cells.sh
. "$(dirname "$0")/lib/cells.sh"

# expect_cell <cells file> <row> <column> <fg> <bg> <character>
expect_cell() {
    local got
    got=$(awk -F '\t' -v r="$2" -v c="$3" '$1 == r && $2 == c { print $3 " " $4 " " $5; exit }' "$1")
    [ "$got" = "$4 $5 $6" ] || fail "row $2 column $3: want '$4 $5 $6', got '$got'"
}

# expect_text <row> <column> <text>: the plain text of the pane at that place.
expect_text() {
    local line
    line=$(screen | sed -n "${1}p")
    local at=$(($2 - 1))
    [ "${line:$at:${#3}}" = "$3" ] || fail "row $1 column $2: want '$3', got '${line:$at:${#3}}'"
}

new_session "$work" "env PS1='e2e\$ ' LC_ALL=C.UTF-8 bash --norc --noprofile"
wait_for 'e2e$' || exit 1
press "$(printf '%q' "$tav")" Enter
wait_for "To stop, press <Esc>" || exit 1
sleep 0.2 # let the first frame settle

screen -e >"$work/screen.ansi"
cells <"$work/screen.ansi" >"$work/cells"

# The frame, the title band and the hint, in brown (33) or yellow (93) and light grey (37)
# on blue (44).
expect_text 4 32 " TAV 2.14a Tavlist"
expect_text 5 10 "╔"
expect_text 5 70 "╗"
expect_text 21 10 "╚"
expect_text 19 31 "To stop, press <Esc>"
title_fg=$(awk -F '\t' '$1 == 4 && $2 == 33 { print $3 }' "$work/cells")
case "$title_fg" in
33 | 93) ;;
*) fail "title colour: want 33 or 93, got '$title_fg'" ;;
esac
expect_cell "$work/cells" 4 33 "$title_fg" 44 T
expect_cell "$work/cells" 4 12 "$title_fg" 44 " "
expect_cell "$work/cells" 5 10 "$title_fg" 44 "╔"
expect_cell "$work/cells" 5 40 "$title_fg" 44 "═"
expect_cell "$work/cells" 19 31 37 44 T
expect_cell "$work/cells" 12 40 37 44 " "

# Esc ends the run; the screen stays and the prompt comes on the line after it.
press Escape
wait_for "Signing Off." || fail "no closing message after Esc"
for ((i = 0; i < 100; i++)); do
    screen | tail -n 3 | grep -q '^e2e\$' && break
    sleep 0.1
done
screen=$(screen)
prompt_row=$(printf '%s\n' "$screen" | grep -n '^e2e\$' | tail -n 1 | cut -d: -f1)
if [ -z "$prompt_row" ]; then
    fail "no shell prompt after the run"
elif [ "$prompt_row" -le 21 ]; then
    fail "the prompt is on row $prompt_row, inside the kept screen"
fi
expect_text 5 10 "╔"
expect_text 21 10 "╚"

# The terminal modes are the normal ones again.
press "stty -a | tr ' ' '\\n' | grep -Ex -- '-?(icanon|echo|isig|opost|icrnl)' | tr '\\n' ' '; echo MODES=\$((6 * 7))" Enter
wait_for "MODES=42" || fail "stty did not answer"
sleep 0.2
modes=$(screen | grep -E '(icanon|echo).*MODES=42$' | tail -n 1)
for mode in icanon echo isig opost icrnl; do
    printf '%s\n' "$modes" | grep -Eq "(^| )$mode( |MODES=42)" || fail "mode $mode is not on: '$modes'"
done

if [ "$failures" -ne 0 ]; then
    echo "--- the pane:"
    screen
fi
finish
