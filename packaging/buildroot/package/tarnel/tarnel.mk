################################################################################
#
# tarnel
#
################################################################################

# SPDX-License-Identifier: MIT
# safeclib and libbrisolt are the firmware's packages of those libraries.
# cmake-package passes BUILD_TESTING=OFF and adds host-pkgconf itself;
# Buildroot hardens every package itself (BR2_SSP_*, BR2_RELRO_*,
# BR2_FORTIFY_SOURCE_*, BR2_PIC_PIE).

# Point at the firmware's copy of tarnel's repository. Each release is tagged
# with its version as written here.
TARNEL_VERSION = 1.0.0
TARNEL_SITE = https://git.example.com/tarnel.git
TARNEL_SITE_METHOD = git
TARNEL_LICENSE = MIT
TARNEL_LICENSE_FILES = LICENSE
TARNEL_DEPENDENCIES = safeclib libbrisolt
TARNEL_CONF_OPTS = \
	-DTARNEL_BRISOLT=device \
	-DTARNEL_HARDENING=OFF
# Uncomment if the firmware stages only libbrisolt.so.1, no libbrisolt.so link:
# TARNEL_CONF_OPTS += -DBRISOLT_LIBRARY=$(STAGING_DIR)/usr/lib/libbrisolt.so.1

$(eval $(cmake-package))
