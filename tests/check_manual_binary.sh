#!/bin/sh
# SPDX-License-Identifier: MIT
# What the manual says beyond its messages, tried on the binary: reads one
# part of the manual and runs tarnel to show each statement in it.
#   status   EXIT STATUS: each status listed, produced by the run it names,
#            and each library result given as an example
#   limits   the names' length and the numbers' range of the options, at and
#            past each limit, and the examples of numbers
#   entry    IMPLEMENTATION NOTES' map of the entry: the bytes that each
#            option changes in the record the stand-in receives
#   exports  IMPLEMENTATION NOTES' exported functions, called in tarnel's
#            process by a preloaded probe: their codes and results
# A statement the check looks for and does not find fails, naming it: the
# manual and this check change together.
# usage: check_manual_binary.sh CHECK MANUAL LIBRARY_PATH HELPER COMMAND...
#   LIBRARY_PATH  the folders of the stand-ins tarnel loads, libbrisolt's first
#   HELPER        status: the folder of a libbrisolt without fapi_mch_del_entry;
#                 exports: the probe library; otherwise -
#   COMMAND       tarnel, after a cross build's emulator and its arguments
set -u
# shellcheck source=tests/checks.sh
. "$(dirname "$0")/checks.sh"
[ $# -ge 5 ] || { echo "usage: check_manual_binary.sh CHECK MANUAL LIBRARY_PATH HELPER COMMAND..." >&2; exit 2; }
check=$1 manual=$2 library_path=$3 helper=$4
shift 4
env --default-signal=PIPE true 2>/dev/null ||
    { echo "FAIL: env --default-signal is needed (GNU coreutils 8.31 or newer)"; exit 1; }

scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
requests=$scratch/requests out=$scratch/out err=$scratch/err
mkdir "$scratch/empty"
# The libraries' folders after libbrisolt's, to put another in its place.
other_libraries=${library_path#"${library_path%%:*}"}

# The command, as one word that takes tarnel's arguments. It preloads
# CHECK_PRELOAD into tarnel, not into the shell that starts it.
tarnel=$scratch/tarnel
{
    printf '[ -z "${CHECK_PRELOAD-}" ] || export LD_PRELOAD="$CHECK_PRELOAD"\n'
    printf 'exec'
    for word; do printf " '%s'" "$(printf '%s' "$word" | sed "s/'/'\\\\''/g")"; done
    printf ' "$@"\n'
} >"$tarnel"
chmod +x "$tarnel"

# section NAME: the manual's lines from ".Sh NAME" to the next .Sh, with \- as -.
section() {
    awk -v name="$1" '/^\.Sh / { on = substr($0, 5) == name; next } on' "$manual" | sed 's/\\-/-/g'
}

# Descriptor 4: a pipe that no one reads.
mkfifo "$scratch/fifo" || exit 1
exec 3<>"$scratch/fifo"
exec 4>"$scratch/fifo" 3<&-

# run SETTINGS ARGUMENTS...: runs tarnel against the stand-ins, quiet, SIGPIPE
# as by default; sets status, sent (the number of requests recorded), called
# (the first one's function) and record (its bytes, in hex, one a line).
# SETTINGS, blank-separated, or -: result=N (BRISOLT_STANDIN_RESULT),
# no-libbrisolt, no-libsafec (the folders after libbrisolt's left out),
# without-del (in libbrisolt's place), bind-now, sigpipe-ignored,
# loud (the stand-in describes each request), probe=WHAT (preloads HELPER with
# TARNEL_EXPORTS_PROBE=WHAT, ':' for a blank), closed-stdout, closed-stderr
# (onto the pipe no one reads), full-stdout (onto /dev/full).
run() {
    libraries=$library_path signal=--default-signal=PIPE streams=files
    settings=$1
    shift
    set -- "$tarnel" "$@"
    for setting in $settings; do
        case $setting in
        -) ;;
        result=*) set -- BRISOLT_STANDIN_RESULT="${setting#result=}" "$@" ;;
        no-libbrisolt) libraries=$scratch/empty$other_libraries ;;
        no-libsafec) libraries=${library_path%%:*} ;;
        without-del) libraries=$helper$other_libraries ;;
        bind-now) set -- LD_BIND_NOW=1 "$@" ;;
        sigpipe-ignored) signal=--ignore-signal=PIPE ;;
        loud) ;;
        closed-stdout | closed-stderr | full-stdout) streams=$setting ;;
        probe=*)
            set -- CHECK_PRELOAD="$helper" TARNEL_EXPORTS_PROBE="$(echo "${setting#probe=}" | tr : ' ')" \
                ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$@" ;;
        *) echo "check_manual_binary.sh: no setting '$setting'" >&2; exit 2 ;;
        esac
    done
    case " $settings " in *" loud "*) ;; *) set -- BRISOLT_STANDIN_QUIET=1 "$@" ;; esac
    set -- env -u BRISOLT_STANDIN_QUIET -u BRISOLT_STANDIN_RESULT -u LD_BIND_NOW -u CHECK_PRELOAD \
        "$signal" LD_LIBRARY_PATH="$libraries" BRISOLT_STANDIN_REQUESTS="$requests" "$@"
    rm -f "$requests"
    case $streams in
    closed-stdout) "$@" </dev/null >&4 2>"$err" ;;
    closed-stderr) "$@" </dev/null >"$out" 2>&4 ;;
    full-stdout) "$@" </dev/null >/dev/full 2>"$err" ;;
    *) "$@" </dev/null >"$out" 2>"$err" ;;
    esac
    status=$?
    sent=0 called='' record=''
    if [ -f "$requests" ]; then
        sent=$(grep -ac '^fapi_mch_[a-z]*_entry [0-9]*$' "$requests")
        called=$(head -n 1 "$requests" | cut -d ' ' -f 1)
        record=$(tail -c +$(($(head -n 1 "$requests" | wc -c) + 1)) "$requests" | od -An -v -tx1 |
            tr -s ' ' '\n' | sed '/^$/d')
    fi
    runs=$((runs + 1))
}
runs=0

# expect WHAT STATUS SENT: the last run ended with STATUS and sent one request
# (yes) or none (no).
expect() {
    [ "$status" -eq "$2" ] || fail "$1: exit status $status, not $2"
    case $3 in
    yes) [ "$sent" -eq 1 ] || fail "$1: $sent requests sent, not 1" ;;
    no) [ "$sent" -eq 0 ] || fail "$1: a request was sent" ;;
    esac
}

# says WHERE PHRASE TEXT: TEXT holds PHRASE, or the check fails naming it.
says() {
    printf '%s\n' "$3" | grep -Fq -- "$2" && return 0
    fail "$1 no longer says '$2'"
    return 1
}

# joined: standard input on one line, blank-separated.
joined() { tr '\n' ' '; }

check_status() {
    text=$(section "EXIT STATUS")
    intro=$(printf '%s\n' "$text" | sed '/^\.Bl/,$d' | joined)
    # One line per status listed: the status, a tab, its text.
    list=$(printf '%s\n' "$text" | awk '
        /^\.Bl -tag/ { on = 1; next }
        /^\.El/ { on = 0 }
        !on { next }
        /^\.It / { if (n++) print status "\t" body; status = $2; body = ""; next }
        { body = body " " $0 }
        END { if (n) print status "\t" body }')
    [ -n "$list" ] || { fail "EXIT STATUS has no .Bl -tag list of statuses"; return; }
    known='0 1 127 141 255'
    for status_listed in $(printf '%s\n' "$list" | cut -f 1); do
        case " $known " in *" $status_listed "*) ;; *) fail "EXIT STATUS lists $status_listed, which this check does not know" ;; esac
    done

    # The general rule's examples: "a result of X gives Y", "one of X gives Y".
    pairs=$(printf '%s\n' "$intro" | grep -o 'of -*[0-9][0-9]* gives [0-9][0-9]*' | sed 's/of \(.*\) gives /\1 /')
    [ "$(printf '%s\n' "$pairs" | grep -c .)" -ge 2 ] ||
        fail "EXIT STATUS no longer gives examples as 'a result of X gives Y'"
    while read -r result expected; do
        [ -n "$result" ] || continue
        run "result=$result" -O ADD
        expect "EXIT STATUS: a result of $result" "$expected" yes
    done <<EOF
$pairs
EOF

    # Each status: the library results it names, and its runs (the phrase of
    # its text that each shows; the settings and arguments of that run; the
    # status and whether a request is sent).
    claims='0|the library returned 0|result=0|-O ADD|0|yes
127|is missing|no-libbrisolt|-O ADD|127|no
127|or libsafec is missing|no-libsafec|-O ADD|127|no
127|lacks only|without-del|-O DEL|127|no
127|find this at start|without-del bind-now|-O ADD|127|no
141|reader has already gone|closed-stdout|-M|141|no
141|is ignored|closed-stdout sigpipe-ignored|-M|255|no
141|wrote to such a pipe itself|closed-stderr loud|-O ADD|141|yes
255|a refused value|-|-p udp|255|no
255|refused value or argument|-|word|255|no
255|an unknown option|-|-x|255|no
255|a value missing at the end|-|-I|255|no
255|Fl M|-|-M|255|no'
    for listed in $known; do
        entry=$(printf '%s\n' "$list" | awk -F '\t' -v s="$listed" '$1 == s { print $2 }')
        [ -n "$entry" ] || { fail "EXIT STATUS does not list $listed"; continue; }
        examples=$(printf '%s\n' "$entry" | sed -n 's/.*such as \(-*[0-9][-0-9, or]*[0-9]\).*/\1/p' |
            sed 's/,/ /g; s/ or / /g')
        case $listed in 1 | 141 | 255) [ -n "$examples" ] ||
            fail "EXIT STATUS, $listed: no longer gives library results 'such as' examples" ;;
        esac
        for result in $examples; do
            run "result=$result" -O ADD
            expect "EXIT STATUS, $listed: a library result of $result" "$listed" yes
        done
        claims_of=$(printf '%s\n' "$claims" | awk -F '|' -v s="$listed" '$1 == s')
        while IFS='|' read -r _ phrase settings arguments expected sends; do
            [ -n "$phrase" ] || continue
            says "EXIT STATUS, $listed," "$phrase" "$entry" || continue
            # Only a stand-in of safeclib, on the library path, can be left out.
            if [ "$settings" = no-libsafec ] && [ -z "$other_libraries" ]; then
                untried=" (not tried: '$phrase', which needs safeclib's stand-in)"
                continue
            fi
            # shellcheck disable=SC2086 # the arguments are words
            run "$settings" $arguments
            expect "EXIT STATUS, $listed, '$phrase' (tarnel $arguments; $settings)" "$expected" "$sends"
            case $settings in
            no-libbrisolt) grep -q libbrisolt "$err" || fail "EXIT STATUS, 127: the loader did not name libbrisolt" ;;
            no-libsafec) grep -q libsafec "$err" || fail "EXIT STATUS, 127: the loader did not name libsafec" ;;
            without-del) grep -q fapi_mch_del_entry "$err" ||
                fail "EXIT STATUS, 127: the loader did not name fapi_mch_del_entry" ;;
            esac
        done <<EOF
$claims_of
EOF
    done
    # Without LD_BIND_NOW: an add either binds lazily and is sent, or fails
    # at start as above.
    run without-del -O ADD
    case $status/$sent in
    0/1) binding="binds lazily: an add is sent" ;;
    127/0) binding="binds at start" ;;
    *) fail "EXIT STATUS, 127: an add against a library without fapi_mch_del_entry: status $status, $sent sent" ;;
    esac
    [ "$failures" -eq 0 ] || return
    echo "tarnel's exit statuses are as EXIT STATUS says, in $runs runs (this build ${binding:-?})${untried-}"
}

check_limits() {
    text=$(section DESCRIPTION)
    # item LETTER: the text of the option's entry, on one line.
    item() {
        printf '%s\n' "$text" | awk -v letter="$1" '
            /^\.(It|El)/ { on = $0 ~ ("^\\.It Fl " letter "( |$)"); next }
            on' | joined
    }
    limit=$(item I | sed -n 's/.* at most \([0-9][0-9]*\) bytes.*/\1/p')
    [ -n "$limit" ] || { fail "DESCRIPTION, -I: no longer says 'at most N bytes'"; return; }
    named=I
    if says "DESCRIPTION, -R," "as for .Fl I" "$(item R)"; then named="I R"; fi
    longest=$(printf "%${limit}s" '' | tr ' ' n)
    for letter in $named; do
        run - "-$letter" "$longest"
        expect "-$letter: a name of $limit bytes" 0 yes
        run - "-$letter" "${longest}n"
        expect "-$letter: a name of $((limit + 1)) bytes" 255 no
    done

    numbers=$(printf '%s\n' "$text" | awk '/^A number is/ { on = 1 } /^\.Pp/ { on = 0 } on' | joined)
    range=$(printf '%s\n' "$numbers" | sed -n 's/.* from \(-*[0-9][0-9]*\) to \(-*[0-9][0-9]*\)[ ,].*/\1 \2/p')
    [ -n "$range" ] || { fail "DESCRIPTION: the numbers no longer 'from X to Y'"; return; }
    set -- $range
    low=$1 high=$2
    for letter in p s d; do
        for value in "$low" "$high"; do
            run - "-$letter" "$value"
            expect "-$letter $value, within the range" 0 yes
        done
        for value in $((low - 1)) $((high + 1)); do
            run - "-$letter" "$value"
            expect "-$letter $value, outside the range" 255 no
        done
    done
    # The examples: ".Ql X is refused", ".Ql X is Y" (sent as Y is).
    refused=$(printf '%s\n' "$numbers" | grep -o 'Ql [^ ]* is refused' | cut -d ' ' -f 2)
    [ -n "$refused" ] || fail "DESCRIPTION: the numbers no longer give one that 'is refused'"
    for value in $refused; do
        run - -p "$value"
        expect "-p $value, which the manual refuses" 255 no
    done
    same=$(printf '%s\n' "$numbers" | grep -o 'Ql [^ ]* is -*[0-9][0-9]*' | cut -d ' ' -f 2,4)
    [ -n "$same" ] || fail "DESCRIPTION: the numbers no longer give one that 'is' another"
    while read -r written meant; do
        [ -n "$written" ] || continue
        run - -p "$meant"
        expected=$record
        run - -p "$written"
        expect "-p $written" 0 yes
        [ "$record" = "$expected" ] || fail "-p $written is not sent as -p $meant"
    done <<EOF
$same
EOF
    [ "$failures" -eq 0 ] || return
    echo "tarnel takes names of up to $limit bytes and numbers from $low to $high, as DESCRIPTION says, in $runs runs"
}

check_entry() {
    text=$(section "IMPLEMENTATION NOTES")
    size=$(printf '%s\n' "$text" | joined | sed -n 's/.* as a record of \([0-9][0-9]*\) bytes.*/\1/p')
    [ -n "$size" ] || { fail "IMPLEMENTATION NOTES no longer say 'as a record of N bytes'"; return; }
    # One line per row of the map: first byte, last byte, option letter or -.
    rows=$(printf '%s\n' "$text" | awk '
        /^\.Bl -column/ { on = 1; next }
        /^\.El/ { on = 0 }
        !on || /^\.It Em / { next }
        $1 != ".It" || $3 != "to" || $5 != "Ta" { print "bad " $0; next }
        $6 == "Fl" && $8 == "Ta" { print $2, $4, $7; next }
        $6 == "\\(em" && $7 == "Ta" { print $2, $4, "-"; next }
        { print "bad " $0 }')
    [ -n "$rows" ] || { fail "IMPLEMENTATION NOTES have no .Bl -column map of the entry"; return; }
    if printf '%s\n' "$rows" | grep -q '^bad '; then
        fail "a row of the map is not 'A to B Ta Fl X Ta field' or 'A to B Ta \(em Ta field':
$(printf '%s\n' "$rows" | sed -n 's/^bad //p')"
        return
    fi
    next=0
    while read -r first last _; do
        [ "$first" -eq "$next" ] || fail "the map's row from byte $first does not follow byte $((next - 1))"
        next=$((last + 1))
    done <<EOF
$rows
EOF
    [ "$next" -eq "$size" ] || fail "the map ends at byte $((next - 1)), not at the record's last, $((size - 1))"

    run - -O ADD
    header=$(head -n 1 "$requests")
    [ "$header" = "fapi_mch_add_entry $size" ] || fail "the stand-in received '$header', not $size bytes"
    [ -z "$(printf '%s\n' "$record" | grep -v '^00$')" ] || fail "a run without options sent bytes that are not 0"

    # Each option with a value whose bytes are not 0, so that it shows in
    # every row that it fills; -T and -O fill none.
    options='I|-I abcdefghijklmnopqrs
R|-R abcdefghijklmnopqrs
G|-T i6 -G 102:304:506:708:90a:b0c:d0e:f10
S|-T i6 -S 102:304:506:708:90a:b0c:d0e:f10
p|-p 16909060
s|-s 16909060
d|-d 16909060
m|-m 01:02:03:04:05:06
T|-T i6
O|-O DEL'
    for mapped in $(printf '%s\n' "$rows" | cut -d ' ' -f 3 | sort -u); do
        [ "$mapped" = - ] || printf '%s\n' "$options" | grep -q "^$mapped|" ||
            fail "the map gives bytes to -$mapped, which this check does not set"
    done
    while IFS='|' read -r letter arguments; do
        # shellcheck disable=SC2086 # the arguments are words
        run - $arguments
        expect "tarnel $arguments" 0 yes
        changed=$(printf '%s\n' "$record" | awk '$0 != "00" { print NR - 1 }')
        for byte in $changed; do
            owner=$(printf '%s\n' "$rows" | awk -v b="$byte" '$1 <= b && b <= $2 { print $3 }')
            [ "$owner" = "$letter" ] || fail "tarnel $arguments changed byte $byte, which the map gives to ${owner:+-}${owner:-no option}"
        done
        while read -r first last owner; do
            [ "$owner" = "$letter" ] || continue
            printf '%s\n' "$changed" | awk -v f="$first" -v l="$last" '$1 >= f && $1 <= l { found = 1 } END { exit !found }' ||
                fail "tarnel $arguments changed none of bytes $first to $last, which the map gives to -$letter"
        done <<EOF
$rows
EOF
    done <<EOF
$options
EOF
    [ "$failures" -eq 0 ] || return
    echo "each option changes the bytes that the manual's map of the entry gives it ($(printf '%s\n' "$rows" | wc -l | tr -d ' ') rows, $runs runs)"
}

check_exports() {
    text=$(section "IMPLEMENTATION NOTES" | awk '/^\.Ss / { on = $0 == ".Ss Exported functions"; next } on')
    # item NAME: the function's entry, on one line.
    item() { printf '%s\n' "$text" | awk -v name="$1" '/^\.(It|El)/ { on = $4 == "Fn" && $5 == name; next } on' | joined; }
    invoke=$(item tarnel_invoke_fapi)
    [ -n "$invoke" ] || { fail "Exported functions: no entry for tarnel_invoke_fapi"; return; }
    codes=$(printf '%s\n' "$invoke" | grep -o '[0-9][0-9]* [a-z]* it' | cut -d ' ' -f 1,2)
    [ "$(printf '%s\n' "$codes" | grep -c .)" -eq 3 ] ||
        fail "tarnel_invoke_fapi: the manual no longer names three codes as 'N adds it'"
    says tarnel_invoke_fapi "returns the library's result unchanged" "$invoke"
    while read -r code verb; do
        case $verb in
        adds) function=fapi_mch_add_entry ;;
        updates) function=fapi_mch_update_entry ;;
        deletes) function=fapi_mch_del_entry ;;
        *) fail "tarnel_invoke_fapi: code $code $verb, which this check does not know"; continue ;;
        esac
        # 256, which the exit status would mend to 1.
        run "result=256 probe=invoke:$code" -O ADD
        [ "$status" -eq 0 ] && grep -qx 'result 256' "$err" ||
            fail "tarnel_invoke_fapi($code): not the library's 256 returned (status $status): $(cat "$err")"
        [ "$sent" -eq 1 ] && [ "$called" = "$function" ] ||
            fail "tarnel_invoke_fapi($code) $verb, but called '$called' ($sent requests)"
    done <<EOF
$codes
EOF
    message=$(printf '%s\n' "$invoke" | sed -n 's/.*Any other code prints \.Ql "\([^"]*\)" .*/\1/p')
    other=$(printf '%s\n' "$invoke" | sed -n 's/.*calls nothing and returns \(-*[0-9][0-9]*\)\..*/\1/p')
    if [ -z "$message" ] || [ -z "$other" ]; then
        fail "tarnel_invoke_fapi: the manual no longer says 'Any other code prints .Ql \"…\" , calls nothing and returns N.'"
    else
        for code in 3 -1; do
            run "probe=invoke:$code" -O ADD
            grep -qx "result $other" "$err" || fail "tarnel_invoke_fapi($code): not $other returned: $(cat "$err")"
            grep -Fqx -e "$message" "$out" || fail "tarnel_invoke_fapi($code): did not print '$message'"
            [ "$sent" -eq 0 ] || fail "tarnel_invoke_fapi($code): called $called"
        done
    fi
    usage=$(item tarnel_print_usage)
    if says tarnel_print_usage "Prints the two lines of the usage" "$usage" &&
        says tarnel_print_usage "non-negative when the line was written, .Dv EOF on a write error" "$usage"; then
        run probe=usage -O ADD
        result=$(sed -n 's/^result //p' "$err")
        [ "${result:--1}" -ge 0 ] || fail "tarnel_print_usage: $result returned when the lines were written"
        [ "$(wc -l <"$out")" -eq 2 ] || fail "tarnel_print_usage: printed $(wc -l <"$out") lines, not two"
        run "probe=usage full-stdout" -O ADD
        grep -qx 'result -1' "$err" || fail "tarnel_print_usage: not EOF (-1) returned on a write error: $(cat "$err")"
    fi
    [ "$failures" -eq 0 ] || return
    echo "the exported functions' codes and results are as the manual says, in $runs runs"
}

case $check in
status) check_status ;;
limits) check_limits ;;
entry) check_entry ;;
exports) check_exports ;;
*) echo "check_manual_binary.sh: no check '$check'" >&2; exit 2 ;;
esac
[ "$failures" -eq 0 ] || exit 1
