#!/bin/sh
# SPDX-License-Identifier: MIT
# The manual passes mandoc's lint, and its DIAGNOSTICS list is what tarnel
# prints, byte for byte, in the runs of the end-to-end rows: each line that a
# run prints on standard output is an entry of the list, each entry is
# printed by a run, each message that begins with a blank comes after an
# empty line, and the usage's lines after none. A value quoted in an entry
# ("word") stands for the value a run quotes there.
# usage: check_manual.sh MANUAL COMMAND...
#   COMMAND  the end-to-end tests (tarnel_cli_test), after a cross build's
#            emulator and its arguments; each of their runs leaves its
#            arguments and standard output in TARNEL_TEST_OUTPUTS
set -u
# shellcheck source=tests/checks.sh
. "$(dirname "$0")/checks.sh"
[ $# -ge 2 ] || { echo "usage: check_manual.sh MANUAL COMMAND..." >&2; exit 2; }
manual=$1
shift
command -v mandoc >/dev/null || { echo "FAIL: mandoc is needed (Debian: mandoc)"; exit 1; }

scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
entries=$scratch/entries runs=$scratch/runs
mkdir "$runs"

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

# The rows' runs, each leaving its standard output in a file of its own.
TARNEL_TEST_OUTPUTS=$runs "$@" >"$scratch/rows.log" 2>&1 ||
    { tail -n 30 "$scratch/rows.log"; fail "the end-to-end rows failed: $*"; }
set -- "$runs"/run-??????
[ -e "$1" ] || { fail "no run left its output in TARNEL_TEST_OUTPUTS"; exit 1; }
for run; do
    [ -z "$(tail -c 1 "$run")" ] ||
        fail "tarnel $(tr '\n' ' ' <"$run.arguments"): the last line has no newline"
done

# Each line of each run against the entries; a run is named by its arguments.
awk -v entries="$entries" '
function fail(why) { print "FAIL: tarnel " name ": " why; failures++ }
function arguments(file,    line, words) {
    words = ""
    while ((getline line < (file ".arguments")) > 0) words = words (words == "" ? "" : " ") line
    close(file ".arguments")
    return words
}
# The entry that line is, or 0: one with a quoted value matches any value.
function entry_of(line,    k, e, first, last, prefix, suffix) {
    for (k = 1; k <= n; k++) {
        e = entry[k]
        if (line == e) return k
        first = index(e, "\"")
        if (!first) continue
        last = length(e); while (substr(e, last, 1) != "\"") last--
        if (last == first) continue
        prefix = substr(e, 1, first); suffix = substr(e, last)
        if (length(line) >= length(prefix) + length(suffix) && substr(line, 1, length(prefix)) == prefix &&
            substr(line, length(line) - length(suffix) + 1) == suffix) return k
    }
    return 0
}
function end_run() { if (name != "" && after_empty) fail("an empty line at the end") }
BEGIN { while ((getline line < entries) > 0) entry[++n] = line }
FNR == 1 { end_run(); name = arguments(FILENAME); after_empty = 0 }
$0 == "" {
    if (after_empty) fail("two empty lines")
    after_empty = 1
    next
}
{
    k = entry_of($0)
    if (!k) {
        fail("printed a line that the manual does not list: " $0)
    } else {
        printed[k] = 1
        if (substr($0, 1, 1) == " " && !after_empty) fail("no empty line before: " $0)
        if (substr($0, 1, 1) != " " && after_empty) fail("an empty line before: " $0)
    }
    after_empty = 0
}
END {
    end_run()
    for (k = 1; k <= n; k++)
        if (!printed[k]) { print "FAIL: no run printed the manual'"'"'s entry: " entry[k]; failures++ }
    exit failures > 0
}' "$@" || failures=$((failures + 1))

[ "$failures" -eq 0 ] || exit 1
echo "the $# runs of the end-to-end rows print the manual's $(wc -l <"$entries" | tr -d ' ') messages as it shows them"
