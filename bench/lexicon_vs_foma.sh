#!/usr/bin/env bash
# The lexicon compile against foma's lexc compiler (Debian package foma), whole
# processes interleaved: the same generated multi-word names in one
# "lexicon:{...} = Place;" statement compiled through qor_api_compile_domain
# (bench/compile_domain), and as a lexc lexicon read by
# `foma -e "read lexc FILE" -e quit`. Prints per size the median wall time and
# the largest resident set of each, and the ratio of the medians.
#
#   bench/lexicon_vs_foma.sh BUILD_DIR [ROUNDS [SIZES...]]
#   bench/lexicon_vs_foma.sh build-release 5 50000 155000
#
# The compile runs with 1 and with 4 threads. Needs foma and /usr/bin/time.
set -euo pipefail
build=${1:?usage: lexicon_vs_foma.sh BUILD_DIR [ROUNDS [SIZES...]]}
rounds=${2:-5}
shift $(( $# < 2 ? $# : 2 ))
sizes=("$@")
((${#sizes[@]})) || sizes=(50000 155000)
driver=$(realpath "$build/bench/compile_domain")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Names of one to three words of two to four syllables, letters only (lexc
# reads digits and most punctuation as operators), each name once.
names() {
  awk -v n="$1" 'BEGIN {
    split("ka lo mi ne ru sa ti vo ze bra sto quen dor fil gau hex mar pol lin tes", syl, " ");
    seed = 12345; count = 0;
    while (count < n) {
      words = 1 + int(rnd() * 3); name = "";
      for (w = 0; w < words; ++w) {
        parts = 2 + int(rnd() * 3); word = "";
        for (p = 0; p < parts; ++p) word = word syl[1 + int(rnd() * 20)];
        word = toupper(substr(word, 1, 1)) substr(word, 2);
        name = name (w ? " " : "") word;
      }
      if (!(name in seen)) { seen[name] = 1; print name; ++count }
    }
  }
  function rnd() { seed = (seed * 16807) % 2147483647; return seed / 2147483647 }'
}

# "<seconds> <peak KiB>" of one run of the command.
measure() {
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" > /dev/null 2> "$work/stderr" ||
    { cat "$work/stderr" >&2; exit 1; }
  cat "$work/time"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
largest() { sort -n | tail -1; }

printf "%-8s %-10s %10s %12s %8s\n" names program "median s" "peak MiB" "speed"
for size in "${sizes[@]}"; do
  names "$size" > "$work/names.txt"
  { echo "LEXICON Root"; sed 's/ /% /g; s/$/ # ;/' "$work/names.txt"; } > "$work/names.lexc"
  { echo "lexicon:{"; sed '$!s/$/,/' "$work/names.txt"; echo "} = Place;"; } > "$work/names.zek"
  : > "$work/foma"; : > "$work/t1"; : > "$work/t4"
  for ((round = 0; round < rounds; ++round)); do
    measure foma -e "read lexc $work/names.lexc" -e quit >> "$work/foma"
    for threads in 1 4; do
      rm -f "$work/names.dom"*
      measure "$driver" "{\"input_files\":\"$work/names.zek\",\"output_file\":\"$work/names.dom\",\"force\":\"true\",\"threads\":\"$threads\"}" >> "$work/t$threads"
    done
  done
  foma_median=$(cut -d' ' -f1 "$work/foma" | median)
  printf "%-8s %-10s %10.2f %12.1f\n" "$size" foma "$foma_median" \
    "$(cut -d' ' -f2 "$work/foma" | largest | awk '{ print $1 / 1024 }')"
  for threads in 1 4; do
    t=$(cut -d' ' -f1 "$work/t$threads" | median)
    printf "%-8s %-10s %10.2f %12.1f %7.2fx\n" "$size" "zentak/$threads" "$t" \
      "$(cut -d' ' -f2 "$work/t$threads" | largest | awk '{ print $1 / 1024 }')" \
      "$(awk -v a="$foma_median" -v b="$t" 'BEGIN { print a / b }')"
  done
done
