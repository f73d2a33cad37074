################################################################################
#
# tarnel
#
################################################################################

# SPDX-License-Identifier: MIT
# safeclib and libbrisolt are the firmware's packages of those libraries.
# cmake-package passes BUILD_TESTING=OFF and adds host-pkgconf itself.

# What a firmware sets in an external.mk read before this file (its tree
# listed before tarnel's in BR2_EXTERNAL) would be overwritten below without
# a word: building tarnel then stops, and nothing else (savedefconfig, say).
TARNEL_SET_EARLY := $(strip $(foreach v,TARNEL_SITE TARNEL_CONF_OPTS,$(if $(filter file,$(origin $(v))),$(v))))
ifneq ($(TARNEL_SET_EARLY),)
define TARNEL_STOP_SET_EARLY
	$(error $(TARNEL_SET_EARLY) set before tarnel.mk is read, and lost: list the tree that sets it after tarnel's in BR2_EXTERNAL, or name the library with BR2_PACKAGE_TARNEL_BRISOLT_LIBRARY, which holds in any order)
endef
TARNEL_PRE_DOWNLOAD_HOOKS += TARNEL_STOP_SET_EARLY
TARNEL_PRE_CONFIGURE_HOOKS += TARNEL_STOP_SET_EARLY
endif

# Point at the firmware's copy of tarnel's repository. The version is the
# commit of a release (README, Releases).
TARNEL_VERSION = b940f18f6ec48b182c59e56fee23ff93d170de32
TARNEL_SITE = https://git.example.com/tarnel.git
TARNEL_SITE_METHOD = git
TARNEL_LICENSE = MIT
TARNEL_LICENSE_FILES = LICENSE
TARNEL_DEPENDENCIES = safeclib libbrisolt
# With TARNEL_OVERRIDE_SRCDIR, a checkout's build folders stay out of the
# build (not out of legal-info, which archives the folder as it is).
TARNEL_OVERRIDE_SRCDIR_RSYNC_EXCLUSIONS = --exclude /build*
TARNEL_CONF_OPTS = -DTARNEL_BRISOLT=device

# Named in the firmware's defconfig, it holds whatever the order of the trees
# in BR2_EXTERNAL.
TARNEL_BRISOLT_LIBRARY = $(call qstrip,$(BR2_PACKAGE_TARNEL_BRISOLT_LIBRARY))
ifneq ($(TARNEL_BRISOLT_LIBRARY),)
TARNEL_CONF_OPTS += -DBRISOLT_LIBRARY=$(TARNEL_BRISOLT_LIBRARY)
endif

$(eval $(cmake-package))
