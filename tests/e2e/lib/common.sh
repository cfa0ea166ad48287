# Sourced first by every end-to-end case, with the case's own arguments:
#     . "$(dirname "$0")/lib/common.sh" "$@"      (the case runs as: case.sh <tav> <tavinst> <source dir>)
# Gives tav, tavinst and src as absolute paths, case_name, work (a scratch directory removed at
# the end), fail and failures, at_exit for more steps at the end, skip (exit 77: CTest reports
# the case as skipped) and finish (the closing line and the exit code).

tav=$(realpath "$1")
tavinst=$(realpath "$2")
src=$(realpath "$3")
case_name=$(basename "$0" .sh)
work=$(mktemp -d)

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Steps run at the end, however the case ends, before the scratch directory goes.
exit_steps=()
at_exit() { exit_steps+=("$1"); }
run_exit_steps() {
    local step
    for step in "${exit_steps[@]}"; do eval "$step"; done
    rm -rf "$work"
}
trap run_exit_steps EXIT

skip() {
    echo "$case_name: skipped: $*"
    exit 77
}

finish() {
    [ "$failures" -eq 0 ] && echo "$case_name: all passed"
    exit $((failures > 0))
}

# The small program most cases list.
write_demo() { # directory
    printf 'program demo;\r\nvar count: integer;\r\nbegin\r\n  count := 1;\r\n  writeln(count)\r\nend.\r\n' >"$1/demo.pas"
}

# The bytes of one code of a current-layout TAV.PRN: its length, the codes, the free slots of
# the seven filled with 255.
prn_code() { # codes...
    local count=$# slot
    printf "\\$(printf '%03o' "$count")"
    for slot in "$@"; do printf "\\$(printf '%03o' "$slot")"; done
    for ((slot = count; slot < 7; slot++)); do printf '\377'; done
}

# Files of the shipped examples (demo.pas and its include files, TAV.PRN, TAV.HDR, TAV.ID)
# copied into a directory.
copy_examples() { # directory names...
    local dir=$1 name
    shift
    for name in "$@"; do cp "$src/examples/$name" "$dir/" || fail "no example file $name"; done
}

# A data directory that holds the shipped key words alone, for runs that must find no
# shipped TAV.PRN on the path.
words_only_data() { # directory
    mkdir -p "$1" && cp "$src/data/TAV.WDS" "$1/"
}
