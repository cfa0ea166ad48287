#!/usr/bin/env bash
# A source line that never ends (an include of /dev/zero): the run reads it in pieces with
# flat memory, and Esc, Ctrl-C and Ctrl-\ typed at a real terminal stop it within a second,
# as SIGINT stops a batch run.
# Usage: endless_line.sh <tav> <tavinst> <source dir>
set -u
# shellcheck source=lib/common.sh
. "$(dirname "$0")/lib/common.sh" "$@"
# shellcheck source=lib/sessions.sh
. "$(dirname "$0")/lib/sessions.sh"

printf 'program z;\r\n{$I C:\\dev\\zero.}\r\nbegin end.\r\n' >"$work/zero.pas"
copy_examples "$work" TAV.PRN

# The resident memory of the run listing zero.pas, in kB.
rss_kb() {
    local pid
    pid=$(pgrep -n -f "^$tav zero") || return 1
    awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"
}

# Waits up to about a second for the text; true when it came.
comes_within_a_second() {
    local i
    for ((i = 0; i < 10; i++)); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    return 1
}

for key in Escape C-c 'C-\'; do
    case $key in
    'C-\') expected=255 ;;
    *) expected=0 ;;
    esac
    new_session "$work" "TAV_DATA_DIR='$src/data' '$tav' zero l '\"NUL\"'; echo \"rc=\$?\"; sleep 60"
    wait_for "Is that correct?" || continue
    type_text "Y"
    wait_for "Including C:\\DEV\\ZERO" || continue
    sleep 0.3
    before=$(rss_kb)
    sleep 1
    after=$(rss_kb)
    if [ -z "$before" ] || [ -z "$after" ]; then
        fail "$key: the run was gone before the key"
    elif [ $((after - before)) -gt 1024 ]; then
        fail "$key: memory grew from $before kB to $after kB while reading the endless line"
    fi
    press "$key"
    if comes_within_a_second "rc="; then
        screen | grep -qF "rc=$expected" || fail "$key: $(screen | grep -F 'rc=') (expected rc=$expected)"
    else
        fail "$key: the run did not stop within a second"
        screen >&2
    fi
done

# A batch run reads the same line until SIGINT, which ends it as Ctrl-Break does.
(cd "$work" && TAV_DATA_DIR="$src/data" timeout --preserve-status -s INT 1 "$tav" zero lmx '"NUL"' bat \
    </dev/null >stdout 2>stderr)
rc=$?
[ "$rc" -eq 255 ] || fail "batch run: SIGINT gave exit code $rc, not 255"

finish
