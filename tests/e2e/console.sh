#!/usr/bin/env bash
# CON on the terminal that shows the screen (tmux at 80 x 25), with the example TAV.PRN whose
# pica code ESC P would start a device control string: the listing reaches the terminal
# rendered, no printer code with it, and the terminal comes back whole (the shell's next
# line shows, the cursor is visible, keypad mode is off). CON to a pipe stays the raw stream.
# Usage: console.sh <tav> <tavinst> <source dir>
set -u
# shellcheck source=lib/common.sh
. "$(dirname "$0")/lib/common.sh" "$@"
# shellcheck source=lib/sessions.sh
. "$(dirname "$0")/lib/sessions.sh"

copy_examples "$work" demo.pas SCREEN.INC KEYS.INC TAV.PRN TAV.HDR
# An identification line with terminal controls in it: a window title and a device control
# string, which would swallow what follows.
printf 'Example Programs Group \033]2;owned\007\033Pq\r\n' >"$work/TAV.ID"

new_session "$work" "env PS1='e2e\$ ' TAV_DATA_DIR='$src/data' bash --norc --noprofile"
wait_for 'e2e$'
# tmux's own record of what reached the pane: every byte the program wrote.
tmux -L "$sock" pipe-pane -t e2e -o "cat >'$work/pane.raw'"
type_text "'$tav' demo lmx '\"CON\"'; echo \"EXIT=\$?\""
press Enter
wait_for "Is that correct?" && type_text y
wait_for "EXIT=0"
type_text "echo NEXT-LINE-SHOWS"
press Enter
wait_for "NEXT-LINE-SHOWS" || fail "the shell's next line does not show"
flags=$(tmux -L "$sock" display -p -t e2e '#{cursor_flag} #{keypad_cursor_flag}')
[ "${flags% *}" = 1 ] || fail "the cursor is hidden after the run"
[ "${flags#* }" = 0 ] || fail "keypad mode is still on after the run"
tmux -L "$sock" pipe-pane -t e2e
sleep 0.2
LC_ALL=C grep -q $'\x1bP' "$work/pane.raw" && fail "the pica code ESC P reached the terminal"
LC_ALL=C grep -q $'\x1b-\x01' "$work/pane.raw" && fail "the underline code reached the terminal"
LC_ALL=C grep -q $'\x1b]' "$work/pane.raw" && fail "the identification line's controls reached the terminal"
LC_ALL=C grep -q $'\x1b\\[0;4mprogram\x1b\\[0m Demo;' "$work/pane.raw" ||
    fail "the listing did not reach the terminal with the key word underlined"

# To a pipe, CON is the listing's byte stream, exactly.
(cd "$work" && TAV_DATA_DIR="$src/data" "$tav" demo lmx '"CON"' bat </dev/null 2>/dev/null) >"$work/piped.lst"
(cd "$work" && TAV_DATA_DIR="$src/data" "$tav" demo lmx '"file.lst"' bat </dev/null >/dev/null 2>&1)
cmp -s "$work/piped.lst" "$work/file.lst" || fail "CON to a pipe is not the byte stream"
LC_ALL=C grep -q $'\x1bP' "$work/piped.lst" || fail "CON to a pipe lost the printer codes"

finish
