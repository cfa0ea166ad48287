#!/usr/bin/env bash
# The dialogue in a real terminal: tmux at 80 x 25, keys typed with send-keys, the screen
# read back with capture-pane.
# Usage: dialogue.sh <tav> <tavinst> <source dir>
set -u
# shellcheck source=lib/common.sh
. "$(dirname "$0")/lib/common.sh" "$@"
# shellcheck source=lib/sessions.sh
. "$(dirname "$0")/lib/sessions.sh"

# Starts tav with the given arguments; the shell line after it stands for the prompt that
# follows the program.
start() {
    new_session "$work" "env TAV_DATA_DIR='$src/data' '$tav' $*; echo \"EXIT=\$?\"; exec sleep 120"
}

write_demo "$work"

# 1. Only the output named: the dialogue asks for the file, its confirmation, the options
#    and the summary; the run ends with the names on row 10.
start "'\"out.lst\"'"
wait_for "What File do you want to list?" &&
    { type_text demo; press Enter; } &&
    wait_for "Listing: C:DEMO.PAS, OK?" &&
    type_text y &&
    wait_for "Options: L for Line Numbering" &&
    { type_text l; press Enter; } &&
    wait_for "Is that correct?" &&
    type_text y &&
    wait_for "EXIT=0"
# The shell's line and the EXIT line below the kept screen have scrolled it up by one row.
row10=$(screen | sed -n 9p)
case $row10 in
*"Done.  DEMO.PAS sent to OUT.LST."*) ;;
*) fail "row 10 is: $row10" ;;
esac
[ -s "$work/out.lst" ] || fail "no listing written"
grep -q "writeln(count)" "$work/out.lst" || fail "the listing lacks the source"

# 2. No parameters, Esc at the file question: the run stops and the prompt follows.
start ""
wait_for "What File do you want to list?" && press Escape && wait_for "EXIT=0"
shown=$(screen)
stop_line=$(grep -nF "That's it, then." <<<"$shown" | cut -d: -f1)
exit_line=$(grep -nF "EXIT=0" <<<"$shown" | cut -d: -f1)
if [ -z "$stop_line" ] || [ -z "$exit_line" ] || [ "$exit_line" -le "$stop_line" ]; then
    fail "no stop message above the prompt"
    echo "$shown" >&2
fi

finish
