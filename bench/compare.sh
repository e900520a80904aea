#!/usr/bin/env bash
# Compares traxomat with other ways of writing the same script lines, in paired runs (whole
# processes, interleaved within each round, the order alternating from round to round; medians):
#   - the station's form (thousandths of an inch): an awk one-liner (mawk when it is installed,
#     else the system awk; the script says which) and bench/plain_converter, a plain C++
#     converter built on std::getline and snprintf;
#   - the station's form also against bench/station_converter, a minimal converter of that form
#     in the manner of modern_converter, whose script must be the same byte for byte;
#   - today's form, read with F-AUTO (a metric decimal file, «X12.35Y6.78», «X…» alone on every
#     seventh line, eight tools): bench/modern_converter, a minimal converter of that form that
#     reads and writes in 256 KiB blocks and lays the fields out from the digits; both scripts
#     must be the same byte for byte.
# For files of 100,000 and 1,000,000 holes it prints the median wall time of each program, the
# ratios and the peak resident memory (maximum resident set size of the process); with valgrind
# installed, the instructions of both readings and their yardsticks on 200,000 holes.
#
# Usage: bench/compare.sh BUILD_DIR [ROUNDS]     (ROUNDS defaults to 5)
# The goals it reports on: for the station's form traxomat at least 7x faster than the awk
# one-liner for a million holes (for 100,000 the start-up weighs more; that ratio is shown only),
# faster than the plain converter, and a peak memory under 4 MB that is the same for both sizes;
# for today's form the modern reading within 1.1x of modern_converter for a million holes, and
# its peak memory the same for both sizes; and both readings within 1.1x of their minimal
# converters in one paired run of a million holes each (the four programs in every round).
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [ROUNDS]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
rounds=${2:-5}
traxomat=$build/traxomat
plain=$build/bench/plain_converter
modern=$build/bench/modern_converter
station=$build/bench/station_converter
for program in "$traxomat" "$plain" "$modern" "$station"; do
  if [ ! -x "$program" ]; then
    echo "$0: $program is missing; build it first (ninja -C $1)" >&2
    exit 2
  fi
done

if command -v mawk >/dev/null 2>&1; then
  awk_program=$(command -v mawk)
else
  awk_program=$(command -v awk)
  echo "note: mawk is not installed; the one-liner runs on $awk_program" \
    "($("$awk_program" -W version 2>/dev/null | head -n 1 || echo unknown version))"
fi
timer=/usr/bin/time
if [ ! -x "$timer" ]; then
  echo "note: $timer is missing; peak memory is not measured"
  timer=""
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

printf 'drill rack for the comparison\r\nT01 0.80\r\nT02 1.00\r\nT03 3.20\r\nT04 1.30\r\n' >RACK.DRL
printf 'T01 0.30\r\nT02 0.35\r\nT03 0.40\r\nT04 0.45\r\nT05 0.50\r\nT06 0.55\r\nT07 0.60\r\nT08 0.65\r\n' \
  >MRACK.DRL

# A metric decimal file of $1 holes: rows of 1,000 holes 0.9 mm apart, «X…» alone on every
# seventh line (the row's Y kept), eight tools in turn, each defined in the header; the
# units line states the zero form and the digits, so that no check fails.
generate_modern() {
  "$awk_program" -v holes="$1" 'BEGIN {
    printf "M48\r\nMETRIC,TZ,000.000\r\n"
    for (t = 1; t <= 8; t++) printf "T%02dC%.2f\r\n", t, 0.25 + 0.05 * t
    printf "%%\r\n"
    per = int((holes + 7) / 8)
    for (i = 0; i < holes; i++) {
      if (i % per == 0) printf "T%02d\r\n", i / per + 1
      x = (i % 1000) * 0.9 + 1.25; y = int(i / 1000) * 0.9 + 2.35
      if (i % 7 == 6 && i % 1000 != 0 && i % per != 0) printf "X%.2f\r\n", x
      else printf "X%.2fY%.2f\r\n", x, y
    }
    printf "M30\r\n"
  }' >"$2"
}

# An Excellon file of $1 holes on a 0.1 inch grid, a tool selection every 10,000 holes and a
# tool change inside an X line every 1,000 holes.
generate() {
  "$awk_program" -v holes="$1" 'BEGIN {
    printf "M48\r\nINCH,TZ\r\nT01C0.0315\r\nT02C0.0394\r\nT03C0.1260\r\nT04C0.0512\r\n%%\r\n"
    for (i = 0; i < holes; i++) {
      if (i % 10000 == 0) printf "T%02d\r\n", (i / 10000) % 4 + 1
      x = (i % 400) * 100 + 50; y = int(i / 400) % 1000 * 100 + 50
      if (i % 1000 == 999) printf "X%06dY%06dT%02d\r\n", x, y, (i / 1000) % 4 + 1
      else printf "X%06dY%06d\r\n", x, y
    }
    printf "M30\r\n"
  }' >"$2"
}

failed() {
  echo "error: this run failed: $*" >&2
  exit 1
}

# Runs one command; appends "seconds kilobytes" to the named result file.
measure() {
  local result=$1
  shift
  local start end kb=0
  start=$EPOCHREALTIME
  if [ -n "$timer" ]; then
    "$timer" -f %M -o "$work/rss" "$@" </dev/null >/dev/null || failed "$@"
    kb=$(tail -n 1 "$work/rss")
  else
    "$@" </dev/null >/dev/null || failed "$@"
  fi
  end=$EPOCHREALTIME
  echo "$start $end $kb" | "$awk_program" '{ printf "%.6f %d\n", $2 - $1, $3 }' >>"$result"
}

run_traxomat() { measure "$1" "$traxomat" r-rack.drl "d-$2"; }
run_awk() {
  measure "$1" "$awk_program" -F'[XY]' \
    '/^X/ { printf "Hole (%9.4f %9.4f);\r\n", $2 * 0.001, $3 * 0.001 > out }' \
    out="$3.AWK" "$2"
}
run_plain() { measure "$1" "$plain" RACK.DRL "$2" "$3.PLN"; }
run_modern_traxomat() { measure "$1" "$traxomat" f-auto r-mrack.drl "d-$2"; }
run_modern() { measure "$1" "$modern" MRACK.DRL "$2" "$3.MIN"; }
run_station() { measure "$1" "$station" RACK.DRL "$2" "$3.STN"; }

# The median of column $1 of the result lines.
median() {
  cut -d' ' -f"$1" | sort -n |
    "$awk_program" '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
peak() { "$awk_program" '$2 > m { m = $2 } END { print m + 0 }'; }

echo "traxomat: $traxomat"
echo "awk:      $awk_program"
echo "plain:    $plain"
echo "rounds:   $rounds (order alternating)"
echo

status_line=""
declare -A trax_peak
for holes in 100000 1000000; do
  name=H$((holes / 1000))K
  generate "$holes" "$name.DRL"
  rm -f "$work"/*.times
  for ((round = 0; round < rounds; round++)); do
    if ((round % 2 == 0)); then
      run_traxomat trax.times "$name.DRL"
      run_awk awk.times "$name.DRL" "$name"
      run_plain plain.times "$name.DRL" "$name"
    else
      run_plain plain.times "$name.DRL" "$name"
      run_awk awk.times "$name.DRL" "$name"
      run_traxomat trax.times "$name.DRL"
    fi
  done

  # The three programs must have written the same hole lines, or the figures compare nothing.
  # traxomat's naming: a base of more than 5 characters keeps 5 and takes the extension.
  if [ ${#name} -gt 5 ]; then script=${name:0:5}DRL.SCR; else script=$name.SCR; fi
  for other in "$name.AWK" "$name.PLN"; do
    if ! cmp -s <(grep '^Hole' "$script") <(grep '^Hole' "$other"); then
      echo "error: the hole lines of $script and $other differ" >&2
      exit 1
    fi
  done

  t_trax=$(median 1 <trax.times); t_awk=$(median 1 <awk.times); t_plain=$(median 1 <plain.times)
  m_trax=$(peak <trax.times); m_awk=$(peak <awk.times); m_plain=$(peak <plain.times)
  # The maximum resident set size varies by a few pages from run to run (shared libraries,
  # address-space layout): the median over the rounds is what is compared between the sizes.
  trax_peak[$holes]=$(median 2 <trax.times)
  printf '%s holes (%s bytes)\n' "$holes" "$(wc -c <"$name.DRL")"
  printf '  %-10s median %8.4f s   peak %6d KB (largest of the rounds)\n' \
    traxomat "$t_trax" "$m_trax" "$(basename "$awk_program")" "$t_awk" "$m_awk" \
    plain "$t_plain" "$m_plain"
  ratios=$("$awk_program" -v t="$t_trax" -v a="$t_awk" -v p="$t_plain" \
    'BEGIN { printf "%.2f %.2f", a / t, p / t }')
  read -r vs_awk vs_plain <<<"$ratios"
  printf '  traxomat is %sx faster than %s and %sx faster than plain_converter\n\n' \
    "$vs_awk" "$(basename "$awk_program")" "$vs_plain"
  status_line+=$("$awk_program" -v a="$vs_awk" -v p="$vs_plain" -v m="$m_trax" -v h="$holes" 'BEGIN {
    printf "%s: %s, %s plain, %s 4 MB; ", h,
      (h < 1000000 ? a "x awk" : (a >= 7 ? "meets" : "MISSES") " 7x awk"),
      (p > 1 ? "beats" : "DOES NOT BEAT"), (m > 0 && m < 4096 ? "under" : "NOT under") }')
done

same=$("$awk_program" -v a="${trax_peak[100000]}" -v b="${trax_peak[1000000]}" \
  'BEGIN { d = b - a; if (d < 0) d = -d; print (d <= 256 ? "the same" : "NOT the same") }')
echo "goal: ${status_line}peak memory $same for both sizes" \
  "(medians ${trax_peak[100000]} KB and ${trax_peak[1000000]} KB)"
echo

# Today's form: the modern reading and its minimal converter, paired in the same way.
modern_status=""
declare -A modern_peak
for holes in 100000 1000000; do
  name=M$((holes / 1000))K
  generate_modern "$holes" "$name.DRL"
  rm -f "$work"/*.times
  for ((round = 0; round < rounds; round++)); do
    if ((round % 2 == 0)); then
      run_modern_traxomat trax.times "$name.DRL"
      run_modern minimal.times "$name.DRL" "$name"
    else
      run_modern minimal.times "$name.DRL" "$name"
      run_modern_traxomat trax.times "$name.DRL"
    fi
  done
  if ! cmp -s "$name.SCR" "$name.MIN"; then
    echo "error: the scripts $name.SCR and $name.MIN differ" >&2
    exit 1
  fi
  t_trax=$(median 1 <trax.times); t_min=$(median 1 <minimal.times)
  m_trax=$(peak <trax.times); m_min=$(peak <minimal.times)
  modern_peak[$holes]=$(median 2 <trax.times)
  printf '%s metric decimal holes (%s bytes), F-AUTO\n' "$holes" "$(wc -c <"$name.DRL")"
  printf '  %-16s median %8.4f s   peak %6d KB (largest of the rounds)\n' \
    traxomat "$t_trax" "$m_trax" modern_converter "$t_min" "$m_min"
  ratio=$("$awk_program" -v t="$t_trax" -v m="$t_min" 'BEGIN { printf "%.2f", t / m }')
  printf '  traxomat takes %sx the time of modern_converter (the same script bytes)\n\n' "$ratio"
  modern_status+=$("$awk_program" -v r="$ratio" -v h="$holes" 'BEGIN {
    printf "%s: %sx, %s; ", h, r, (h < 1000000 ? "shown only" : (r <= 1.1 ? "within 1.1x" : "NOT within 1.1x")) }')
done
same=$("$awk_program" -v a="${modern_peak[100000]}" -v b="${modern_peak[1000000]}" \
  'BEGIN { d = b - a; if (d < 0) d = -d; print (d <= 256 ? "the same" : "NOT the same") }')
echo "goal (today's form): ${modern_status}peak memory $same for both sizes" \
  "(medians ${modern_peak[100000]} KB and ${modern_peak[1000000]} KB)"

# Both readings and their minimal converters, a million holes each, the four programs in every
# round: the station's translation against station_converter, the modern reading against
# modern_converter.
rm -f "$work"/*.times
for ((round = 0; round < rounds; round++)); do
  if ((round % 2 == 0)); then
    run_traxomat trax.times H1000K.DRL
    run_station station.times H1000K.DRL H1000K
    run_modern_traxomat modern_trax.times M1000K.DRL
    run_modern minimal.times M1000K.DRL M1000K
  else
    run_modern minimal.times M1000K.DRL M1000K
    run_modern_traxomat modern_trax.times M1000K.DRL
    run_station station.times H1000K.DRL H1000K
    run_traxomat trax.times H1000K.DRL
  fi
done
if ! cmp -s H1000DRL.SCR H1000K.STN; then
  echo "error: the scripts H1000DRL.SCR and H1000K.STN differ" >&2
  exit 1
fi
t_trax=$(median 1 <trax.times); t_station=$(median 1 <station.times)
t_modern=$(median 1 <modern_trax.times); t_min=$(median 1 <minimal.times)
echo
echo "paired, a million holes each ($rounds rounds, medians):"
"$awk_program" -v a="$t_trax" -v b="$t_station" -v c="$t_modern" -v d="$t_min" 'BEGIN {
  printf "  station form: traxomat %.4f s, station_converter %.4f s: %.2fx (%s)\n", a, b, a / b,
    (a / b <= 1.1 ? "within 1.1x" : "NOT within 1.1x")
  printf "  today'"'"'s form: traxomat %.4f s, modern_converter %.4f s: %.2fx (%s)\n", c, d, c / d,
    (c / d <= 1.1 ? "within 1.1x" : "NOT within 1.1x") }'

# Instructions, which the load of a shared machine does not move: 200,000 holes of each form.
if command -v valgrind >/dev/null 2>&1; then
  generate 200000 H200K.DRL
  generate_modern 200000 M200K.DRL
  instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" </dev/null 2>&1 >/dev/null |
      "$awk_program" '/refs:/ { gsub(",", "", $NF); print $NF }'
  }
  i_station=$(instructions "$traxomat" r-rack.drl d-H200K.DRL)
  i_plain=$(instructions "$station" RACK.DRL H200K.DRL H200K.STN)
  i_modern=$(instructions "$traxomat" f-auto r-mrack.drl d-M200K.DRL)
  i_minimal=$(instructions "$modern" MRACK.DRL M200K.DRL M200K.MIN)
  echo
  echo "instructions for 200,000 holes (callgrind):"
  "$awk_program" -v s="$i_station" -v p="$i_plain" -v m="$i_modern" -v n="$i_minimal" 'BEGIN {
    printf "  station form: traxomat %.1f M, station_converter %.1f M (%.2fx)\n", s / 1e6, p / 1e6, s / p
    printf "  today'"'"'s form: traxomat %.1f M, modern_converter %.1f M (%.2fx)\n", m / 1e6, n / 1e6, m / n }'
fi
