#!/usr/bin/env bash
# velmora-ride on the testing mountain: a rider without input goes downhill and stops
# or crashes inside the world with finite values; the same command prints the same
# final state twice; riders side by side end as a rider alone; the mountain's region
# fires as a rider crosses it; scripts drive it and a bad one is refused with its file
# and line.
set -uo pipefail
tool=$1
data=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

if [[ ! -f $data/testing/testing.vmt ]]; then
	echo "no testing mountain in $data: nothing to ride"
	exit 0
fi

# The rider lines without the timing, which differs from run to run.
states() { grep '^rider' | sed 's/, [0-9]* x real time.*//'; }

out=$("$tool" Data="$data" Mountain=testing Run=1 Time=60 2>&1)
[[ $? == 0 ]] || fail "plain ride exited non-zero: $out"
line=$(grep '^rider 1:' <<<"$out")
[[ $line =~ ^rider\ 1:\ (crashed|stopped|time\ out) ]] || fail "unexpected outcome: $line"
drop=$(sed -n 's/.*drop \(-\?[0-9.]*\) m.*/\1/p' <<<"$line")
awk -v d="$drop" 'BEGIN { exit !(d > 0.5) }' || fail "the rider did not go downhill: $line"
[[ $line != *nan* && $line != *inf* ]] || fail "not finite: $line"

again=$("$tool" Data="$data" Mountain=testing Run=1 Time=60 2>&1)
[[ $(states <<<"$out") == $(states <<<"$again") ]] || fail "two runs differ: $(states <<<"$out") / $(states <<<"$again")"

# Sliding on after the crash until the body stops, still inside the world.
out=$("$tool" Data="$data" Mountain=testing Run=1 Time=60 StopOnCrash=0 2>&1)
[[ $? == 0 ]] || fail "sliding on exited non-zero: $out"
grep -q '^rider 1: \(stopped\|time out\|finished\)' <<<"$out" || fail "sliding on: $out"

# Three riders side by side end with the bits of the lone rider.
lone=$(states <<<"$again" | sed 's/^rider 1: //')
three=$("$tool" Data="$data" Mountain=testing Run=1 Time=60 Riders=3 2>&1)
for n in 1 2 3; do
	[[ $(grep "^rider $n:" <<<"$three" | states | sed "s/^rider $n: //") == "$lone" ]] || fail "rider $n of 3 differs: $three"
done

# An input script (steering and a jump) is read and ridden with.
cat >"$tmp/steer.txt" <<'SCRIPT'
# steer right, then jump
0     tilt     0.8
700   control  1
900   control  0   # release
SCRIPT
steered=$("$tool" Data="$data" Mountain=testing Run=1 Time=60 Input="$tmp/steer.txt" DebugSteer=1 2>&1)
[[ $? == 0 ]] || fail "scripted ride exited non-zero: $steered"

# The testing mountain's region, a gate at z = 470 from x = -15 to 15: a rider that
# rides across it fires its script once, one that starts beyond it never.
across=$("$tool" Data="$data" Mountain=testing StartX=0 StartZ=462 Heading=270 Speed=8 Time=20 2>&1)
[[ $(grep -c '^finish gate crossed$' <<<"$across") == 1 ]] || fail "the gate did not fire once: $across"
beyond=$("$tool" Data="$data" Mountain=testing StartX=0 StartZ=475 Heading=270 Speed=8 Time=20 2>&1)
[[ $(grep -c 'finish gate crossed' <<<"$beyond") == 0 ]] || fail "the gate fired behind the rider: $beyond"

printf '0 tilt 0.5\n100 wobble 1\n' >"$tmp/bad.txt"
bad=$("$tool" Data="$data" Mountain=testing Input="$tmp/bad.txt" 2>&1)
[[ $? == 2 && $bad == *"bad.txt:2: unknown control 'wobble'"* ]] || fail "bad script: $bad"

# Anywhere on the mountain: a given place and heading instead of a run's start.
placed=$("$tool" Data="$data" Mountain=testing StartX=0 StartZ=-500 Heading=90 Time=5 2>&1)
[[ $? == 0 && $placed == *"a given place"* ]] || fail "start at a place: $placed"
grep -q '^rider 1: \(crashed\|stopped\|time out\)' <<<"$placed" || fail "start at a place: $placed"

nomountain=$("$tool" Data="$data" Mountain=nowhere 2>&1)
[[ $? == 2 && $nomountain == velmora-ride:* ]] || fail "missing mountain: $nomountain"
norun=$("$tool" Data="$data" Mountain=testing Run=99 2>&1)
[[ $? == 2 && $norun == *"no run 99"* ]] || fail "missing run: $norun"

[[ $status == 0 ]] && echo "velmora-ride: all checks passed"
exit $status
