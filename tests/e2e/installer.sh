#!/usr/bin/env bash
# tavinst in a real terminal (tmux at 80 x 25): the underline codes and the page control are
# typed into the form, the settings saved, and the bytes of TAV.PRN compared; an old and a
# foreign file go through the warning.
# Usage: installer.sh <tav> <tavinst> <source dir>
set -u
# shellcheck source=lib/common.sh
. "$(dirname "$0")/lib/common.sh" "$@"
# shellcheck source=lib/sessions.sh
. "$(dirname "$0")/lib/sessions.sh"

# Starts tavinst in a directory of its own, with a PATH on which no TAV.PRN lies and a data
# directory without the shipped one.
mkdir -p "$work/no-settings"
start() {
    mkdir -p "$work/$1"
    new_session "$work/$1" "env PATH=/usr/bin:/bin TAV_DATA_DIR='$work/no-settings' '$tavinst'; echo \"EXIT=\$?\"; exec sleep 120"
}

byte() { printf "\\$(printf '%03o' "$1")"; }

# compare <expected file> <actual file> <case>
compare() {
    if [ ! -f "$2" ]; then
        fail "$3: no TAV.PRN written"
    elif ! cmp -s "$1" "$2"; then
        fail "$3: TAV.PRN differs"
        echo "--- expected:" >&2
        od -An -tu1 "$1" >&2
        echo "--- written:" >&2
        od -An -tu1 "$2" >&2
    fi
    local size
    size=$(wc -c <"$2" 2>/dev/null || echo 0)
    [ "$size" -eq 51 ] || fail "$3: TAV.PRN holds $size bytes, not 51"
}

# 1. No TAV.PRN: underlining and 72-line pages typed in, the new file created.
start new
if wait_for "Present Data:" && wait_for "─── No File ───"; then
    type_text "27,45,1"
    press Enter
    type_text "27/45/0"
    press Enter
    press NPage DC DC # to Page Control, and its "12" taken away
    type_text "72"
    press Enter
    wait_for "Cols/Ln in Pica:"
    press Escape
    wait_for "Do you want this data saved in TAV.PRN?" && type_text y
    wait_for "Okay, new TAV.PRN file created & data stored in it"
    wait_for "EXIT=0"
    { prn_code 27 45 1; prn_code 27 45 0; prn_code; prn_code; prn_code; prn_code; byte 72; byte 79; byte 95; } >"$work/expected-new"
    compare "$work/expected-new" "$work/new/tav.prn" "new file"
fi

# 2. A current file: the underline stop changed, form feeds chosen, the file updated in place.
mkdir -p "$work/update"
{ prn_code 27 45 1; prn_code 27 45 0; prn_code 18; prn_code 15; prn_code 27 64; prn_code 12; byte 66; byte 80; byte 136; } >"$work/update/TAV.PRN"
start update
if wait_for "In TAV.PRN:"; then
    press Down End BSpace BSpace BSpace # the "  0" of the stop code taken away
    type_text "48"
    press Enter
    press NPage DC DC
    type_text "12"
    press Enter
    press Escape
    wait_for "Do you want TAV.PRN updated with this new data?" && type_text Y
    wait_for "Okay, data in TAV.PRN updated"
    wait_for "EXIT=0"
    { prn_code 27 45 1; prn_code 27 45 48; prn_code 18; prn_code 15; prn_code 27 64; prn_code 12; byte 12; byte 80; byte 136; } >"$work/expected-update"
    compare "$work/expected-update" "$work/update/TAV.PRN" "update"
    [ -z "$(find "$work/update" -name '.*')" ] || fail "update: a temporary file was left behind"
fi

# The shipped TAV.PRN (here a copy standing for share/tav): found, shown, and kept; the
# edited settings go into a new TAV.PRN in the current directory.
mkdir -p "$work/shipped-data" "$work/fresh"
{ prn_code 27 45 1; prn_code 27 45 0; prn_code 27 80; prn_code 27 77; prn_code 27 64; prn_code 27 64; byte 12; byte 79; byte 95; } >"$work/shipped-data/TAV.PRN"
cp "$work/shipped-data/TAV.PRN" "$work/shipped-before"
new_session "$work/fresh" "env PATH=/usr/bin:/bin TAV_DATA_DIR='$work/shipped-data' '$tavinst'; echo \"EXIT=\$?\"; exec sleep 120"
if wait_for "TAV.PRN:" && wait_for "Present Data:"; then
    press Enter Escape
    wait_for "The TAV.PRN found is the one shipped with TAV; it stays as it is." &&
        wait_for "Do you want this data saved in a new TAV.PRN here?" && type_text y
    wait_for "Okay, new TAV.PRN file created & data stored in it"
    wait_for "EXIT=0"
    compare "$work/shipped-before" "$work/fresh/tav.prn" "copy of the shipped file"
    cmp -s "$work/shipped-before" "$work/shipped-data/TAV.PRN" || fail "shipped: the shipped file was changed"
fi

# The file as the user had it: a hard link is written in place, so both names see the new
# data; a file saved by root keeps its owner and mode.
mkdir -p "$work/linked"
{ prn_code 27 45 1; prn_code; prn_code; prn_code; prn_code; prn_code; byte 66; byte 80; byte 96; } >"$work/linked/TAV.PRN"
ln "$work/linked/TAV.PRN" "$work/linked-other.prn"
[ "$(id -u)" -eq 0 ] && chown 65534:65534 "$work/linked/TAV.PRN" && chmod 0604 "$work/linked/TAV.PRN"
start linked
if wait_for "In TAV.PRN:"; then
    press NPage DC DC
    type_text "72"
    press Enter Escape
    wait_for "Do you want TAV.PRN updated with this new data?" && type_text y
    wait_for "Written in place, as the file has other links."
    wait_for "EXIT=0"
    { prn_code 27 45 1; prn_code; prn_code; prn_code; prn_code; prn_code; byte 72; byte 80; byte 96; } >"$work/expected-linked"
    compare "$work/expected-linked" "$work/linked/TAV.PRN" "hard link"
    compare "$work/expected-linked" "$work/linked-other.prn" "the other name of the hard link"
    if [ "$(id -u)" -eq 0 ]; then
        [ "$(stat -c '%u:%g %a' "$work/linked/TAV.PRN")" = "65534:65534 604" ] ||
            fail "hard link: owner and mode are now $(stat -c '%u:%g %a' "$work/linked/TAV.PRN")"
    fi
fi
if [ "$(id -u)" -eq 0 ]; then
    mkdir -p "$work/owned"
    { prn_code; prn_code; prn_code; prn_code; prn_code; prn_code; byte 66; byte 80; byte 96; } >"$work/owned/TAV.PRN"
    chown 65534:65534 "$work/owned/TAV.PRN"
    chmod 0640 "$work/owned/TAV.PRN"
    start owned
    if wait_for "In TAV.PRN:"; then
        press Enter Escape
        wait_for "Do you want TAV.PRN updated with this new data?" && type_text y
        wait_for "Okay, data in TAV.PRN updated"
        wait_for "EXIT=0"
        [ "$(stat -c '%u:%g %a' "$work/owned/TAV.PRN")" = "65534:65534 640" ] ||
            fail "saved by root: owner and mode are now $(stat -c '%u:%g %a' "$work/owned/TAV.PRN")"
    fi
else
    echo "installer: not root, the owner case is skipped"
fi

# A writable TAV.PRN in a directory that cannot be written: written in place (as root, the
# run is made as another user, for whom the permissions bind).
runner=""
[ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null && runner="setpriv --reuid=65534 --regid=65534 --clear-groups"
if [ "$(id -u)" -ne 0 ] || [ -n "$runner" ]; then
    mkdir -p "$work/locked"
    { prn_code; prn_code; prn_code; prn_code; prn_code; prn_code; byte 66; byte 80; byte 96; } >"$work/locked/TAV.PRN"
    chmod 0666 "$work/locked/TAV.PRN"
    chmod 0555 "$work/locked"
    chmod 0755 "$work"
    new_session "$work/locked" "env PATH=/usr/bin:/bin TAV_DATA_DIR='$work/no-settings' $runner '$tavinst'; echo \"EXIT=\$?\"; exec sleep 120"
    if wait_for "In TAV.PRN:"; then
        press NPage DC DC
        type_text "70"
        press Enter Escape
        wait_for "Do you want TAV.PRN updated with this new data?" && type_text y
        wait_for "Written in place, as its directory can't be written."
        wait_for "EXIT=0"
        { prn_code; prn_code; prn_code; prn_code; prn_code; prn_code; byte 70; byte 80; byte 96; } >"$work/expected-locked"
        compare "$work/expected-locked" "$work/locked/TAV.PRN" "read-only directory"
    fi
    chmod 0755 "$work/locked"
else
    echo "installer: no way to run as another user, the read-only directory case is skipped"
fi

# 3. Nothing confirmed: nothing written.
start untouched
if wait_for "Present Data:"; then
    type_text "99"
    press Escape
    wait_for "Nothing changed; nothing saved."
    wait_for "EXIT=0"
    [ ! -e "$work/untouched/tav.prn" ] || fail "untouched: a TAV.PRN was written"
fi

# 4. A 28-byte file of an older version: past the warning with a function key, converted
#    (pair B gives 72-line pages) and replaced by a 51-byte file on Y.
mkdir -p "$work/old"
old4() {
    local count=$# slot
    byte "$count"
    for slot in "$@"; do byte "$slot"; done
    for ((slot = count; slot < 3; slot++)); do byte 0; done
}
{ old4 27 45 1; old4 27 45 0; old4 15; old4 18; old4; old4; byte 1; byte 70; byte 1; byte 72; } >"$work/old/TAV.PRN"
start old
if wait_for "earlier than 2.00." && wait_for "To continue, press any other key."; then
    press F5
    wait_for "72 lines/page" && press Enter
    press Escape
    wait_for "Remember, this was an old style file." && wait_for "Do you want to update it?" && type_text y
    wait_for "Okay, TAV.PRN converted to new format & updated"
    wait_for "EXIT=0"
    { prn_code 27 45 1; prn_code 27 45 0; prn_code 18; prn_code 15; prn_code; prn_code; byte 72; byte 79; byte 95; } >"$work/expected-old"
    compare "$work/expected-old" "$work/old/TAV.PRN" "old file"
fi

# 5. A foreign file, Esc at the warning: the file is left as it was.
mkdir -p "$work/foreign"
printf 'not a printer file' >"$work/foreign/TAV.PRN"
start foreign
if wait_for "It isn't a proper TAV printer file"; then
    press Escape
    wait_for "Okay.  TAV.PRN left as is."
    wait_for "EXIT=0"
    [ "$(cat "$work/foreign/TAV.PRN")" = "not a printer file" ] || fail "foreign: the file was changed"
fi

finish
