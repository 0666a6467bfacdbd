#!/usr/bin/env bash
# The tool against the ImageMagick fixtures: each loads with a summary, and every
# truncated copy is refused with the reader's message and a non-zero status; then
# every kind against hostile files.
set -uo pipefail
tool=$1
data=$2
images=$data/images
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

expect_line() { # file, text the summary line must hold
	local out
	out=$("$tool" "$1" 2>&1) || fail "$1 was refused: $out"
	[[ $out == "$1: "*"$2"* ]] || fail "$1: unexpected summary: $out"
}
expect_line "$images/rgb_raw.psd" "Photoshop image 16 x 6, 3 channels, raw, 72 x 72 ppi"
expect_line "$images/rgb_rle.psd" "Photoshop image 16 x 6, 3 channels, PackBits, 72 x 72 ppi"
expect_line "$images/rgba_raw.psd" "Photoshop image 16 x 6, 4 channels (alpha), raw"
expect_line "$images/rgba_rle.psd" "Photoshop image 16 x 6, 4 channels (alpha), PackBits"

movie=$data/movies/pattern-3x2.avi
expect_line "$movie" "AVI movie 3 x 2, 24-bit uncompressed, 30 frames per second, 2 frames (0.067 s)"
for cut in 0 100 4096 4150 4199; do
	head -c "$cut" "$movie" > "$tmp/movie-$cut.avi"
	out=$("$tool" "$tmp/movie-$cut.avi" 2>&1)
	[[ $? == 1 && $out == "$tmp/movie-$cut.avi: "*"$tmp/movie-$cut.avi"* ]] || fail "movie cut at $cut: $out"
done

# All at once: one line each, status 0.
out=$("$tool" "$images"/*.psd) || fail "several good files gave status $?"
[[ $(grep -c . <<<"$out") == 4 ]] || fail "expected four lines: $out"

for name in rgb_raw rgba_rle; do
	size=$(stat -c %s "$images/$name.psd")
	for cut in 0 20 40 $((size / 2)) $((size - 1)); do
		head -c "$cut" "$images/$name.psd" > "$tmp/$name-$cut.psd"
		out=$("$tool" "$tmp/$name-$cut.psd" 2>&1)
		code=$?
		[[ $code == 1 ]] || fail "$name cut at $cut: status $code"
		[[ $out == "$tmp/$name-$cut.psd: "*"$tmp/$name-$cut.psd"* ]] || fail "$name cut at $cut: no reader message: $out"
	done
done

# Player profiles (version 3 and an old version 2) and a local high-score table.
printf 'VMP\x03\x01\x00\x00\x00tujunga\n\x02\x00\x00\x00\x03\x00\x00\x00\xf4\x01\x00\x00\xbc\x02\x00\x00\x84\x03\x00\x00' > "$tmp/Bob.vmp"
expect_line "$tmp/Bob.vmp" "player profile version 3, 1 mountain: 'tujunga' runs 1-3 completed, best 1:500 2:700 3:900"
printf 'VMP\x02\x01\x00\x00\x00Testing\n\xff\xff\xff\xff' > "$tmp/Old.VMP"
expect_line "$tmp/Old.VMP" "player profile version 2, 1 mountain: 'testing' no run completed"
printf '1 1 1200\nAnn\n---\n\n5 1 900\nBob\n---\n\n7 2 50\nOther table\n---\n\n' > "$tmp/tujunga.local-hs.txt"
expect_line "$tmp/tujunga.local-hs.txt" "local high scores, 2 entries: run 1 1200 'Ann', run 5 900 'Bob'"
head -c 20 "$tmp/Bob.vmp" > "$tmp/Cut.vmp"
out=$("$tool" "$tmp/Cut.vmp" 2>&1) && fail "a cut profile was accepted: $out"
[[ $out == *"unexpected end of file"* ]] || fail "cut profile: no reader message: $out"
printf '1 1 1200\n%s\n---\n' "$(printf 'n%.0s' {1..50})" > "$tmp/long.local-hs.txt"
out=$("$tool" "$tmp/long.local-hs.txt" 2>&1) && fail "an over-long name was accepted: $out"
[[ $out == *"line 2: player name longer than 49 characters"* ]] || fail "over-long name: $out"
printf 'text\n' > "$tmp/notes.txt"
"$tool" "$tmp/notes.txt" 2>/dev/null && fail "a plain text file was accepted"

# A polygon regions section on its own: a gate with a trigger, an empty record, and
# a closed triangle whose script does not compile; every cut copy refused.
gate='\x00\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x47\x00\x00\x00\x47\x00\x00\x01\x47\x00\x00\x00\x47\x00\x15\x00return function() end'
empty='\x07\x00\x00\x00\x00\x00\x00\x00'
triangle='\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x47\x00\x00\x00\x47\x00\x00\x01\x47\x00\x00\x00\x47\x00\x00\x01\x47\x00\x00\x01\x47\x01\x07\x00x = = 1'
printf "\x03\x00\x00\x00$gate$empty$triangle" > "$tmp/regions.vrg"
expect_line "$tmp/regions.vrg" "polygon regions section, 3 regions (1 closed), 5 vertices, 2 scripts, 1 not compiling (first: region 3)"
size=$(stat -c %s "$tmp/regions.vrg")
for ((cut = 1; cut < size; cut++)); do
	head -c "$cut" "$tmp/regions.vrg" > "$tmp/regions-cut.vrg"
	out=$("$tool" "$tmp/regions-cut.vrg" 2>&1)
	[[ $? == 1 && $out == "$tmp/regions-cut.vrg: "*"regions-cut.vrg"* ]] || fail "regions cut at $cut: $out"
done
printf '\xff\xff\xff\x7f\x00\x00\x00\x00' > "$tmp/many.vrg"
out=$("$tool" "$tmp/many.vrg" 2>&1) && fail "a hostile region count was accepted: $out"
[[ $out == *"region count"* ]] || fail "hostile region count: $out"

# Every kind the tool knows, new ones included, against files no reader may read: a
# directory, a FIFO, a link to /dev/zero and a sparse 5 GiB file. Each is refused at
# once, saying what it is; none hangs or fills the memory.
kinds=$("$tool" 2>&1 | sed -n 's/^known kinds://p')
[[ -n $kinds ]] || fail "the tool lists no kinds"
hostile=$tmp/hostile
mkdir "$hostile"
for kind in $kinds; do
	ext=${kind#.}
	mkdir "$hostile/directory.$ext"
	mkfifo "$hostile/fifo.$ext"
	ln -s /dev/zero "$hostile/zero.$ext"
	truncate -s 5G "$hostile/huge.$ext"
	for case in "directory:is a directory" "fifo:is a FIFO" "zero:is a device" "huge:5368709120 bytes"; do
		file=$hostile/${case%%:*}.$ext
		out=$(timeout 60 "$tool" "$file" 2>&1)
		code=$?
		[[ $code == 1 && $out == "$file: "*"${case#*:}"* ]] || fail "$file: status $code: $out"
	done
done

# A good and a bad file: the good one still summarised, the status non-zero.
out=$("$tool" "$images/rgb_raw.psd" "$tmp/rgb_raw-20.psd" 2>/dev/null)
[[ $? == 1 && $out == *"16 x 6"* ]] || fail "mixed good and bad: $out"
"$tool" "$tmp/unknown.xyz" 2>/dev/null && fail "an unknown kind was accepted"
"$tool" 2>/dev/null; [[ $? == 2 ]] || fail "no arguments should give status 2"
exit $status
