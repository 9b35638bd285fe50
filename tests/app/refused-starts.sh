#!/bin/sh
# Starts of the game that could save nothing, or that were given a value outside its type: each
# stops before it plays, with a line that says why and a non-zero exit code.
# Usage: refused-starts.sh path/to/dorvane
game="$1"
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
: > "$work/a-file"
failed=0

# name | expected exit code ("any" for any but 0) | text the output must hold | command
check() {
    name="$1" code="$2" text="$3"
    shift 3
    out=$("$@" 2>&1)
    got=$?
    if { [ "$code" = any ] && [ "$got" -eq 0 ]; } || { [ "$code" != any ] && [ "$got" -ne "$code" ]; } ||
        ! printf '%s' "$out" | grep -qF -- "$text"; then
        echo "FAIL $name: exit $got (wanted $code), output:"
        printf '%s\n' "$out"
        failed=$((failed + 1))
    else
        echo "ok   $name"
    fi
}

check "empty data folder" 2 "--data-dir needs a folder" \
    "$game" --headless --quit-after 0 --data-dir ""
check "no home folder" 1 "neither HOME nor XDG_DATA_HOME is set" \
    env -u HOME -u XDG_DATA_HOME "$game" --headless --quit-after 0
check "a file in the data folder's place" 1 "cannot be written" \
    "$game" --headless --quit-after 0 --data-dir "$work/a-file"
check "a data folder under a file" 1 "cannot be written" \
    "$game" --headless --quit-after 0 --data-dir "$work/a-file/dorvane"
check "a negative seed" any "a whole number from 0 to 18446744073709551615" \
    "$game" --headless --quit-after 0 --data-dir "$work/data" --seed -1
check "a seed past 64 bits" any "a whole number" \
    "$game" --headless --quit-after 0 --data-dir "$work/data" --seed 18446744073709551616
check "a writable folder starts" 0 "bye" \
    "$game" --headless --quit-after 0 --data-dir "$work/data" --seed 18446744073709551615
[ "$failed" -eq 0 ]
