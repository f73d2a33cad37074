#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs make in one package's folder of an OpenWrt tree as OpenWrt's
# package/Makefile does (V=99, TOPDIR exported, the tree's host tools first
# in PATH); there is no top-level Makefile here to do it.
# usage: make.sh TOP PACKAGE-FOLDER [make arguments...]
set -eu
TOPDIR=$1 folder=$2
shift 2
export TOPDIR
PATH=$TOPDIR/staging_dir/host/bin:$PATH
# HOST_OS: what OpenWrt's include/host.mk, which the top-level make writes
# and reads, says of this machine.
exec make -C "$TOPDIR/$folder" V=99 GNU_HOST_NAME=x86_64-pc-linux-gnu HOST_OS=Linux "$@"
