################################################################################
#
# libbrisolt
#
################################################################################

# SPDX-License-Identifier: MIT
# tarnel's stand-in of the device's libbrisolt, from tarnel's repository.
LIBBRISOLT_VERSION = 1.1.0
LIBBRISOLT_SITE = https://git.example.com/tarnel.git
LIBBRISOLT_SITE_METHOD = git
LIBBRISOLT_LICENSE = MIT
LIBBRISOLT_LICENSE_FILES = LICENSE
LIBBRISOLT_SUBDIR = standins/brisolt
LIBBRISOLT_INSTALL_STAGING = YES
# With LIBBRISOLT_OVERRIDE_SRCDIR, a checkout's build folders stay out of the
# build and of legal-info.
LIBBRISOLT_OVERRIDE_SRCDIR_RSYNC_EXCLUSIONS = --exclude /build*

$(eval $(cmake-package))
