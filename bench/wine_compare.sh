#!/usr/bin/env bash
# The Windows exe under wine against the Linux program on the same file of a million holes, in
# the same rounds (their order alternating from round to round), each run a whole conversion
# from the start of the process to its end. It prints the median wall time of each, their
# ratio, and the median of a run that converts nothing (--version: the start and end of the
# process alone), so that wine's own start-up can be told from the conversion.
# The two scripts must be the same bytes.
#
# Usage: bench/wine_compare.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR [ROUNDS]   (ROUNDS: 7)
# The goal it reports on: the exe under wine takes no more than twice the Linux time.
# WINEPREFIX is used when it is set; else a fresh prefix is made and its server ended.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 LINUX_BUILD_DIR WINDOWS_BUILD_DIR [ROUNDS]" >&2
  exit 2
fi
linux=$(cd "$1" && pwd)/traxomat
exe=$(cd "$2" && pwd)/traxomat.exe
rounds=${3:-7}
for program in "$linux" "$exe"; do
  [ -f "$program" ] || { echo "$0: $program is missing; build it first" >&2; exit 2; }
done

work=$(mktemp -d)
export WINEDEBUG=-all
own_server=0
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX=$work/prefix
  WINEPREFIX=$WINEPREFIX wineboot >/dev/null 2>&1
  own_server=1
fi
# One server for every run, so that none pays for its start; it holds none of our output.
WINEPREFIX=$WINEPREFIX wineserver -p </dev/null >/dev/null 2>&1 || true  # one may run already
finish() {
  [ "$own_server" = 1 ] && WINEPREFIX=$WINEPREFIX wineserver -k
  rm -rf "$work"
}
trap finish EXIT
cd "$work"

printf 'drill rack for the comparison\r\nT01 0.80\r\nT02 1.00\r\nT03 3.20\r\nT04 1.30\r\n' >RACK.DRL
# A million holes on a 0.1 inch grid, a tool selection every 10,000 holes.
awk 'BEGIN {
  printf "M48\r\nINCH,TZ\r\nT01C0.0315\r\nT02C0.0394\r\nT03C0.1260\r\nT04C0.0512\r\n%%\r\n"
  for (i = 0; i < 1000000; i++) {
    if (i % 10000 == 0) printf "T%02d\r\n", (i / 10000) % 4 + 1
    printf "X%06dY%06d\r\n", (i % 400) * 100 + 50, int(i / 400) % 1000 * 100 + 50
  }
  printf "M30\r\n"
}' >HOLES.DRL
mkdir linux windows
cp RACK.DRL HOLES.DRL linux/
cp RACK.DRL HOLES.DRL windows/

# Runs one conversion in folder $2; appends its seconds to the file $1.
measure() {
  local result=$1 folder=$2
  shift 2
  local start end
  start=$EPOCHREALTIME
  (cd "$folder" && "$@" </dev/null >/dev/null) || true
  end=$EPOCHREALTIME
  echo "$start $end" | awk '{ printf "%.6f\n", $2 - $1 }' >>"$result"
}
run_linux() {
  local result=$1
  shift
  measure "$result" linux env LC_ALL=C "$linux" "$@"
}
run_windows() {
  local result=$1
  shift
  measure "$result" windows env WINEPREFIX="$WINEPREFIX" wine "$exe" "$@"
}
median() {
  sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

convert=(r-RACK.DRL d-HOLES.DRL)
run_windows warmup "${convert[@]}"  # the first wine run loads its libraries from disk
for round in $(seq 1 "$rounds"); do
  if [ $((round % 2)) = 1 ]; then
    run_linux linux.times "${convert[@]}"
    run_windows windows.times "${convert[@]}"
  else
    run_windows windows.times "${convert[@]}"
    run_linux linux.times "${convert[@]}"
  fi
  run_linux linux.bare --version
  run_windows windows.bare --version
done
cmp -s linux/HOLES.SCR windows/HOLES.SCR || { echo "the scripts differ" >&2; exit 1; }

t_linux=$(median <linux.times)
t_windows=$(median <windows.times)
bare_linux=$(median <linux.bare)
bare_windows=$(median <windows.bare)
echo "a million holes, medians of $rounds paired rounds (scripts the same bytes):"
echo "  Linux program     $t_linux s   (a run that converts nothing: $bare_linux s)"
echo "  exe under wine    $t_windows s   (a run that converts nothing: $bare_windows s)"
awk -v w="$t_windows" -v l="$t_linux" -v bw="$bare_windows" -v bl="$bare_linux" 'BEGIN {
  ratio = w / l
  printf "  ratio             %.2f (goal: at most 2)\n", ratio
  printf "  without start-up  %.2f\n", (w - bw) / (l - bl > 0 ? l - bl : 1e-9)
  exit ratio <= 2 ? 0 : 1
}' && echo "goal met" || { echo "goal missed"; exit 1; }
