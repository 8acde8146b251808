#!/usr/bin/env bash
# interrupt.bash [SECONDS]: shows that a Ctrl-C in the middle of scripts/test leaves nothing
# behind. Clones this checkout's committed HEAD into a temporary folder, starts its
# scripts/test --normal in a process group of its own, waits until its tests have run for
# SECONDS (default 20), sends SIGINT to the group as a terminal's Ctrl-C does, and 5 s
# later lists every process still running from the clone and every entry left in the
# TMPDIR it gave the run. Exits with 0 when there are none. Takes a few minutes (the clone
# is built from scratch); not part of the CTest suite, which it would run inside itself.
set -euo pipefail
into=${1:-20}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d --tmpdir tarnik-interrupt.XXXXXX)
trap 'rm -rf "$work"' EXIT
git clone -q "$source_dir" "$work/tree"
mkdir "$work/tmp"
cd "$work/tree"
set -m
TMPDIR=$work/tmp scripts/test --normal >"$work/test.log" 2>&1 &
group=$!
set +m
echo "interrupt: scripts/test runs (log: $work/test.log); waiting for its tests"
until grep -q 'testing' "$work/test.log" 2>/dev/null; do
    kill -0 "$group" 2>/dev/null || { cat "$work/test.log"; echo "interrupt: scripts/test ended early"; exit 1; }
    sleep 1
done
sleep "$into"
echo "interrupt: Ctrl-C after ${into} s of tests"
kill -INT -- "-$group"
wait "$group" || true
sleep 5
left=$(pgrep -af "$work/tree" || true)
files=$(ls -A "$work/tmp")
status=0
if [ -n "$left" ]; then
    echo "interrupt: processes still running:"
    echo "$left"
    status=1
fi
if [ -n "$files" ]; then
    echo "interrupt: left in TMPDIR:"
    echo "$files"
    status=1
fi
[ "$status" -ne 0 ] || echo "interrupt: nothing left behind"
pkill -KILL -f "$work/tree" 2>/dev/null || true
exit $status
