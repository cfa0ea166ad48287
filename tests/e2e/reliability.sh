#!/usr/bin/env bash
# Both programs under faults from outside: a full disk, an output directory removed and a
# source cut short while a listing runs, the terminal hung up, and tavinst killed while it
# saves. A run blocks on an include file that is a named pipe, so the fault is made at a
# known point of the listing, not at a guessed moment.
# Usage: reliability.sh <tav> <tavinst> <source dir>
set -u
# shellcheck source=lib/common.sh
. "$(dirname "$0")/lib/common.sh" "$@"
# The terminal cases here run only where tmux is, beside the others.
tmux_optional=1
# shellcheck source=lib/sessions.sh
. "$(dirname "$0")/lib/sessions.sh"
# The listings here are compared line by line: no shipped TAV.PRN adds its codes.
words="$work/words-only"
words_only_data "$words"


# A batch run of tav in directory $1 with the rest as its arguments; sets rc. The run is
# stopped after 60 seconds should it ever hang (rc 124 then).
run_in() {
    local dir=$1
    shift
    (cd "$dir" && TAV_DATA_DIR="$words" timeout 60 "$tav" "$@" </dev/null >stdout 2>stderr)
    rc=$?
}

# A run that ended by itself: no hang, no signal, no sanitizer report.
ended_cleanly() {
    [ "$rc" -ne 124 ] || { fail "$1: the run hung"; return 1; }
    [ "$rc" -lt 128 ] || { fail "$1: the run died of signal $((rc - 128))"; return 1; }
    ! grep -qE "Sanitizer|runtime error" "$2/stderr" || { fail "$1: sanitizer report"; return 1; }
}

pascal_lines() { seq 1 "$1" | sed 's/.*/  writeln(&, '"'"'line text'"'"');/'; }

# 1. A full disk: the listing to /dev/full must fail with a non-zero exit code, never "Done.",
# whether the listing is shorter than a page (found at its end) or runs over many pages.
for size in 3 3000; do
    dir="$work/full-$size"
    mkdir -p "$dir"
    { echo 'program full;'; echo 'begin'; pascal_lines "$size"; echo 'end.'; } >"$dir/full.pas"
    run_in "$dir" full l '"/dev/full"' bat
    ended_cleanly "full disk ($size lines)" "$dir" || continue
    [ "$rc" -ne 0 ] || fail "full disk ($size lines): exit code 0"
    grep -qF "Done." "$dir/stderr" && fail "full disk ($size lines): reported as done"
    grep -qE "Printer's out|[Ee]rror" "$dir/stderr" || fail "full disk ($size lines): no error shown"
done

# Starts a batch listing of main.pas in $1 whose second line includes the named pipe
# SLOW.INC, and returns once tav has opened the pipe (the output is open by then). The pipe's
# writing end is left on descriptor 3.
start_blocked() {
    local dir=$1
    shift
    mkfifo "$dir/slow.inc"
    (cd "$dir" && TAV_DATA_DIR="$words" exec timeout 60 "$tav" "$@" </dev/null >stdout 2>stderr) &
    blocked=$!
    exec 3>"$dir/slow.inc"
}
finish_blocked() {
    printf 'procedure included;\nbegin\nend;\n' >&3
    exec 3>&-
    wait "$blocked"
    rc=$?
}

# 2. The output's directory removed while the listing writes into it: the listing is lost,
# and the run says so.
dir="$work/vanish"
mkdir -p "$dir/outdir"
{ echo 'program vanish;'; echo '{$I SLOW.INC}'; pascal_lines 2000; echo 'end.'; } >"$dir/main.pas"
start_blocked "$dir" main l '"outdir/out.lst"' bat
# The listing is written under a temporary name beside out.lst until the run ends.
[ -n "$(ls -A "$dir/outdir")" ] || fail "vanishing output: the output was not open yet"
rm -rf "$dir/outdir"
finish_blocked
if ended_cleanly "vanishing output" "$dir"; then
    [ "$rc" -ne 0 ] || fail "vanishing output: exit code 0"
    grep -qF "Done." "$dir/stderr" && fail "vanishing output: reported as done"
    grep -qE "[Ee]rror" "$dir/stderr" || fail "vanishing output: no error shown"
fi

# 3. The source cut short in the middle of a line while it is read: the listing ends where
# the file now ends, with nothing invented after it.
dir="$work/truncate"
mkdir -p "$dir"
{ echo 'program cut;'; echo '{$I SLOW.INC}'; pascal_lines 200000; echo 'end.'; } >"$dir/main.pas"
start_blocked "$dir" main l '"out.lst"' bat
cut_at=$((2 * 1024 * 1024 + 7))
truncate -s "$cut_at" "$dir/main.pas"
finish_blocked
if ended_cleanly "truncated source" "$dir"; then
    [ "$rc" -eq 0 ] || grep -qE "[Ee]rror" "$dir/stderr" || fail "truncated source: exit code $rc without an error shown"
    # Compared without leading blanks: the number column's gap and the indent run together.
    last_source=$(tail -c 200 "$dir/main.pas" | tr -d '\r' | tail -n 1 | sed -E 's/^ +//')
    last_listed=$(tr -d '\r\f' <"$dir/out.lst" | grep -v '^ *$' | grep -vE '^(File:|.*Page [0-9]+)' | tail -n 1 | sed -E 's/^ *[0-9]+ +//')
    [ "$last_listed" = "$last_source" ] ||
        fail "truncated source: listing ends with \"$last_listed\", the file with \"$last_source\""
    grep -qF "end." "$dir/out.lst" && fail "truncated source: lines past the cut were listed"
fi

# 4. The terminal hung up. tav waits in its dialogue inside tmux; it must end and give the
# shell its terminal modes back (a) when SIGHUP reaches it, (b) when SIGHUP is ignored and
# the terminal goes away, so that reading the terminal fails: no endless loop.
if command -v tmux >/dev/null 2>&1; then
    gone_within() { # pid seconds
        local i
        for ((i = 0; i < $2 * 10; i++)); do
            kill -0 "$1" 2>/dev/null || return 0
            sleep 0.1
        done
        return 1
    }
    tav_in_pane() { # the pid of tav, a child of the pane's shell
        local shell
        shell=$(tmux -L "$sock" display-message -p -t e2e '#{pane_pid}')
        pgrep -P "$shell" -x "$(basename "$tav")" | head -n 1
    }
    start_pane() { # command, typed into a shell
        new_session "$work" "env PS1='e2e\$ ' LC_ALL=C.UTF-8 TAV_DATA_DIR='$words' bash --norc --noprofile" ||
            { fail "tmux did not start"; return 1; }
        press "$1" Enter
    }

    if start_pane "$(printf '%q' "$tav"); echo \"EXIT=\$?\"" && wait_for "To stop, press"; then
        pid=$(tav_in_pane)
        if [ -z "$pid" ]; then
            fail "hang-up: tav not found in the pane"
        else
            kill -HUP "$pid"
            gone_within "$pid" 10 || fail "hang-up: tav still running 10 s after SIGHUP"
            wait_for "EXIT=129" # ended as SIGHUP ends a process
            press "stty -a | tr ' ' '\\n' | grep -Ex -- '-?(icanon|echo|isig)' | tr '\\n' ' '; echo MODES=\$((6 * 7))" Enter
            if wait_for "MODES=42"; then
                modes=$(screen | grep "MODES=42$" | tail -n 1)
                for mode in isig icanon echo; do
                    [[ " $modes " == *" $mode "* ]] || fail "hang-up: terminal mode $mode not restored ($modes)"
                done
            fi
        fi
    fi

    if start_pane "trap '' HUP; $(printf '%q' "$tav")" && wait_for "To stop, press"; then
        pid=$(tav_in_pane)
        if [ -z "$pid" ]; then
            fail "terminal gone: tav not found in the pane"
        else
            tmux -L "$sock" kill-server
            gone_within "$pid" 10 || { fail "terminal gone: tav still running 10 s later"; kill -KILL "$pid"; }
        fi
    fi
fi

# 5. tavinst killed (SIGKILL) while it saves: TAV.PRN is always the old or the new 51 bytes.
# The kill comes at a later moment in every round, from before the save to after it.
# In the tavinst of the current session: the underline stop code's last number made 48,
# stored with Enter, the editor left and the save answered with Y.
save_new_stop_code() {
    press Down End BSpace BSpace BSpace
    type_text 48
    press Enter Escape
    wait_for "Do you want TAV.PRN updated" || return 1
    type_text Y
}
if command -v tmux >/dev/null 2>&1; then
    { prn_code 27 45 1; prn_code 27 45 0; prn_code 18; prn_code 15; prn_code 27 64; prn_code 12; printf '\102\120\210'; } >"$work/old.prn"
    { prn_code 27 45 1; prn_code 27 45 48; prn_code 18; prn_code 15; prn_code 27 64; prn_code 12; printf '\102\120\210'; } >"$work/new.prn"
    seen_new=0
    for round in 0 1 2 3 4 5 6 7 8 9; do
        dir="$work/kill-$round"
        mkdir -p "$dir"
        cp "$work/old.prn" "$dir/TAV.PRN"
        new_session "$dir" "env PATH=/usr/bin:/bin LC_ALL=C.UTF-8 '$tavinst'; exec sleep 120"
        wait_for "In TAV.PRN:" || continue
        pid=$(pgrep -P "$(tmux -L "$sock" display-message -p -t e2e '#{pane_pid}')" -x "$(basename "$tavinst")" | head -n 1)
        [ -n "$pid" ] || { fail "killed while saving: tavinst not found in the pane"; continue; }
        save_new_stop_code || continue
        sleep "0.00$round"
        kill -KILL "$pid" 2>/dev/null
        tmux -L "$sock" kill-server >/dev/null 2>&1
        if cmp -s "$dir/TAV.PRN" "$work/new.prn"; then
            seen_new=$((seen_new + 1))
        elif ! cmp -s "$dir/TAV.PRN" "$work/old.prn"; then
            fail "killed while saving (round $round): TAV.PRN is neither the old nor the new file ($(wc -c <"$dir/TAV.PRN") bytes)"
        fi
    done
    echo "killed while saving: the new file in $seen_new of 10 rounds, the old one in the others"

    # The same kill at exact points of the save, where strace can stop tavinst on entering a
    # system call: before the temporary file is flushed, before the rename, and on the
    # directory's flush after it.
    # (Only where strace may trace: some containers forbid it.)
    if strace -o /dev/null true >/dev/null 2>&1; then
        for point in "fsync:when=1 old" "rename,renameat,renameat2 old" "fsync:when=2 new"; do
            inject=${point% *}
            expected=${point##* }
            dir="$work/strace-${inject%%,*}"
            dir=${dir//[:=]/-}
            mkdir -p "$dir"
            cp "$work/old.prn" "$dir/TAV.PRN"
            new_session "$dir" \
                "env PATH=/usr/bin:/bin LC_ALL=C.UTF-8 strace -o /dev/null -e trace=fsync,rename,renameat,renameat2 -e 'inject=$inject:signal=KILL' '$tavinst'; echo \"EXIT=\$?\"; exec sleep 120"
            wait_for "In TAV.PRN:" || continue
            save_new_stop_code || continue
            wait_for "EXIT=137" || continue # killed where it was meant to be
            cmp -s "$dir/TAV.PRN" "$work/$expected.prn" ||
                fail "killed at $inject: TAV.PRN is not the $expected file ($(wc -c <"$dir/TAV.PRN") bytes)"
        done
    fi
fi

# 6. Two runs writing one output at the same time leave one whole listing: the one that
# ended last, never a mixture or a hole of NUL bytes.
dir="$work/concurrent"
mkdir -p "$dir"
{ echo 'program first;'; pascal_lines 60000; echo 'end.'; } >"$dir/first.pas"
{ echo 'program second;'; pascal_lines 90000 | sed 's/line text/other text/'; echo 'end.'; } >"$dir/second.pas"
run_in "$dir" first v '"first.lst"' bat
run_in "$dir" second v '"second.lst"' bat
(cd "$dir" && TAV_DATA_DIR="$words" timeout 60 "$tav" first v '"out.lst"' bat </dev/null >/dev/null 2>&1) &
one=$!
(cd "$dir" && TAV_DATA_DIR="$words" timeout 60 "$tav" second v '"out.lst"' bat </dev/null >/dev/null 2>&1) &
two=$!
wait "$one" "$two"
if ! cmp -s "$dir/out.lst" "$dir/first.lst" && ! cmp -s "$dir/out.lst" "$dir/second.lst"; then
    fail "two runs on one output: the listing is neither of the two ($(wc -c <"$dir/out.lst") bytes)"
fi
leftover=$(find "$dir" -name '.out.lst.*' | wc -l)
[ "$leftover" -eq 0 ] || fail "two runs on one output: $leftover temporary files left"

# 7. Named pipes. A data file that is a pipe is not there (the run goes on without it); a
# pipe as the output or the source waits for its other end, and SIGINT then ends the run as
# a Ctrl-Break does (exit 255, "^C"), never with an error report. SIGTERM while a pipe is
# awaited leaves no temporary file and the old listing whole.
dir="$work/pipes"
mkdir -p "$dir"
printf 'program p;\nbegin\nend.\n' >"$dir/p.pas"
mkfifo "$dir/TAV.ID" "$dir/pipe.lst" "$dir/pipe.pas"
run_in "$dir" p l '"p.lst"' bat
ended_cleanly "TAV.ID a pipe" "$dir" && { [ "$rc" -eq 0 ] || fail "TAV.ID a pipe: exit code $rc"; }
# Waits until process $1 handles signal number $2 (tav sets its handlers up first thing), so
# that a signal sent now tests the program, not its start.
wait_handling() {
    local i mask
    for ((i = 0; i < 400; i++)); do
        mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$1/status" 2>/dev/null)
        [ -n "$mask" ] && (((0x$mask >> ($2 - 1)) & 1)) && return 0
        sleep 0.05
    done
    return 1
}
# Sends signal $2 to process $1 and waits up to 10 s for it to end; sets rc.
signal_and_wait() {
    local i
    kill "-$2" "$1"
    for ((i = 0; i < 100; i++)); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$1" 2>/dev/null; then
        fail "still running 10 s after SIG$2"
        kill -KILL "$1"
    fi
    wait "$1"
    rc=$?
}
interrupted() { # what, then the arguments of tav
    local what=$1
    shift
    (cd "$dir" && TAV_DATA_DIR="$src/data" exec "$tav" "$@" </dev/null >stdout 2>stderr) &
    local pid=$!
    wait_handling "$pid" 2 || fail "$what: tav never handled SIGINT"
    sleep 0.2 # on its way to the pipe, or waiting there: the end is the same
    signal_and_wait "$pid" INT
    [ "$rc" -eq 255 ] || fail "$what: exit code $rc after SIGINT, not 255"
    grep -qF '^C' "$dir/stderr" || fail "$what: no ^C shown"
    grep -qF 'I/O error' "$dir/stderr" && fail "$what: an I/O error was reported"
}
interrupted "output a pipe" p l '"pipe.lst"' bat
interrupted "source a pipe" pipe l '"p.lst"' bat
printf 'program q;\n{$I PIPE.PAS}\nbegin\nend.\n' >"$dir/q.pas"
echo "an old listing" >"$dir/q.lst"
(cd "$dir" && TAV_DATA_DIR="$src/data" exec "$tav" q l '"q.lst"' bat </dev/null >stdout 2>stderr) &
pid=$!
for ((i = 0; i < 400; i++)); do # until the listing is open and the include awaited
    [ -n "$(find "$dir" -name '.q.lst.*')" ] && break
    sleep 0.05
done
[ -n "$(find "$dir" -name '.q.lst.*')" ] || fail "killed while an include pipe waits: the listing never opened"
sleep 0.2
signal_and_wait "$pid" TERM
[ "$rc" -eq $((128 + 15)) ] || fail "killed while an include pipe waits: exit code $rc, not the signal's"
[ -z "$(find "$dir" -name '.q.lst.*')" ] || fail "killed while an include pipe waits: a temporary file is left"
[ "$(cat "$dir/q.lst")" = "an old listing" ] || fail "killed while an include pipe waits: the old listing changed"

# 9. Without a terminal the sounds cost no time: a batch run that stops with a fatal error
# (marking asked for, no TAV.PRN) used to sleep through 0.65 s of tones. Where strace may
# trace, the run is watched for any sleep at all; the time it takes is not asserted.
dir="$work/fatal"
mkdir -p "$dir"
printf 'program f;\nbegin\nend.\n' >"$dir/f.pas"
run_in "$dir" f m '"f.lst"' bat
grep -qF "Can't continue" "$dir/stderr" || fail "fatal error: not reported"
[ "$rc" -eq 1 ] || fail "fatal error: exit code $rc"
if strace -o /dev/null true >/dev/null 2>&1; then
    # The leak check cannot run under a tracer: it is switched off for this one run.
    (cd "$dir" && TAV_DATA_DIR="$words" ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" strace -f -qq -o "$dir/sleeps" -e trace=nanosleep,clock_nanosleep \
        "$tav" f m '"f.lst"' bat </dev/null >/dev/null 2>"$dir/traced-stderr")
    traced_rc=$?
    if grep -qE "programming error|Assertion|Sanitizer|runtime error" "$dir/traced-stderr"; then
        fail "fatal error under strace: the run failed ($(tail -n 3 "$dir/traced-stderr"))"
    elif [ "$traced_rc" -ne 1 ]; then
        # The tracer itself, not the lister, cut the run short: nothing to judge the sleeps by.
        echo "note: the traced run ended with code $traced_rc; its sleeps are not counted" >&2
        tail -n 5 "$dir/traced-stderr" >&2
    else
        sleeps=$(grep -c 'nanosleep' "$dir/sleeps")
        [ "$sleeps" -eq 0 ] || fail "fatal error without a terminal: $sleeps sleeps for its sounds"
    fi
fi

# 10. A terminal without cursor addressing (TERM=dumb, or one the terminal database does not
# know): the questions are shown as text when the lister waits for an answer, and the answers
# typed work.
if command -v tmux >/dev/null 2>&1; then
    for term in dumb no-such-terminal; do
        dir="$work/term-$term"
        mkdir -p "$dir"
        printf 'program d;\nbegin\nend.\n' >"$dir/d.pas"
        new_session "$dir" "env TERM=$term LC_ALL=C.UTF-8 TAV_DATA_DIR='$src/data' bash --norc --noprofile"
        press "$(printf '%q' "$tav") d '\"d.lst\"'; echo EXIT=\$?" Enter
        wait_for "L for Line Numbering" || continue
        press L Enter
        wait_for "Is that correct?" || continue
        press Y Enter
        wait_for "EXIT=0" && { [ -s "$dir/d.lst" ] || fail "TERM=$term: no listing written"; }
    done
fi

finish
