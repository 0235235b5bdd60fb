#!/usr/bin/env bash
# frame_bench's verdict and its exit code agree: fed instruction counts (Callgrind dumps made
# here) within the goal it says "met" and exits 0, beyond it "NOT met" and exits non-zero.
#   goal_verdict_test.sh FRAME_BENCH
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "goal_verdict_test: $*" >&2; exit 1; }

# dumps NAME PLUGIN LIMIT: counts of PLUGIN and LIMIT instructions per frame for every case, in
# the order frame_bench reads them (per case: 50 and 100 plug-in frames, then the limit's).
dumps() {
    local dump=1 step
    for _ in $(seq 40); do
        for step in "$2 1" "$2 2" "$3 1" "$3 2"; do
            read -r per times <<<"$step"
            echo "summary: $((1000 + per * 50 * times))" >"$work/$1.$dump"
            dump=$((dump + 1))
        done
    done
}
dumps within 1000 1000
dumps beyond 1200 1000  # 1.2 times the limit

status=0
"$program" --instructions "$work/within" --pairs 1 >"$work/within.out" 2>&1 || status=$?
grep -q "): met$" "$work/within.out" || fail "within the goal it says: $(tail -1 "$work/within.out")"
[ "$status" = 0 ] || fail "within the goal it exits $status"

status=0
"$program" --instructions "$work/beyond" --pairs 1 >"$work/beyond.out" 2>&1 || status=$?
grep -q "): NOT met$" "$work/beyond.out" || fail "beyond the goal it says: $(tail -1 "$work/beyond.out")"
[ "$status" != 0 ] || fail "it says NOT met and exits 0"
echo "goal_verdict_test: met exits 0, NOT met exits $status"
