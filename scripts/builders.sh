#!/bin/sh
# SPDX-License-Identifier: MIT
# A builder's own flags, as tarnel's build leaves them:
#  - a stack protector or _FORTIFY_SOURCE chosen in CFLAGS decides C alone,
#    and one chosen in CXXFLAGS decides C++ alone: the other language still
#    gets tarnel's;
#  - RELRO or binding chosen in LDFLAGS, in any spelling, gets neither
#    -z relro nor -z now added: no BIND_NOW unless the builder asked for now;
#  - the MIPS toolchain file adds a CPU or byte-order flag only where the
#    builder's flags choose none, and no optimisation level after theirs.
# Each case is a fresh configure in build/builders (CMake reads CFLAGS,
# CXXFLAGS and LDFLAGS at a folder's first configure), judged by what every
# generator writes: compile_commands.json, the build's --verbose output, and
# the executable itself (readelf).
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh build test cross
top=$PWD
build=$top/build/builders
unset CFLAGS CXXFLAGS LDFLAGS
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# fresh_configure LOG CMAKE-ARGUMENTS...: configures an empty build/builders.
fresh_configure() {
    log=$1
    shift
    rm -rf "$build"
    mkdir -p "$build"
    cmake -S . -B "$build" -DTARNEL_BRISOLT=standin "$@" >"$build/$log" 2>&1 </dev/null
}

# added FLAG SOURCE: yes when SOURCE's compile command holds FLAG.
added() {
    command=$(grep '"command":' "$build/compile_commands.json" | grep -F -- "-c $top/$2\",") || {
        echo unknown
        return
    }
    case " $command " in
    *" $1 "*) echo yes ;;
    *) echo no ;;
    esac
}

printf '== stack protector and _FORTIFY_SOURCE: CFLAGS decide C, CXXFLAGS C++\n'
# The C++ of the tool itself (cli/main.cpp) and the suite's one C program.
while read -r variable value flag cxx c; do
    case=$variable=$value
    export "$variable=$value"
    if ! fresh_configure configure.log -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON; then
        fail "$case: configure failed"; cat "$build/configure.log"
    else
        got_cxx=$(added "$flag" cli/main.cpp)
        got_c=$(added "$flag" tests/layout_probe.c)
        [ "$got_cxx" = "$cxx" ] || fail "$case: $flag added to C++: $got_cxx, want $cxx"
        [ "$got_c" = "$c" ] || fail "$case: $flag added to C: $got_c, want $c"
        echo "$case: $flag added to C++ $got_cxx, to C $got_c"
    fi
    unset "$variable"
done <<'EOF'
CFLAGS   -fstack-protector-all -fstack-protector-strong yes no
CXXFLAGS -fstack-protector-all -fstack-protector-strong no  yes
CFLAGS   -fno-stack-protector  -fstack-protector-strong yes no
CXXFLAGS -fno-stack-protector  -fstack-protector-strong no  yes
CFLAGS   -D_FORTIFY_SOURCE=1   -D_FORTIFY_SOURCE=2      yes no
CXXFLAGS -D_FORTIFY_SOURCE=1   -D_FORTIFY_SOURCE=2      no  yes
EOF

printf '\n== RELRO and binding: a choice in LDFLAGS, in any spelling, gets neither added\n'
# Each keyword in each spelling that reaches the linker, and both at once.
cases=$(for keyword in lazy now relro norelro; do
    for spelling in '-Wl,-z,@' '-Wl,-z@' '-z @' '-Xlinker -z -Xlinker @' '-Xlinker -z@' '-Wl,-z -Wl,@'; do
        echo "$spelling" | sed "s/@/$keyword/"
    done
done
echo '-Wl,-znow -Wl,-zrelro')
while IFS= read -r ldflags; do
    case "$ldflags" in *now*) want_now=yes ;; *) want_now=no ;; esac
    if ! LDFLAGS=$ldflags fresh_configure configure.log -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=OFF ||
        ! cmake --build "$build" --verbose --target tarnel >"$build/build.log" 2>&1 </dev/null; then
        fail "LDFLAGS=\"$ldflags\": build failed"; cat "$build/configure.log" "$build/build.log"
        continue
    fi
    now=no
    readelf -d "$build/tarnel" | grep -Eq 'BIND_NOW|FLAGS_1.*NOW' && now=yes
    relro=no
    readelf -lW "$build/tarnel" | grep -q GNU_RELRO && relro=yes
    [ "$now" = "$want_now" ] || fail "LDFLAGS=\"$ldflags\" gives BIND_NOW $now"
    case "$ldflags" in *norelro*) [ "$relro" = no ] || fail "LDFLAGS=\"$ldflags\" gives GNU_RELRO" ;; esac
    # tarnel's link command (the one with its export list), less the builder's flags.
    link=$(grep -F -- "$ldflags" "$build/build.log" | grep -F exports.list | head -n 1)
    if [ -z "$link" ]; then
        fail "LDFLAGS=\"$ldflags\": no link command of tarnel that holds them"
    elif echo "${link%%"$ldflags"*} ${link#*"$ldflags"}" |
        grep -Eq -- '-z[, ]*((-Xlinker|-Wl,) *)?(relro|now)([ ,]|$)'; then
        fail "LDFLAGS=\"$ldflags\": the build added -z flags of its own: $link"
    fi
    echo "LDFLAGS=\"$ldflags\": BIND_NOW $now, GNU_RELRO $relro"
done <<EOF
$cases
EOF

printf '\n== the toolchain file: a CPU or byte-order flag only where CFLAGS choose none\n'
# The flags of tarnel's main that choose the optimisation, the CPU and the
# byte order, in the order the compiler reads them ("-": no CFLAGS).
while read -r cflags expected; do
    [ "$cflags" != - ] || cflags=''
    cflags=$(echo "$cflags" | tr , ' ') expected=$(echo "$expected" | tr , ' ')
    if ! CFLAGS=$cflags CXXFLAGS=$cflags fresh_configure configure.log -DBUILD_TESTING=OFF \
        -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mips-linux-gnu.cmake" -DTARNEL_SAFECLIB=standin \
        -DTARNEL_HARDENING=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON; then
        fail "CFLAGS=\"$cflags\": configure failed"; cat "$build/configure.log"
        continue
    fi
    got=$(grep '"command":' "$build/compile_commands.json" | grep -F -- "-c $top/cli/main.cpp\"," |
        tr ' ' '\n' | grep -E '^-(O|march|mips[0-9]|E[BL]$|me[bl]$)' | tr '\n' ' ' | sed 's/ $//')
    [ "$got" = "$expected" ] || fail "CFLAGS=\"$cflags\": compiles with '$got', not '$expected'"
    echo "CFLAGS=\"$cflags\": compiles with $got"
done <<'EOF'
-                 -march=mips32r2,-EB
-O2,-march=mips32 -O2,-march=mips32,-EB
-O2,-mips32,-EB   -O2,-mips32,-EB
EOF

[ "$failures" -eq 0 ] || { printf '\n%d failures\n' "$failures"; exit 1; }
printf '\nbuilders'"'"' flags: all kept\n'
