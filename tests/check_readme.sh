#!/bin/sh
# SPDX-License-Identifier: MIT
# The README shows the manual's synopsis: checks that it is the one the
# manual renders, line for line.
# usage: check_readme.sh README MANUAL
set -u
readme=$1 manual=$2
command -v mandoc >/dev/null || { echo "FAIL: mandoc is needed (Debian: mandoc)"; exit 1; }
# The synopsis as mandoc lays it out, tabs expanded, each line indented by 4.
backspace=$(printf '\b')
rendered=$(mandoc -Tascii -O width=78 "$manual" | sed "s/.$backspace//g" | expand |
    sed -n '/^SYNOPSIS/,/^DESCRIPTION/p' | sed '1d;$d' | sed '/^$/d; s/^     /    /')
# The README's: the first indented block under "## Usage".
shown=$(sed -n '/^## Usage/,/^## /p' "$readme" |
    awk '/^    tarnel/ { block = 1 } block && /^$/ { exit } block')
if [ "$rendered" != "$shown" ]; then
    echo "FAIL: the README's synopsis is not the manual's"
    printf 'manual:\n%s\nREADME:\n%s\n' "$rendered" "$shown"
    exit 1
fi
echo "README and manual show the same synopsis"
