#!/usr/bin/env bash
# Runs the sync proof under faults over many seeds, several at a time, and prints the seeds that
# failed with the command that replays one. Needs a built test binary and a PostgreSQL server
# (MARKET_TEST_DATABASE_URL, e.g. from scripts/test-postgres).
#
#   bench/sync/proof_seeds.sh [first_seed] [count] [parallel_jobs] [steps]
set -euo pipefail
cd "$(dirname "$0")/../.."

first=${1:-1000}
count=${2:-200}
jobs=${3:-4}
steps=${4:-150}
binary=${MARKET_TESTS_BINARY:-build/sanitize/market-tests}
filter='SyncUnderFaults.*'

if [[ -z "${MARKET_TEST_DATABASE_URL:-}" ]]; then
  echo "MARKET_TEST_DATABASE_URL is not set: start a server with scripts/test-postgres" >&2
  exit 2
fi
[[ -x "$binary" ]] || { echo "no test binary at $binary" >&2; exit 2; }

logs=$(mktemp -d /tmp/sync-proof.XXXXXX)
export binary filter steps logs
run_seed() {
  local seed=$1
  if MARKET_SYNC_PROOF_SEEDS=$seed MARKET_SYNC_PROOF_STEPS=$steps \
    "$binary" --gtest_filter="$filter" >"$logs/$seed.log" 2>&1; then
    rm -f "$logs/$seed.log"
    echo "seed $seed ok"
  else
    echo "seed $seed FAILED"
  fi
}
export -f run_seed

started=$(date +%s)
seq "$first" $((first + count - 1)) | xargs -P "$jobs" -I{} bash -c 'run_seed {}' | tee "$logs/summary"
elapsed=$(($(date +%s) - started))

failed=$(grep -c FAILED "$logs/summary" || true)
echo "$count seeds from $first, $steps steps each, $jobs at a time: $failed failed in ${elapsed}s"
if ((failed > 0)); then
  echo "failing seeds (logs in $logs):"
  grep FAILED "$logs/summary" | awk '{print $2}' | sort -n | tr '\n' ' '
  echo
  seed=$(grep FAILED "$logs/summary" | awk '{print $2}' | sort -n | head -1)
  echo "replay one: MARKET_SYNC_PROOF_SEEDS=$seed MARKET_SYNC_PROOF_STEPS=$steps $binary --gtest_filter='$filter'"
  exit 1
fi
rm -rf "$logs"
