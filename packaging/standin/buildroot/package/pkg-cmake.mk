# SPDX-License-Identifier: MIT
# A stand-in of Buildroot's package/pkg-cmake.mk (with the parts of
# pkg-generic.mk it needs), for scripts/package-check.sh: a package built
# from NAME_OVERRIDE_SRCDIR (version "custom", no download, patches or hash
# check), configured out of its source in buildroot-build with pkg-cmake's
# arguments, its own _CONF_OPTS last, built with cmake --build and installed
# with cmake --install into the target folder, which target-finalize then
# trims. Buildroot copies the source with rsync; this stand-in with cp.

# inner-cmake-package NAME PREFIX
define inner-cmake-package
ifeq ($$($(2)_OVERRIDE_SRCDIR),)
$$(error $(1): this stand-in builds only from a local tree: set $(2)_OVERRIDE_SRCDIR in local.mk)
endif
$(2)_VERSION = custom
$(2)_SRCDIR = $$(BUILD_DIR)/$(1)-$$($(2)_VERSION)
$(2)_BUILDDIR = $$($(2)_SRCDIR)/buildroot-build
$(2)_CMAKE_BACKEND ?= make
ifeq ($$($(2)_CMAKE_BACKEND),ninja)
$(2)_GENERATOR = Ninja
else
$(2)_GENERATOR = "Unix Makefiles"
endif
$(2)_FINAL_DEPENDENCIES = $$(sort $$($(2)_DEPENDENCIES) host-pkgconf)

.PHONY: $(1)
$(1): $$($(2)_FINAL_DEPENDENCIES)
	rm -rf $$($(2)_SRCDIR)
	mkdir -p $$($(2)_SRCDIR)
	cp -R $$($(2)_OVERRIDE_SRCDIR)/. $$($(2)_SRCDIR)
	mkdir -p $$(HOST_DIR)/share/buildroot
	sed -e 's|@TARGET_CFLAGS@|$$(TARGET_CFLAGS)|' -e 's|@TARGET_CXXFLAGS@|$$(TARGET_CXXFLAGS)|' \
		-e 's|@TARGET_LDFLAGS@|$$(TARGET_LDFLAGS)|' -e 's|@TARGET_CC@|$$(TARGET_CC)|' \
		-e 's|@TARGET_CXX@|$$(TARGET_CXX)|' -e 's|@STAGING_DIR@|$$(STAGING_DIR)|g' \
		-e 's|@HOST_DIR@|$$(HOST_DIR)|' \
		$$(TOPDIR)/package/toolchainfile.cmake.in >$$(HOST_DIR)/share/buildroot/toolchainfile.cmake
	(mkdir -p $$($(2)_BUILDDIR) && \
	cd $$($(2)_BUILDDIR) && \
	rm -f CMakeCache.txt && \
	$$($(2)_CONF_ENV) $$(BR2_CMAKE) $$($(2)_SRCDIR) \
		-G$$($(2)_GENERATOR) \
		-DCMAKE_TOOLCHAIN_FILE="$$(HOST_DIR)/share/buildroot/toolchainfile.cmake" \
		-DCMAKE_INSTALL_PREFIX="/usr" \
		-DCMAKE_COLOR_MAKEFILE=OFF \
		-DBUILD_DOC=OFF \
		-DBUILD_DOCS=OFF \
		-DBUILD_EXAMPLE=OFF \
		-DBUILD_EXAMPLES=OFF \
		-DBUILD_TEST=OFF \
		-DBUILD_TESTS=OFF \
		-DBUILD_TESTING=OFF \
		-DBUILD_SHARED_LIBS=$$(if $$(BR2_STATIC_LIBS),OFF,ON) \
		-DCMAKE_INSTALL_RUNSTATEDIR="/run" \
		$$($(2)_CONF_OPTS) \
	)
	$$($(2)_MAKE_ENV) $$(BR2_CMAKE) --build $$($(2)_BUILDDIR) -j$$(PARALLEL_JOBS) -- $$($(2)_MAKE_OPTS)
	$$($(2)_MAKE_ENV) DESTDIR=$$(TARGET_DIR) $$(BR2_CMAKE) --install $$($(2)_BUILDDIR)
	rm -rf $$(TARGET_DIR)/usr/share/man
endef

cmake-package = $(call inner-cmake-package,$(pkgname),$(call UPPERCASE,$(pkgname)))
