################################################################################
#
# libbrisolt
#
################################################################################

# SPDX-License-Identifier: MIT
# tarnel's stand-in of the device's libbrisolt, from tarnel's repository.
LIBBRISOLT_VERSION = b940f18f6ec48b182c59e56fee23ff93d170de32
LIBBRISOLT_SITE = https://git.example.com/tarnel.git
LIBBRISOLT_SITE_METHOD = git
LIBBRISOLT_LICENSE = MIT
LIBBRISOLT_LICENSE_FILES = LICENSE
LIBBRISOLT_SUBDIR = standins/brisolt
LIBBRISOLT_INSTALL_STAGING = YES
# With LIBBRISOLT_OVERRIDE_SRCDIR, a checkout's build folders stay out of the
# build (not out of legal-info, which archives the folder as it is).
LIBBRISOLT_OVERRIDE_SRCDIR_RSYNC_EXCLUSIONS = --exclude /build*

$(eval $(cmake-package))
