#!/usr/bin/env bash
# Runs socket_bench twice, with and without the allocator settings that ./run exports, so that one
# run reports raw SQLite, in-process and socket figures both ways. Usage:
#   bench/socket_bench.sh [build folder, default build-rel] [benchmark arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build-rel}"
shift || true
BENCH="$BUILD_DIR/bench/socket_bench"
TUNABLES="$(sed -n 's/.*GLIBC_TUNABLES:-\([^}]*\)}.*/\1/p' run)"
echo "== without allocator settings"
env -u GLIBC_TUNABLES "$BENCH" "$@"
echo "== with GLIBC_TUNABLES=$TUNABLES"
GLIBC_TUNABLES="$TUNABLES" "$BENCH" "$@"
