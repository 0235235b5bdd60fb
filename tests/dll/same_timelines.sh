#!/usr/bin/env bash
# Every shipped scenario gives the same timeline from the real DLL under wine as from the
# same code linked natively.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
native=build/native/tools/offhand-sim/offhand-sim
windows=build/windows/bin/offhand-sim.exe
count=0
for scenario in scenarios/*.txt; do
    for trace in "" --trace; do
        if ! diff <("$native" $trace "$scenario") \
                  <(scripts/wine-run "$windows" $trace "$scenario" | tr -d '\r') >/tmp/timeline.diff; then
            echo "same_timelines: $scenario $trace differs (native < > DLL):" >&2
            head -20 /tmp/timeline.diff >&2
            exit 1
        fi
        count=$((count + 1))
    done
done
echo "same_timelines: $count timelines identical, native and DLL"
