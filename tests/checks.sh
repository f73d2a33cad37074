# SPDX-License-Identifier: MIT
# Shared by the check scripts, which source it: their report of a failure,
# the NEEDED and SONAME readers, and what tarnel's install holds.

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# needed READELF FILE: the libraries that FILE needs, by the names it needs
# them, sorted, one a line.
needed() { "$1" -d "$2" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort; }

# soname READELF FILE: FILE's SONAME, or nothing where it has none.
soname() { "$1" -d "$2" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p'; }

# installed DESTDIR: every file and link below DESTDIR, sorted, on one line.
installed() { (cd "$1" && find . ! -type d | sort | tr '\n' ' ' | sed 's/ $//'); }

# What tarnel's install puts, as installed prints it: the command and its
# manual, and never a stand-in.
# shellcheck disable=SC2034 # read by the scripts that source this
tarnel_install='./usr/sbin/tarnel ./usr/share/man/man8/tarnel.8'
