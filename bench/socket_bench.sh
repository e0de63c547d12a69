#!/usr/bin/env bash
# Runs socket_bench twice, without and with glibc's allocator settings for large lists (freed memory
# kept in the process, huge pages for large buffers), so that one run reports raw SQLite, in-process
# and socket figures both ways. Usage:
#   bench/socket_bench.sh [build folder, default build-rel] [benchmark arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build-rel}"
shift || true
BENCH="$BUILD_DIR/bench/socket_bench"
TUNABLES="glibc.malloc.hugetlb=1:glibc.malloc.trim_threshold=268435456"
echo "== without allocator settings"
env -u GLIBC_TUNABLES "$BENCH" "$@"
echo "== with GLIBC_TUNABLES=$TUNABLES"
GLIBC_TUNABLES="$TUNABLES" "$BENCH" "$@"
