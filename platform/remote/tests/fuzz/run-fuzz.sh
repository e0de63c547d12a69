#!/usr/bin/env bash
# Builds the protocol decoder fuzz target with clang and runs it for a bounded time.
#   run-fuzz.sh SOURCE_DIR BUILD_DIR SECONDS
# Exit 77 (skipped) when clang or its fuzzer runtime is not installed.
set -euo pipefail
src="$1"; build="$2"; seconds="${3:-20}"
command -v clang++ >/dev/null 2>&1 || { echo "clang++ not found: fuzzing skipped"; exit 77; }
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/p.cpp"
if ! clang++ -fsanitize=fuzzer "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1; then
  echo "clang has no libFuzzer runtime: fuzzing skipped"; exit 77
fi
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$src" -B "$build" "${generator[@]}" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" >/dev/null
mkdir -p "$build/corpus"
# Only the decoder's own faults fail the run; leak checks stay on. A fixed seed keeps CI runs
# repeatable; TARVIK_FUZZ_SEED=0 lets libFuzzer pick one for a longer local search.
TARVIK_FUZZ_SEEDS="$build/corpus" "$build/wire_fuzz" -seed="${TARVIK_FUZZ_SEED:-1}" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -max_len=65536 -print_final_stats=1 \
  "$build/corpus" 2>&1 | tail -25
