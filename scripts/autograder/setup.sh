#!/usr/bin/env bash
# Sets a hosted autograder's image up to grade the camera exercise (run once, as root, by
# the autograder, from the package scripts/autograder-package made, unpacked in
# /autograder/source). It:
#   1. installs from the distribution's packages what building and grading need (the
#      package lists scripts/packages/run and grading of the tree, and git);
#   2. makes the tree a git checkout (grading makes the starter-only tree of the files git
#      knows);
#   3. grades the untouched starter once with the package's seed: this builds the checker
#      and the reference programs in tarnik/build-grading/ and records the seed's expected
#      results there, which every run_autograder then grades against, and shows that a
#      sandbox can be made here (without one it fails: a submission's code is never run
#      unsandboxed);
#   4. notes the camera functions and their points (functions.json), for a submission with
#      nothing to grade.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")" && pwd)
tree=$source_dir/tarnik
cd "$tree"

export DEBIAN_FRONTEND=noninteractive
if ! command -v git >/dev/null; then
    apt-get update -q >/dev/null
    apt-get install -y -q git >/dev/null
fi
scripts/install-deps run grading

git init -q
git add -A

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# unifdef exits with 1 when it changed something.
unifdef -DTARNIK_STARTER -o "$work/main.cpp" app/main.cpp || [ $? -eq 1 ]
status=0
python3 kit/grade --submission "$work/main.cpp" --seed "$(cat "$source_dir/seed")" \
    --json "$work/starter.json" --build-dir "$tree/build-grading" || status=$?
# The starter fails the cases it leaves to the students: status 1, nothing else.
if [ $status -ne 1 ]; then
    echo "setup.sh: grading the starter ended with status $status, not 1 (some cases fail);" \
        "the messages above say why" >&2
    exit 1
fi
python3 - "$work/starter.json" "$source_dir/functions.json" <<'PYTHON'
import json, sys
functions = json.load(open(sys.argv[1], encoding="utf-8"))["functions"]
json.dump([[f["name"], f["max_points"]] for f in functions], open(sys.argv[2], "w"))
PYTHON
echo "setup.sh: ready; the expected results of seed $(cat "$source_dir/seed") are recorded"
