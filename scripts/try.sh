#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds tarnel against the development stand-in of libbrisolt and sends one
# typical request; the stand-in prints what a device would receive.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh build

cmake -S . -B build/try -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=OFF -DTARNEL_BRISOLT=standin
cmake --build build/try --parallel

# The typical request, printed as it runs. tarnel carries no RUNPATH in the
# build tree either; the loader is pointed at the stand-in here.
set -- -O ADD -I br0 -R eth0 -T i4 -G 239.1.1.1 -S 192.168.1.10 -p 17 -s 100 -d 200 -m 01:00:5e:01:01:01
echo "\$ tarnel $*"
status=0
LD_LIBRARY_PATH=$PWD/build/try/standins/brisolt build/try/tarnel "$@" || status=$?
echo "exit status: $status"
