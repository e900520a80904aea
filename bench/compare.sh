#!/usr/bin/env bash
# Compares traxomat with two other ways of writing the same hole lines:
#   - an awk one-liner (mawk when it is installed, else the system awk; the script says which),
#   - bench/plain_converter, a plain C++ converter built on std::getline and snprintf.
# For Excellon files of 100,000 and 1,000,000 holes it runs the three programs in the same
# rounds, alternating their order from round to round, and prints the median wall time of each,
# the ratios and the peak resident memory (maximum resident set size of the process).
#
# Usage: bench/compare.sh BUILD_DIR [ROUNDS]     (ROUNDS defaults to 5)
# The goal it reports on: traxomat at least 7x faster than the awk one-liner for a million holes
# (for 100,000 the start-up weighs more; that ratio is shown only), faster than the plain
# converter, and a peak memory under 4 MB that is the same for both sizes.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [ROUNDS]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
rounds=${2:-5}
traxomat=$build/traxomat
plain=$build/bench/plain_converter
for program in "$traxomat" "$plain"; do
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
