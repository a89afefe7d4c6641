#!/usr/bin/env bash
# Measures the programs of a build (default: build/) against what the same
# file work costs other programs, side by side in one run, each pair over
# runs that alternate which goes first, and prints the median of the runs'
# ratios beside its target.
# Each C floor is linked the way the program it is compared with is linked;
# the link modes are printed first, and a pair whose modes differ is marked.
#
#   cmake --build BUILD_DIR --target bench && bench/run.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import random, sys
random.seed(1)
folder = sys.argv[1]
for name, colours in (("big.gpl", 1000000), ("small.gpl", 64)):
    with open(f"{folder}/{name}", "w") as palette:
        palette.write("GIMP Palette\nName: Bench\nColumns: 16\n#\n")
        for i in range(colours):
            palette.write("%3d %3d %3d\tColour %d\n" % (random.randrange(256),
                          random.randrange(256), random.randrange(256), i))
# The same 64 colours in each of the other formats tintpack reads.
import struct, zlib
random.seed(2)
colours = [(random.randrange(256), random.randrange(256), random.randrange(256)) for _ in range(64)]
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
with open(f"{folder}/small.png", "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 8, 8, 8, 3, 0, 0, 0)) +
            chunk(b"PLTE", bytes(c for colour in colours for c in colour)) +
            chunk(b"IDAT", zlib.compress(b"".join(b"\0" + bytes(range(8 * row, 8 * row + 8)) for row in range(8)))) +
            chunk(b"IEND", b""))
with open(f"{folder}/small.pal", "w") as f:
    f.write("JASC-PAL\r\n0100\r\n64\r\n" + "".join("%d %d %d\r\n" % c for c in colours))
with open(f"{folder}/small-riff.pal", "wb") as f:
    data = struct.pack("<HH", 0x0300, 64) + b"".join(bytes(c) + b"\0" for c in colours)
    f.write(b"RIFF" + struct.pack("<I", 12 + len(data)) + b"PAL data" + struct.pack("<I", len(data)) + data)
with open(f"{folder}/small.hex", "w") as f:
    f.write("".join("%02x%02x%02x\n" % c for c in colours))
with open(f"{folder}/small.act", "wb") as f:
    f.write(b"".join(bytes(c) for c in colours) + bytes(3 * 192) + struct.pack(">HH", 64, 0))
# A valid palette whose one colour line is 300 MB long: its three numbers
# first, then letters, then three more numbers that are ignored.
with open(f"{folder}/long-line.gpl", "w") as palette:
    palette.write("GIMP Palette\n1 2 3 ")
    letters = "x" * 1000000
    for _ in range(300):
        palette.write(letters)
    palette.write(" 4 5 6\n")
PY
"$build/tintpack" "$work/big.gpl" "$work/big.bin" > /dev/null
"$build/tintunpack" "$work/big.bin" "$work/big-back.gpl" 16 Bench

# link_mode PROGRAM: "static", "static-pie" or "dynamic[, PIE] (libraries)".
link_mode() {
    local headers libraries
    headers=$(readelf -hlW "$1")
    libraries=$(readelf -dW "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | paste -sd ' ')
    if grep -q 'Requesting program interpreter' <<< "$headers"; then
        if grep -q 'Type: *DYN' <<< "$headers"; then
            echo "dynamic, PIE ($libraries)"
        else
            echo "dynamic ($libraries)"
        fi
    elif grep -q 'Type: *DYN' <<< "$headers"; then
        echo "static-pie"
    else
        echo "static"
    fi
}

debian=$build/debian
echo "link modes:"
for program in "$build/tintpack" "$build/tintunpack" "$build/bench/floor" "$build/bench/noop" \
    "$debian/tintpack" "$build/bench/floor_debian"; do
    [ -x "$program" ] && printf '  %-32s %s\n' "$program" "$(link_mode "$program")"
done
# The system's tools that serve as yardsticks are linked dynamically, and so
# pay for the dynamic loader where a static tintpack does not.
for tool in wc cat cp; do
    printf '  %-32s %s\n' "$(command -v "$tool")" "$(link_mode "$(command -v "$tool")")"
done
# The modes without the library lists: a C++ program may need the dynamic
# loader's own library where a C one does not.
same_link() {
    [ "$(link_mode "$1" | sed 's/ (.*//')" = "$(link_mode "$2" | sed 's/ (.*//')" ] ||
        echo "  LINK MODES DIFFER: $1 / $2"
}
same_link "$build/tintpack" "$build/bench/floor"

# compare LABEL TARGET RUNS -- COMMAND_A... -- COMMAND_B...
compare() {
    local label=$1 target=$2 runs=$3
    shift 3
    local result a b ratio verdict
    result=$("$build/bench/spawn_compare" "$runs" "$@")
    a=$(sed -n 's/^A: \([0-9.]*\) us.*/\1/p' <<< "$result")
    b=$(sed -n 's/^B: \([0-9.]*\) us.*/\1/p' <<< "$result")
    ratio=$(sed -n 's/^A\/B: \([0-9.]*\).*/\1/p' <<< "$result")
    verdict=$(awk -v r="$ratio" -v t="$target" 'BEGIN { print (t == "-" ? "" : (r <= t ? "within target" : "OVER TARGET")) }')
    printf '%-68s %9.1f us / %9.1f us = %5s  (target %s) %s\n' "$label" "$a" "$b" "$ratio" "$target" "$verdict"
}

# peak LABEL COMMAND...: the largest peak resident memory of five runs.
peak() {
    local label=$1 kib=0 run
    shift
    for _ in 1 2 3 4 5; do
        /usr/bin/time -f '%M' -o "$work/time" "$@" > /dev/null || true
        run=$(tail -n 1 "$work/time")
        [ "$run" -gt "$kib" ] && kib=$run
    done
    printf '%-68s %6.1f MiB  (target 4.0) %s\n' "$label" "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')" \
        "$(awk -v k="$kib" 'BEGIN { print (k <= 4096 ? "within target" : "OVER TARGET") }')"
}

echo "input: $(stat -c %s "$work/big.gpl") bytes of palette text, $(stat -c %s "$work/big-back.gpl") bytes written back"
compare "tintpack 64 colours / C floor replacing its output by rename" 1.10 3000 \
    -- "$build/tintpack" "$work/small.gpl" "$work/small.bin" \
    -- "$build/bench/floor" "$work/small.gpl" "$work/floor.bin" --replace
for format in "PNG small.png" "JASC-PAL small.pal" "RIFF small-riff.pal" "hex small.hex" "ACT small.act"; do
    set -- $format
    compare "tintpack 64 colours, $1 / the same C floor replacing by rename" 1.10 3000 \
        -- "$build/tintpack" "$work/$2" "$work/small.bin" \
        -- "$build/bench/floor" "$work/$2" "$work/floor.bin" --replace
done
compare "  (for information) / the same C floor writing in place" - 3000 \
    -- "$build/tintpack" "$work/small.gpl" "$work/small.bin" \
    -- "$build/bench/floor" "$work/small.gpl" "$work/floor.bin"
compare "  (for information) a no-op C program / the C floor in place" - 3000 \
    -- "$build/bench/noop" -- "$build/bench/floor" "$work/small.gpl" "$work/floor.bin"
# A guard against a reading that costs far more than it must, not a race: a
# palette that size is a thousand times any real one.
compare "tintpack 1,000,000 colours / wc -l on the same file" 8 40 \
    -- "$build/tintpack" "$work/big.gpl" "$work/big.bin" -- wc -l "$work/big.gpl"
# A guard too: tintunpack formats each line afresh, as a real palette file
# is 128 bytes.
compare "tintunpack 1,000,000 words / cp of the .gpl it writes" 4 40 \
    -- "$build/tintunpack" "$work/big.bin" "$work/big-back.gpl" 16 Bench \
    -- cp "$work/big-back.gpl" "$work/copy.gpl"
peak "peak memory, tintpack on 1,000,000 colours" "$build/tintpack" "$work/big.gpl" "$work/big.bin"
peak "peak memory, tintunpack on 1,000,000 words" \
    "$build/tintunpack" "$work/big.bin" "$work/big-back.gpl" 16 Bench
peak "peak memory, tintpack on one 300 MB colour line" \
    "$build/tintpack" "$work/long-line.gpl" "$work/long-line.bin"

if [ -x "$debian/tintpack" ]; then
    echo "the Debian package's build (for information; no target):"
    same_link "$debian/tintpack" "$build/bench/floor_debian"
    compare "  tintpack 64 colours / C floor replacing by rename" - 3000 \
        -- "$debian/tintpack" "$work/small.gpl" "$work/small.bin" \
        -- "$build/bench/floor_debian" "$work/small.gpl" "$work/floor.bin" --replace
fi
