#!/usr/bin/env bash
# What the whole-file evidence of the modern reading costs: the traxomat of BUILD_DIR against
# that of OTHER_BUILD_DIR (built from the commit before it, or from main) on a drill file of a
# million holes read with F-AUTO, in the same rounds with the order alternating. It prints the
# median wall time and the median peak resident memory of each, and their ratios; the hole
# lines of the two scripts must be the same.
#
# Usage: [FULL=1] bench/evidence_cost.sh BUILD_DIR OTHER_BUILD_DIR [ROUNDS]   (ROUNDS: 7)
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD_DIR OTHER_BUILD_DIR [ROUNDS]" >&2
  exit 2
fi
new=$(cd "$1" && pwd)/traxomat
old=$(cd "$2" && pwd)/traxomat
rounds=${3:-7}
for program in "$new" "$old"; do
  [ -x "$program" ] || { echo "$0: $program is missing" >&2; exit 2; }
done
timer=/usr/bin/time
[ -x "$timer" ] || { echo "$0: $timer is missing" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'T01 0.80\r\nT02 1.00\r\nT03 3.20\r\nT04 1.30\r\n' >RACK.DRL

# A metric board that states its units and zero form, not its digits: F-AUTO decides them by
# the geometry, and the whole file's numbers are counted as they are read. With FULL=1 every
# number has all six digits (100 mm and more from the origin): no number ever tells the zero
# form, and the count goes on to the last line.
full=${FULL:-0}
awk -v holes=1000000 -v full="$full" 'BEGIN {
  printf "M48\r\nMETRIC,TZ\r\nT01C0.80\r\nT02C1.00\r\nT03C3.20\r\nT04C1.30\r\n%%\r\n"
  base = full ? 101600 : 2540
  for (i = 0; i < holes; i++) {
    if (i % 10000 == 0) printf "T%02d\r\n", (i / 10000) % 4 + 1
    printf "X%dY%d\r\n", base + (i % 200) * 2540, base + int(i / 200) % 200 * 2540
  }
  printf "M30\r\n"
}' >M1.DRL

measure() {
  local result=$1 program=$2 start end
  start=$EPOCHREALTIME
  # Exit status 2 (a check asks for a look) is a finished reading too.
  "$timer" -f %M -o rss "$program" f-auto r-rack.drl d-m1.drl </dev/null >/dev/null || (($? == 2))
  end=$EPOCHREALTIME
  echo "$start $end $(tail -n 1 rss)" | awk '{ printf "%.6f %d\n", $2 - $1, $3 }' >>"$result"
  grep '^Hole' M1.SCR | md5sum | cut -d' ' -f1 >"$result.holes"
}
median() {
  cut -d' ' -f"$1" | sort -n |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

for ((round = 0; round < rounds; round++)); do
  if ((round % 2 == 0)); then
    measure new.times "$new"
    measure old.times "$old"
  else
    measure old.times "$old"
    measure new.times "$new"
  fi
done
if ! cmp -s new.times.holes old.times.holes; then
  echo "error: the two programs wrote different hole lines" >&2
  exit 1
fi
t_new=$(median 1 <new.times); t_old=$(median 1 <old.times)
m_new=$(median 2 <new.times); m_old=$(median 2 <old.times)
printf '1000000 holes, F-AUTO, %d rounds%s\n' "$rounds" "$( ((full)) && echo ', every number of full width')"
printf '  with the whole-file evidence  %8.4f s  %6d KB  (%s)\n' "$t_new" "$m_new" "$new"
printf '  without                       %8.4f s  %6d KB  (%s)\n' "$t_old" "$m_old" "$old"
awk -v a="$t_new" -v b="$t_old" -v c="$m_new" -v d="$m_old" \
  'BEGIN { printf "  time ratio %.3f (%+.1f %%), memory ratio %.3f\n", a / b, (a / b - 1) * 100, c / d }'
