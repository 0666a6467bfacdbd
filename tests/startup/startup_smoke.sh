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

# A run directory with the built data directory.
mkdir -p "$work/run"
ln -s "$data" "$work/run/data"

# Starts the game with the given settings, sends SIGTERM after the given seconds and
# expects an orderly end with status 0 within 2 s.
run_until_sigterm() {
	local label="$1" wait_s="$2"
	shift 2
	(cd "$work/run" && exec "$velmora" "$@" >"$work/$label.out" 2>"$work/$label.err") &
	local pid=$!
	sleep "$wait_s"
	if ! kill -0 $pid 2>/dev/null; then
		wait $pid; fail "$label: the game ended by itself with status $?: $(cat "$work/$label.err")"
		return
	fi
	kill -TERM $pid
	local start=$(date +%s%N)
	for _ in $(seq 1 40); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
	local elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
	if kill -0 $pid 2>/dev/null; then
		kill -KILL $pid; fail "$label: still running 2 s after SIGTERM"
	fi
	wait $pid; local status=$?
	[ $status -eq 0 ] || fail "$label: SIGTERM gave exit status $status: $(cat "$work/$label.err")"
	echo "$label: stopped ${elapsed_ms} ms after SIGTERM"
}

# The small mountain loads quickly, so the window shows and the loop runs.
run_until_sigterm loop 8 Sound=0 Music=0 DefaultMountain=testing
# The default mountain is usually still loading after 3 s in this build: a signal
# must end a load in order too.
run_until_sigterm loading 3 Sound=0 Music=0
[ -d "$HOME/Documents/Velmora/PlayerData" ] || fail "player-data directory not made"

if [ $failures -ne 0 ]; then
	for f in "$work"/*.out "$work"/*.err; do echo "--- $(basename "$f")"; cat "$f"; done
	exit 1
fi
echo "startup smoke: all checks passed"
