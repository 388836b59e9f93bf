#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/ and fuzzes each for a while.
#
#   fuzz/run.sh [SECONDS_PER_TARGET] [TARGET...]     (default 60 s, all targets)
#
# Each target starts from its generated seeds and saved reproducers and
# collects new inputs in build-fuzz/fuzz/work/<target>/. A finding is saved
# as build-fuzz/fuzz/findings/<target>/<kind>-<hash>; copy it into
# fuzz/corpus/<target>/ with the fix, so that the replay test keeps it.
# Exit status: 0 no finding, 1 findings (listed at the end).
set -uo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
all=(utf8 char_class base64 version options arc_line transducer_file store lookup id_tables
     capi_options capi_pipeline capi_analyze json_document results_reader zek_source
     define_variables build_options language_files domain_file domain_info)
targets=("${@:-${all[@]}}")
build=${FUZZ_BUILD_DIR:-build-fuzz}
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1

cmake -S . -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENTAK_SANITIZE=ON -DZENTAK_FUZZ=ON \
  -DZENTAK_BUILD_TESTS=ON -DZENTAK_BUILD_BENCHMARKS=OFF \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  > /dev/null || exit 2
# The tests are configured for the tiny installation that some targets read;
# only the fuzz targets and what they need are built.
cmake --build "$build" --target zentak_fuzz_targets --parallel "${JOBS:-4}" || exit 2
# Absolute, since each target runs in a scratch folder of its own (below).
build=$(cd "$build" && pwd)

# The test runs' suppression of the one third-party report (docs/transducer-errors.md).
export UBSAN_OPTIONS="suppressions=$PWD/cmake/ubsan.supp:halt_on_error=1:print_stacktrace=1"
# Findings of this run are the files newer than this mark.
mark="$build/fuzz/run-started"
touch "$mark"
found=()
for target in "${targets[@]}"; do
  work="$build/fuzz/work/$target" findings="$build/fuzz/findings/$target"
  # An input may name a relative path (a domain's dependency "fuzz" is the
  # folder of that name, built in place as a domain): it is resolved in
  # this folder, never in the source tree.
  scratch="$build/fuzz/scratch/$target"
  rm -rf "$scratch"
  mkdir -p "$work" "$findings" "$scratch"
  inputs=("$work" "$build/fuzz/seeds/$target")
  [ -d "fuzz/corpus/$target" ] && inputs+=("$PWD/fuzz/corpus/$target")
  # Rule sources of up to 64 KB: deep nesting and long statements need room.
  # Results JSON, id tables and analysed texts of up to 8 KB: without a cap
  # libFuzzer takes the largest seed's length, and the nesting seeds of
  # hundreds of kilobytes slow every input to a few a second; cut to the
  # cap, they are still far deeper than any limit.
  case $target in
    zek_source) max_len=(-max_len=65536) ;;
    json_document | results_reader | id_tables | capi_analyze) max_len=(-max_len=8192) ;;
    *) max_len=() ;;
  esac
  echo "== fuzzing $target for ${seconds}s"
  (cd "$scratch" && exec "$build/fuzz/zentak_fuzz_$target" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2560 "${max_len[@]}" -print_final_stats=1 -artifact_prefix="$findings/" "${inputs[@]}") \
    > "$build/fuzz/$target.log" 2>&1
  status=$?
  tail -n 14 "$build/fuzz/$target.log" | grep -E '^(stat::|#|INFO: Done|==)' || true
  if [ "$status" -ne 0 ] || [ -n "$(find "$findings" -type f -newer "$mark")" ]; then
    found+=("$target (exit $status, log $build/fuzz/$target.log)")
  fi
done
if ((${#found[@]})); then
  printf 'findings:\n'
  printf '  %s\n' "${found[@]}"
  exit 1
fi
echo "no findings"
