#!/usr/bin/env bash
# Start-up and shutdown of the real executable: help, a missing data directory, and a
# window that runs the loop until SIGTERM ends it in order with exit status 0.
# Usage: startup_smoke.sh VELMORA_BINARY DATA_DIRECTORY   (run under xvfb-run)
set -u
velmora="$1"
data="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# --help prints the usage and the main settings.
out="$("$velmora" --help)"; status=$?
[ $status -eq 0 ] || fail "--help exited $status"
grep -q "DefaultMountain" <<<"$out" || fail "--help does not list DefaultMountain"

# No data directory: a clear message and a non-zero exit status.
mkdir -p "$work/empty"
(cd "$work/empty" && "$velmora" Sound=0 Music=0 >"$work/missing.out" 2>"$work/missing.err"); status=$?
[ $status -ne 0 ] || fail "missing data directory exited 0"
grep -q "Couldn't change to subdirectory 'data'" "$work/missing.err" || fail "missing data directory message: $(cat "$work/missing.err")"

# A run directory with the built data directory: the window opens and the loop runs.
mkdir -p "$work/run"
ln -s "$data" "$work/run/data"
(cd "$work/run" && exec "$velmora" Sound=0 Music=0 >"$work/run.out" 2>"$work/run.err") &
pid=$!
sleep 3
if ! kill -0 $pid 2>/dev/null; then
	wait $pid; fail "the game ended by itself with status $?: $(cat "$work/run.err")"
else
	kill -TERM $pid
	start=$(date +%s%N)
	for _ in $(seq 1 40); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
	elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
	if kill -0 $pid 2>/dev/null; then
		kill -KILL $pid; fail "still running 2 s after SIGTERM"
	fi
	wait $pid; status=$?
	[ $status -eq 0 ] || fail "SIGTERM gave exit status $status: $(cat "$work/run.err")"
	echo "stopped ${elapsed_ms} ms after SIGTERM"
fi
[ -d "$HOME/Documents/Velmora/PlayerData" ] || fail "player-data directory not made"

if [ $failures -ne 0 ]; then
	echo "--- stdout"; cat "$work/run.out" 2>/dev/null
	echo "--- stderr"; cat "$work/run.err" 2>/dev/null
	exit 1
fi
echo "startup smoke: all checks passed"
