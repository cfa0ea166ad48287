#!/usr/bin/env bash
# Printing through CUPS with a real scheduler of our own: a private cupsd (its own
# configuration, spool, log and printcap in a scratch directory, listening on a socket there
# only), one queue whose device is a file and whose PPD has a PDF filter. tav with PRN and no
# parallel port sends the listing there as one job; Esc sends none; a refused job, a printer
# that goes away during the run and a stopped scheduler end with "Printer's out".
# The machine's own CUPS set-up is never touched. Exit 77 (skipped) without cupsd or when it
# cannot run here.
# Usage: cups.sh <tav> <tavinst> <source dir>
set -u
# shellcheck source=lib/common.sh
. "$(dirname "$0")/lib/common.sh" "$@"
cupsd_pid=""
stop_scheduler() {
    [ -n "$cupsd_pid" ] && kill "$cupsd_pid" 2>/dev/null && wait "$cupsd_pid" 2>/dev/null
    cupsd_pid=""
}
at_exit stop_scheduler

PATH="$PATH:/usr/sbin:/sbin" # cupsd and the queue commands live there, off a user's PATH
cupsd=$(command -v cupsd || echo /usr/sbin/cupsd)
[ -x "$cupsd" ] || skip "no cupsd (Debian package cups)"
command -v lpstat >/dev/null || skip "no lpstat (Debian package cups-client)"
command -v pdftotext >/dev/null || { echo "cups: pdftotext missing (poppler-utils)" >&2; exit 1; }
[ -x /usr/lib/cups/filter/pdftopdf ] || skip "no pdftopdf filter (Debian package cups-filters)"


d="$work/cups"
mkdir -p "$d"/{conf/ppd,spool,cache,state,tmp,log,out}
chmod 755 "$work" "$d" "$d/out"
cat >"$d/conf/cupsd.conf" <<CONF
Listen $d/cups.sock
LogLevel debug
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$d/conf/cups-files.conf" <<CONF
ServerRoot $d/conf
RequestRoot $d/spool
CacheDir $d/cache
StateDir $d/state
TempDir $d/tmp
ErrorLog $d/log/error_log
AccessLog $d/log/access_log
PageLog $d/log/page_log
Printcap $d/printcap
FileDevice Yes
CONF
# A raw queue would hand the file device nothing: the PPD names a PDF filter.
cat >"$d/conf/ppd/listings.ppd" <<'PPD'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "LISTINGS.PPD"
*Manufacturer: "Test"
*Product: "(Listings)"
*ModelName: "Listings to a file"
*ShortNickName: "Listings to a file"
*NickName: "Listings to a file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*cupsFilter2: "application/pdf application/vnd.cups-pdf 0 pdftopdf"
*OpenUI *PageSize/Page Size: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
PPD
cat >"$d/conf/printers.conf" <<CONF
<DefaultPrinter listings>
PPDTimeStamp *
Info Listings to a file
DeviceURI file://$d/out/listing.pdf
State Idle
Accepting Yes
Shared No
</DefaultPrinter>
CONF

export CUPS_SERVER="$d/cups.sock"
unset PRINTER LPDEST
start_scheduler() {
    "$cupsd" -f -c "$d/conf/cupsd.conf" -s "$d/conf/cups-files.conf" >>"$d/log/stdout" 2>&1 &
    cupsd_pid=$!
    local i
    for ((i = 0; i < 100; i++)); do
        lpstat -p listings >/dev/null 2>&1 && return 0
        kill -0 "$cupsd_pid" 2>/dev/null || break
        sleep 0.1
    done
    return 1
}
start_scheduler || skip "the private cupsd does not run here: $(tail -3 "$d/log/stdout" "$d/log/error_log" 2>/dev/null)"

copy_examples "$work" demo.pas SCREEN.INC KEYS.INC TAV.PRN TAV.HDR TAV.ID
run_tav() { # stdin-file args...
    local input=$1
    shift
    (cd "$work" && TAV_DATA_DIR="$src/data" "$tav" "$@" <"$input" >"$work/stdout" 2>"$work/stderr")
    rc=$?
}
completed() { lpstat -W completed -o listings 2>/dev/null | grep -c '^listings-'; }
wait_for_jobs() { # count
    local i
    for ((i = 0; i < 150; i++)); do
        [ "$(completed)" -ge "$1" ] && [ -z "$(lpstat -o listings 2>/dev/null)" ] && return 0
        sleep 0.1
    done
    return 1
}

# No parallel port here (or none writable): PRN is the CUPS queue, one job at the end.
if [ -w /dev/lp0 ]; then
    echo "cups: /dev/lp0 is writable here; PRN would go to the port, not to CUPS" >&2
else
    run_tav /dev/null demo lmx bat
    [ "$rc" -eq 0 ] || fail "tav demo lmx bat with a CUPS printer: exit $rc: $(grep -a "Printer\|Can't" "$work/stderr")"
    grep -qF "Done.  DEMO.PAS sent to PRN." "$work/stderr" || fail "no Done. for the CUPS printer"
    wait_for_jobs 1 || fail "the job never completed: $(lpstat -W all -o 2>&1)"
    [ "$(completed)" -eq 1 ] || fail "$(completed) jobs for one run"
    pdftotext -layout "$d/out/listing.pdf" "$work/job.txt" 2>/dev/null || fail "the printer's file is no PDF"
    grep -q "program Demo;" "$work/job.txt" || fail "the job's PDF does not hold the listing"
    grep -q "Crosslisting of Identifiers" "$work/job.txt" || fail "the job's PDF lacks the cross-reference"
    grep -qF 'argv[3]="DEMO.PAS"' "$d/log/error_log" || fail "the job is not named after the source file"
    rm -f "$d/out/listing.pdf"

    # Esc typed at the start: the run stops, no job (Esc during the listing, once the printer
    # has pages, is tried in process: tests/printer).
    printf '\033' >"$work/esc"
    run_tav "$work/esc" demo lmx bat
    sleep 0.5
    [ "$(completed)" -eq 1 ] && [ -z "$(lpstat -o listings 2>/dev/null)" ] || fail "a run stopped with Esc sent a job"
    [ -e "$d/out/listing.pdf" ] && fail "a run stopped with Esc printed"

    # tavprint -P sends a listing file the same way, titled after the file.
    (cd "$work" && TAV_DATA_DIR="$src/data" "$tav" demo lmx '"demo.lst"' bat </dev/null >/dev/null 2>&1)
    "$(dirname "$tav")/tavprint" -s "$work/TAV.PRN" -P listings "$work/demo.lst" 2>"$work/err" ||
        fail "tavprint -P listings failed: $(cat "$work/err")"
    wait_for_jobs 2 || fail "tavprint's job never completed"
    pdftotext -layout "$d/out/listing.pdf" - 2>/dev/null | grep -q "program Demo;" || fail "tavprint's job lacks the listing"
    grep -qF 'argv[3]="demo.lst"' "$d/log/error_log" || fail "tavprint's job is not named after the listing"
    "$(dirname "$tav")/tavprint" -s "$work/TAV.PRN" -P nowhere "$work/demo.lst" 2>"$work/err"
    rc=$?
    [ "$rc" -eq 1 ] && grep -q '^tavprint: the printer did not take the listing' "$work/err" ||
        fail "tavprint -P nowhere: exit $rc: $(cat "$work/err")"

    # A printer that refuses jobs: "Printer's out" at the end, exit 1 (a batch run).
    cupsreject listings
    run_tav /dev/null demo lmx bat
    [ "$rc" -eq 1 ] || fail "a refused job: exit $rc"
    grep -qF "Printer's out" "$work/stderr" || fail "a refused job does not say Printer's out"
    grep -qF "Done." "$work/stderr" && fail "a refused job says Done."
    cupsaccept listings

    # A printer named by PRINTER that is not there: off line.
    PRINTER=nowhere run_tav /dev/null demo lmx bat
    [ "$rc" -eq 1 ] && grep -qF "Printer's out" "$work/stderr" || fail "PRINTER=nowhere: exit $rc, no Printer's out"

    # The printer goes away while the run is on: tav is held still half-way, the queue removed.
    for ((i = 0; i < 2500; i++)); do cat "$src/examples/demo.pas"; done >"$work/big.pas"
    (cd "$work" && TAV_DATA_DIR="$src/data" exec "$tav" big lmx bat </dev/null >"$work/stdout" 2>"$work/stderr") &
    tav_pid=$!
    sleep 0.3
    if kill -STOP "$tav_pid" 2>/dev/null; then
        lpadmin -x listings
        kill -CONT "$tav_pid"
        wait "$tav_pid"
        rc=$?
        [ "$rc" -eq 1 ] || fail "the printer gone during the run: exit $rc"
        grep -qF "Printer's out" "$work/stderr" || fail "the printer gone during the run: no Printer's out"
    else
        wait "$tav_pid"
        echo "cups: the long run ended before it could be held; the vanishing printer was not tried"
    fi

    # The scheduler stopped: "Printer's out".
    stop_scheduler
    run_tav /dev/null demo lmx bat
    [ "$rc" -eq 1 ] || fail "no scheduler: exit $rc"
    grep -qF "Printer's out" "$work/stderr" || fail "no scheduler: no Printer's out"
fi

finish
