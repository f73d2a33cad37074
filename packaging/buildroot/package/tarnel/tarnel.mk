################################################################################
#
# tarnel
#
################################################################################

# SPDX-License-Identifier: MIT
# safeclib and libbrisolt are the firmware's packages of those libraries.
# cmake-package passes BUILD_TESTING=OFF and adds host-pkgconf itself.

# Point at the firmware's copy of tarnel's repository. Each release is tagged
# with its version as written here.
TARNEL_VERSION = b940f18f6ec48b182c59e56fee23ff93d170de32
TARNEL_SITE = https://git.example.com/tarnel.git
TARNEL_SITE_METHOD = git
TARNEL_LICENSE = MIT
TARNEL_LICENSE_FILES = LICENSE
TARNEL_DEPENDENCIES = safeclib libbrisolt
# With TARNEL_OVERRIDE_SRCDIR, a checkout's build folders stay out of the
# build and of legal-info.
TARNEL_OVERRIDE_SRCDIR_RSYNC_EXCLUSIONS = --exclude /build*
# A TARNEL_CONF_OPTS += in an external.mk read before this file would be
# overwritten below without a word.
ifeq ($(origin TARNEL_CONF_OPTS),file)
$(error TARNEL_CONF_OPTS is set before tarnel.mk is read (by a BR2_EXTERNAL tree listed before tarnel's, say), and would be lost: name the library with BR2_PACKAGE_TARNEL_BRISOLT_LIBRARY)
endif
TARNEL_CONF_OPTS = -DTARNEL_BRISOLT=device

# Named in the firmware's defconfig, it holds whatever the order of the trees
# in BR2_EXTERNAL.
TARNEL_BRISOLT_LIBRARY = $(call qstrip,$(BR2_PACKAGE_TARNEL_BRISOLT_LIBRARY))
ifneq ($(TARNEL_BRISOLT_LIBRARY),)
TARNEL_CONF_OPTS += -DBRISOLT_LIBRARY=$(TARNEL_BRISOLT_LIBRARY)
endif

$(eval $(cmake-package))
