#!/bin/sh
# SPDX-License-Identifier: MIT
# The manual's DIAGNOSTICS list is what tarnel prints, byte for byte: runs
# tarnel on command lines that between them print every message, and checks
# that each line of standard output is an entry of the list, that each entry
# is printed, and that each message that begins with a blank comes after an
# empty line, and the usage's lines after none.
# usage: check_manual.sh MANUAL LIBRARY_PATH COMMAND...
#   LIBRARY_PATH  the folders of the stand-ins tarnel loads
#   COMMAND       tarnel, after a cross build's emulator and its arguments
set -u
# shellcheck source=tests/checks.sh
. "$(dirname "$0")/checks.sh"
[ $# -ge 3 ] || { echo "usage: check_manual.sh MANUAL LIBRARY_PATH COMMAND..." >&2; exit 2; }
manual=$1 library_path=$2
shift 2
command -v mandoc >/dev/null || { echo "FAIL: mandoc is needed (Debian: mandoc)"; exit 1; }

# Printed only by the exported function tarnel_invoke_fapi, for an operation
# code from other code in tarnel's process; an in-process test checks its text.
only_in_process=' Invalid Operation... '

scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
entries=$scratch/entries printed=$scratch/printed out=$scratch/out
: >"$printed"

lint=$(mandoc -Tlint -Wstyle "$manual" 2>&1)
[ -z "$lint" ] || fail "mandoc -Tlint -Wstyle:
$lint"

# The entries: each ".It" of the DIAGNOSTICS list, one quoted argument that
# holds the message between \(oq and \(cq, the quotes that show its blanks
# when rendered, with the roff escapes it may hold undone: \- is -, \e is \
# and "" is ".
awk '
function fail(why) { print "FAIL: " FILENAME ":" FNR ": " why ": " $0 > "/dev/stderr"; bad = 1 }
/^\.Sh / { section = $2 }
section != "DIAGNOSTICS" { next }
/^\.Bl -diag/ { list = 1; next }
/^\.El/ { list = 0; next }
!list || !/^\.It/ { next }
!/^\.It "\\\(oq.*\\\(cq"$/ { fail("not one quoted argument between \\(oq and \\(cq"); next }
{
    quoted = substr($0, 10, length($0) - 14)
    text = ""
    for (i = 1; i <= length(quoted); i++) {
        c = substr(quoted, i, 1)
        d = substr(quoted, i + 1, 1)
        if (c == "\\" && d == "-") { text = text "-"; i++ }
        else if (c == "\\" && d == "e") { text = text "\\"; i++ }
        else if (c == "\"" && d == "\"") { text = text "\""; i++ }
        else if (c == "\\" || c == "\"") { fail("an escape or quote this check cannot read"); next }
        else text = text c
    }
    print text
    count++
}
END {
    if (!count) { print "FAIL: no entry in the DIAGNOSTICS list" > "/dev/stderr"; bad = 1 }
    exit bad
}' "$manual" >"$entries" || exit 1

# Runs tarnel with these arguments, which send nothing, and reads each line
# it prints on standard output.
check() {
    LD_LIBRARY_PATH=$library_path BRISOLT_STANDIN_QUIET=1 "$@" </dev/null >"$out" 2>/dev/null
    status=$?
    shift "$command_words"
    [ "$status" -eq 255 ] || fail "tarnel $*: exit status $status, not 255"
    [ -z "$(tail -c 1 "$out")" ] || fail "tarnel $*: the last line has no newline"
    after_empty=false
    while IFS= read -r line; do
        if [ -z "$line" ]; then
            [ "$after_empty" = false ] || fail "tarnel $*: two empty lines"
            after_empty=true
            continue
        fi
        if ! grep -Fxq -e "$line" "$entries"; then
            fail "tarnel $*: printed a line that the manual does not list:"
            printf '%s\n' "$line" | sed -n l
        else
            case $line in
            ' '*) [ "$after_empty" = true ] || fail "tarnel $*: no empty line before: $line" ;;
            *) [ "$after_empty" = false ] || fail "tarnel $*: an empty line before: $line" ;;
            esac
            printf '%s\n' "$line" >>"$printed"
        fi
        after_empty=false
    done <"$out"
    [ "$after_empty" = false ] || fail "tarnel $*: an empty line at the end"
}

# The manual's example values: the next option as a name or kind, "word".
command_words=$#
set -f
for arguments in \
    '-O del' \
    '-I abcdefghijklmnopqrst' \
    '-R abcdefghijklmnopqrst' \
    '-I -R' \
    '-R -T' \
    '-T -O' \
    '-G ff05::2' \
    '-T i6 -G 239.1.1.1' \
    '-S 1.2.3' \
    '-T i6 -S 1.2.3.4' \
    '-p udp' \
    '-s 100x' \
    '-d 4294967295' \
    '-m 01:00:5e:01:01' \
    'word' \
    '-M' \
    '-x' \
    '-I' \
    '-O del -p udp -M' \
    '-p 17 -s -d -1' \
    '-I -R -T -O word'; do
    # shellcheck disable=SC2086 # the arguments are words
    check "$@" $arguments
done
set +f

grep -Fxq -e "$only_in_process" "$entries" || fail "the manual does not list '$only_in_process'"
while IFS= read -r entry; do
    [ "$entry" = "$only_in_process" ] || grep -Fxq -e "$entry" "$printed" ||
        fail "no command line printed the manual's entry: $entry"
done <"$entries"

[ "$failures" -eq 0 ] || exit 1
echo "tarnel prints the manual's $(wc -l <"$entries" | tr -d ' ') messages as it shows them"
