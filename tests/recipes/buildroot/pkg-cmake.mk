# SPDX-License-Identifier: MIT
# A stand-in for Buildroot's pkg-cmake: a package's .mk ends with
# $(eval $(cmake-package)), and `make NAME` then configures it with the
# tree's toolchain file and NAME_CONF_OPTS last, builds it and installs it
# into TARGET_DIR. NATIVE=1 configures for the build machine's own system,
# as a recipe must refuse to.
pkgdir = $(dir $(lastword $(MAKEFILE_LIST)))
pkgname = $(lastword $(subst /, ,$(pkgdir)))
cmake-package = $(call inner-cmake-package,$(call UPPERCASE,$(pkgname)),$(pkgname))

# The wrapper adds the tree's hardening to every compile and link, -pie to
# an executable's link only.
define toolchain-wrapper
	mkdir -p $(HOST_DIR)/bin
	for tool in gcc g++; do \
		printf '%s\n' '#!/bin/sh' 'pie=' \
			'case " $$* " in *" -c "*|*" -shared "*) ;; *) pie="$(if $(BR2_PIC_PIE),-pie)" ;; esac' \
			"exec $(TOOLCHAIN_DIR)/bin/target-$$tool $(TOOLCHAIN_HARDENING) \$$pie \"\$$@\"" \
			>$(HOST_DIR)/bin/br-$$tool; chmod +x $(HOST_DIR)/bin/br-$$tool; done
	printf '%s\n' $(if $(NATIVE),,'set(CMAKE_SYSTEM_NAME Linux)') \
		'set(CMAKE_C_COMPILER $(HOST_DIR)/bin/br-gcc)' 'set(CMAKE_CXX_COMPILER $(HOST_DIR)/bin/br-g++)' \
		'set(CMAKE_C_FLAGS "$(TARGET_CFLAGS)" CACHE STRING "Buildroot CFLAGS")' \
		'set(CMAKE_CXX_FLAGS "$(TARGET_CXXFLAGS)" CACHE STRING "Buildroot CXXFLAGS")' \
		'set(CMAKE_EXE_LINKER_FLAGS "$(TARGET_LDFLAGS)" CACHE STRING "Buildroot LDFLAGS")' \
		'if(NOT CMAKE_BUILD_TYPE)' 'set(CMAKE_BUILD_TYPE Release CACHE STRING "Buildroot build type")' 'endif()' \
		'set(CMAKE_C_FLAGS_RELEASE "-DNDEBUG" CACHE STRING "")' 'set(CMAKE_CXX_FLAGS_RELEASE "-DNDEBUG" CACHE STRING "")' \
		'set(CMAKE_FIND_ROOT_PATH "$(STAGING_DIR)")' 'set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)' \
		'set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)' 'set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)' \
		'set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)' >$(HOST_DIR)/share/buildroot/toolchainfile.cmake
endef

define inner-cmake-package
$(2): host-pkgconf $$($(1)_DEPENDENCIES)
	@[ -n "$$($(1)_OVERRIDE_SRCDIR)" ] || { echo "this tree builds from $(1)_OVERRIDE_SRCDIR only"; exit 1; }
	mkdir -p $(BUILD_DIR) $(HOST_DIR)/share/buildroot
	rsync -au --exclude .git $$($(1)_OVERRIDE_SRCDIR_RSYNC_EXCLUSIONS) $$($(1)_OVERRIDE_SRCDIR)/ $(BUILD_DIR)/$(2)-custom
	$$(toolchain-wrapper)
	cd $(BUILD_DIR)/$(2)-custom && \
	PKG_CONFIG_LIBDIR=$(STAGING_DIR)/usr/lib/pkgconfig:$(STAGING_DIR)/usr/share/pkgconfig \
	PKG_CONFIG_SYSROOT_DIR=$(STAGING_DIR) \
	cmake -S $(BUILD_DIR)/$(2)-custom/$$($(1)_SUBDIR) -B $(BUILD_DIR)/$(2)-custom/buildroot-build \
		-G"Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE=$(HOST_DIR)/share/buildroot/toolchainfile.cmake \
		-DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_COLOR_MAKEFILE=OFF -DBUILD_DOC=OFF -DBUILD_DOCS=OFF \
		-DBUILD_EXAMPLE=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TEST=OFF -DBUILD_TESTS=OFF -DBUILD_TESTING=OFF \
		-DBUILD_SHARED_LIBS=$(if $(BR2_STATIC_LIBS),OFF,ON) $$($(1)_CONF_OPTS)
	cmake --build $(BUILD_DIR)/$(2)-custom/buildroot-build --parallel 4
	DESTDIR=$(TARGET_DIR) cmake --install $(BUILD_DIR)/$(2)-custom/buildroot-build
endef
