# SPDX-License-Identifier: MIT
# A stand-in of an OpenWrt tree's rules.mk, for scripts/package-check.sh: the
# variables a package Makefile and include/*.mk use, for a target that the
# build machine's own compilers play (x86_64). Everything the build writes
# goes below OUT.
ifeq ($(OUT),)
  $(error give OUT=/abs/dir, the folder that holds staging_dir/ and build_dir/)
endif

TOPDIR:=$(abspath $(dir $(lastword $(MAKEFILE_LIST))))
INCLUDE_DIR:=$(TOPDIR)/include
SCRIPT_DIR:=$(TOPDIR)/scripts
ARCH:=x86_64
STAGING_DIR:=$(OUT)/staging_dir/target-$(ARCH)
TOOLCHAIN_DIR:=$(OUT)/staging_dir/toolchain-$(ARCH)
BUILD_DIR:=$(OUT)/build_dir/target-$(ARCH)
PKG_INFO_DIR:=$(STAGING_DIR)/pkginfo

TARGET_CC:=gcc
TARGET_CXX:=g++
TARGET_AR:=$(shell command -v gcc-ar)
TARGET_NM:=$(shell command -v gcc-nm)
TARGET_RANLIB:=$(shell command -v gcc-ranlib)
# The target's optimisation, then what include/hardening.mk adds.
TARGET_CFLAGS:=-Os -pipe -fno-caller-saves -fstack-protector -D_FORTIFY_SOURCE=1 -Wformat -Werror=format-security
TARGET_CXXFLAGS:=$(TARGET_CFLAGS)
TARGET_CPPFLAGS:=-I$(STAGING_DIR)/usr/include
TARGET_LDFLAGS:=-L$(STAGING_DIR)/usr/lib -L$(STAGING_DIR)/lib -znow -zrelro

INSTALL_DIR:=install -d -m0755
INSTALL_BIN:=install -m0755

# The pkg-config wrapper of the tree's host tools: the staged .pc files only,
# with their prefix moved into the staging folder.
export PKG_CONFIG:=$(SCRIPT_DIR)/pkg-config
export STAGING_PREFIX:=$(STAGING_DIR)/usr

comma:=,

# make val.VARIABLE prints a variable's value, as in the tree.
val.%:
	@$(if $(filter undefined,$(origin $*)),\
		echo "$* undefined" >&2, \
		echo '$(subst ','"'"',$($*))' \
	)
