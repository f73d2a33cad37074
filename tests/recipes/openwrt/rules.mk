# SPDX-License-Identifier: MIT
# A stand-in for an OpenWrt tree's rules.mk, on this machine: the target is
# this machine's processor, its compilers those that stage.sh makes. Given on
# make's command line: STAGING_DIR, BUILD_DIR, TOOLCHAIN_DIR, PACKAGES_DIR (the
# files each built package ships) and OPENWRT_CONFIG (the tree's .config).
include $(OPENWRT_CONFIG)

INCLUDE_DIR ?= $(TOPDIR)/include
ARCH := $(shell uname -m)
PKGARCH := $(ARCH)
TARGET_CC := $(TOOLCHAIN_DIR)/bin/target-gcc
TARGET_CXX := $(TOOLCHAIN_DIR)/bin/target-g++

# A MIPS target's optimization is "-Os -pipe -mips32r2 ...": this machine's
# compilers take the part that is not the processor's.
TARGET_OPTIMIZATION := -Os -pipe
TARGET_CFLAGS = $(TARGET_OPTIMIZATION)
TARGET_CXXFLAGS = $(TARGET_CFLAGS)
TARGET_CPPFLAGS = -I$(STAGING_DIR)/usr/include -I$(STAGING_DIR)/include
TARGET_LDFLAGS = -L$(STAGING_DIR)/usr/lib -L$(STAGING_DIR)/lib
FPIC := -fPIC

INSTALL_BIN := install -m0755
INSTALL_DIR := install -d -m0755
INSTALL_DATA := install -m0644
INSTALL_CONF := install -m0600
CP := cp -fpR
LN := ln -sf
SED := sed -i -e
RSTRIP := strip --strip-unneeded

# Reads staging's .pc files, usr/lib's and usr/share's, with prefix,
# exec_prefix and bindir moved into staging, and nothing else.
PKG_CONFIG := $(TOPDIR)/pkg-config
export PKG_CONFIG_LIBDIR := $(STAGING_DIR)/usr/lib/pkgconfig:$(STAGING_DIR)/usr/share/pkgconfig
export PKG_CONFIG_PATH := $(PKG_CONFIG_LIBDIR)
export STAGING_DIR
