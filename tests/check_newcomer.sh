#!/bin/sh
# SPDX-License-Identifier: MIT
# The commands a newcomer runs first, as .ci/run checks them, from the top of
# the checkout.
# usage: check_newcomer.sh try
#          sh scripts/try.sh prints what the README shows it printing: the
#          stand-in's line and "exit status: 0", last
#        check_newcomer.sh list
#          suite.sh --list names every row of its table, each with the fault
#          it catches, and each name is a row that suite.sh runs
#        check_newcomer.sh selection
#          suite.sh plain with a -R or -L that matches no test fails
#        check_newcomer.sh usage
#          install-deps.sh and suite.sh, called without what they need,
#          print their usage and exit 2
#        check_newcomer.sh path DIR SET...
#          makes DIR a folder of links to the programs that the install-deps.sh
#          sets install, with the packages they depend on, and those of the
#          base system (Essential or Priority required), and nothing else; a
#          step run with PATH=DIR shows a program its sets do not install
set -u
# shellcheck source=tests/checks.sh
. "$(dirname "$0")/checks.sh"
cd "$(dirname "$0")/.." || exit 2

case ${1-} in
try)
    # The README's block that begins with "$ sh scripts/try.sh": what it
    # prints, where "..." stands for the build's lines.
    shown=$(awk '/^    \$ sh scripts\/try\.sh$/ { on = 1; next }
        on && !/^    / { exit }
        on && $0 != "    ..." { sub(/^    /, ""); print }' README.md)
    [ -n "$shown" ] || { echo "FAIL: README.md shows no output of sh scripts/try.sh"; exit 1; }
    output=$(sh scripts/try.sh 2>&1)
    status=$?
    echo "$output" | tail -n 3
    [ "$status" -eq 0 ] || fail "sh scripts/try.sh exited $status"
    echo "$shown" | while IFS= read -r line; do
        echo "$output" | grep -qxF -- "$line" || echo "FAIL: sh scripts/try.sh did not print the README's line: $line"
    done | grep . && failures=$((failures + 1))
    [ "$(echo "$output" | tail -n 1)" = "exit status: 0" ] || fail "sh scripts/try.sh's last line is not 'exit status: 0'"
    [ "$failures" -ne 0 ] || echo "sh scripts/try.sh printed the README's lines"
    ;;
list)
    listed=$(sh scripts/suite.sh --list) || { echo "FAIL: suite.sh --list exited $?"; exit 1; }
    # The table that suite.sh reads its rows from: name|settings|fault.
    table=$(sed -n "/^rows() {/,/^}/p" scripts/suite.sh | sed -n '/<<.EOF.$/,/^EOF$/p' | sed '1d;$d')
    [ -n "$table" ] || { echo "FAIL: no table of rows found in scripts/suite.sh"; exit 1; }
    # Each listed line is a row's name and the fault it catches, in the
    # table's order, and never its settings.
    echo "$table" | awk -F'|' '{ print $1 "|" $3 }' >"${TMPDIR:-/tmp}/tarnel-rows.$$"
    echo "$listed" | awk '{ name = $1; sub(/^[^ ]+ +/, ""); print name "|" $0 }' |
        diff -u "${TMPDIR:-/tmp}/tarnel-rows.$$" - || fail "suite.sh --list is not each row and the fault it catches"
    rm -f "${TMPDIR:-/tmp}/tarnel-rows.$$"
    for row in $(echo "$listed" | awk '{ print $1 }'); do
        sets=$(sh scripts/suite.sh --sets "$row") || fail "suite.sh does not run the listed row $row"
        echo "$row: sets $sets"
    done
    sh scripts/suite.sh --sets no-such-row >/dev/null 2>&1
    [ $? -eq 2 ] || fail "suite.sh takes a row that its table does not have"
    ;;
selection)
    for selection in "-R ^no-test-has-this-name$" "-L no-label-has-this-name"; do
        # shellcheck disable=SC2086 # the option and its value
        if sh scripts/suite.sh plain $selection >/dev/null 2>&1; then
            fail "suite.sh plain $selection matches no test, and passed"
        else
            echo "suite.sh plain $selection matches no test: fails"
        fi
    done
    ;;
usage)
    for command in "install-deps.sh" "suite.sh" "suite.sh --sets"; do
        # shellcheck disable=SC2086 # the script and its option
        set -- $command
        said=$(sh "scripts/$1" ${2+"$2"} 2>&1 >/dev/null)
        status=$?
        case $status:$said in
        2:usage:*) echo "$command: usage, exit 2" ;;
        *) fail "$command exited $status, saying: $said" ;;
        esac
    done
    ;;
path)
    dir=$2
    shift 2
    packages=$(sh scripts/install-deps.sh --packages "$@") || exit 2
    # The installed packages that the sets' packages and the base system
    # bring: each dependency as the first of its alternatives that is
    # installed, itself or by a package that provides it.
    closure=$(dpkg-query -W -f='${db:Status-Abbrev}\t${Package}\t${Essential}\t${Priority}\t${Provides}\t${Pre-Depends}, ${Depends}\n' |
        awk -F'\t' -v wanted="$packages" '
        function clean(name) { sub(/\(.*\)/, "", name); sub(/\[.*\]/, "", name); gsub(/[ \t]/, "", name)
            sub(/:.*/, "", name); return name }
        function resolve(name) { if (name in installed) return name; if (name in provider) return provider[name]; return "" }
        BEGIN { n = split(wanted, w, /[ \n]+/); for (i = 1; i <= n; i++) if (w[i] != "") queue[++count] = w[i] }
        $1 ~ /^ii/ {
            installed[$2] = 1; depends[$2] = $6
            if ($3 == "yes" || $4 == "required") queue[++count] = $2
            n = split($5, p, /, */)
            for (i = 1; i <= n; i++) { name = clean(p[i]); if (name != "" && !(name in provider)) provider[name] = $2 }
        }
        END {
            for (q = 1; q <= count; q++) {
                package = resolve(queue[q])
                if (package == "" || (package in seen)) continue
                seen[package] = 1; print package
                n = split(depends[package], d, /, */)
                for (i = 1; i <= n; i++) {
                    m = split(d[i], alternative, /\|/)
                    for (j = 1; j <= m; j++) { r = resolve(clean(alternative[j])); if (r != "") { queue[++count] = r; break } }
                }
            }
        }')
    for package in $packages; do
        echo "$closure" | grep -qx "$package" || fail "$package, of the sets $*, is not installed"
    done
    rm -rf "$dir"
    mkdir -p "$dir"
    # Their programs, and each link elsewhere (an alternative: awk, cc) to one of them.
    # shellcheck disable=SC2086,SC2016 # package names; the inner script's own variable
    dpkg-query -L $closure 2>/dev/null | grep -E '^(/usr)?/s?bin/[^/]+$' | sort -u |
        xargs -d '\n' sh -c 'for file; do [ ! -f "$file" ] || [ ! -x "$file" ] || echo "$file"; done' sh \
            >"$dir/.files"
    xargs -d '\n' ln -sf -t "$dir" <"$dir/.files"
    xargs -d '\n' readlink -m <"$dir/.files" >"$dir/.programs"
    links=$(find /usr/bin /usr/sbin /usr/local/bin /usr/local/sbin -maxdepth 1 -type l 2>/dev/null)
    echo "$links" | xargs -d '\n' readlink -m >"$dir/.targets"
    echo "$links" | paste - "$dir/.targets" | awk -F'\t' '
        NR == FNR { program[$0] = 1; next }
        { name = $1; sub(/.*\//, "", name) }
        ($2 in program) && !(name in taken) { taken[name] = 1; print $1 }' "$dir/.programs" - |
        while IFS= read -r file; do [ -e "$dir/${file##*/}" ] || echo "$file"; done |
        xargs -r -d '\n' ln -s -t "$dir"
    echo "$dir: $(find "$dir" -type l | wc -l) programs of $(echo "$closure" | wc -l) packages, for the sets $*" >&2
    ;;
*) echo "usage: check_newcomer.sh try | list | selection | usage | path DIR SET..." >&2; exit 2 ;;
esac
[ "$failures" -eq 0 ]
