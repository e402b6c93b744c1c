#!/usr/bin/env bash
# Runs one fuzz target briefly: every input of its seed corpus first, then FUZZ_SECONDS (default 5)
# of mutation. New inputs go to a temporary folder, never into the corpus kept in the repository;
# a crashing input is written to the current folder (crash-<hash>).
# Usage: run_short.sh <fuzz binary> <seed corpus folder>
set -euo pipefail
binary=$1
corpus=$2
seconds=${FUZZ_SECONDS:-5}
if [ ! -d "$corpus" ] || [ -z "$(ls -A "$corpus")" ]; then
  echo "no seed corpus in $corpus" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$binary" "$work" "$corpus" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
  -artifact_prefix="$PWD/" -print_final_stats=1
