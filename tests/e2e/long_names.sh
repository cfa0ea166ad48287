#!/usr/bin/env bash
# A source 120 characters deep and a long output name through the whole dialogue and the
# end screen, in tmux at 80 x 25: every row of the frame keeps its text inside it.
# Usage: long_names.sh <tav> <tavinst> <source dir>
set -u
# shellcheck source=lib/common.sh
. "$(dirname "$0")/lib/common.sh" "$@"
# shellcheck source=lib/sessions.sh
. "$(dirname "$0")/lib/sessions.sh"

deep="$work"
while [ ${#deep} -lt 104 ]; do deep="$deep/directory"; done
deep="${deep:0:104}"
mkdir -p "$deep"
source_file="$deep/inifiles.pp"
printf 'program ini;\r\n{$I keys.inc}\r\nbegin\r\n  writeln(1)\r\nend.\r\n' >"$source_file"
printf 'const k = 1;\r\n' >"$deep/keys.inc"
[ ${#source_file} -ge 115 ] || fail "the source's name is only ${#source_file} characters"
output_dir="outputs/of/the/lister"
mkdir -p "$work/$output_dir"
output="$output_dir/inifiles.lst" # 37 characters: as long as an output name may be

# Every row of the frame: blank outside columns 10 to 70, the frame's sides in them. The
# frame is found where it stands (after the end the shell's lines scroll it up).
inside_frame() { # stage
    local row line top
    sleep 0.2
    top=$(screen | grep -n '╔' | head -n 1 | cut -d: -f1)
    [ -n "$top" ] || { fail "$1: no frame"; return; }
    for ((row = top; row <= top + 16; row++)); do
        line=$(screen | sed -n "${row}p")
        line=$(printf '%-80s' "$line")
        [ -z "$(tr -d ' ' <<<"${line:0:9}${line:70}")" ] ||
            fail "$1: row $row crosses the frame: $line"
        case "${line:9:1}${line:69:1}" in
        ╔╗ | ║║ | ╚╝) ;;
        *) fail "$1: row $row has lost its frame: $line" ;;
        esac
    done
}

new_session "$work" "env TAV_DATA_DIR='$src/data' '$tav' '$source_file' '\"$output\"'; echo \"EXIT=\$?\"; exec sleep 120"
wait_for "INIFILES.PP, Created" && inside_frame "confirmation"
screen | grep -q 'C:\\.*\.\.\.\\INIFILES.PP, Created' || fail "the name is not shortened in the middle"
wait_for "Options: L for Line Numbering" && { type_text lx; press Enter; }
wait_for "Is that correct?" && inside_frame "summary" && type_text y
wait_for "Signing Off." && inside_frame "end screen"
wait_for "EXIT=0"
screen | grep -qF "Done.  INIFILES.PP sent to " || fail "no end message"
screen | grep -q "and sending" && fail "two messages overlap on the end screen"
screen | grep -q 'Including C:\\.*\.\.\.\\KEYS.INC' || fail "the include message does not show the shortened name"
grep -q "writeln(1)" "$work/$output" 2>/dev/null || fail "no listing written"

finish
