# SPDX-License-Identifier: MIT
# A stand-in of an OpenWrt tree's include/package.mk, for
# scripts/package-check.sh: a package built from a local tree, as
# "make package/NAME/compile USE_SOURCE_DIR=/abs/dir" builds it (the build
# folder is a link to that tree; nothing is downloaded or patched). Its
# compile target runs the steps as the tree does, then the package's install
# into its package folder and the tree's check of the libraries it needs.
# "make -n compile" prints them.
ifeq ($(USE_SOURCE_DIR),)
  $(error this stand-in builds only from a local tree: give USE_SOURCE_DIR=/abs/dir)
endif

PKG_BUILD_DIR ?= $(BUILD_DIR)/$(PKG_NAME)$(if $(PKG_VERSION),-$(PKG_VERSION))
PKG_INSTALL_DIR ?= $(PKG_BUILD_DIR)/ipkg-install
PKG_BUILD_PARALLEL ?=

define Build/Prepare/Default
	rm -rf $(PKG_BUILD_DIR)
	mkdir -p $(dir $(PKG_BUILD_DIR))
	ln -snf $(USE_SOURCE_DIR) $(PKG_BUILD_DIR)
endef

# What a package does not define itself: each step's default.
$(foreach step,Prepare Configure Compile Install,$(eval Build/$(step) = $$(call Build/$(step)/Default)))

# The packages that a DEPENDS line names: +NAME and NAME, without conditions.
package_dependencies = $(patsubst +%,%,$(filter-out @% %:%,$(1)))

define BuildPackage
$(eval $(Package/$(1)))
.PHONY: compile
compile:
$(call Build/Prepare)
$(call Build/Configure)
$(call Build/Compile)
$(if $(PKG_INSTALL),$(call Build/Install))
	rm -rf $(PKG_BUILD_DIR)/ipkg-$(ARCH)/$(1)
	mkdir -p $(PKG_BUILD_DIR)/ipkg-$(ARCH)/$(1)
$(call Package/$(1)/install,$(PKG_BUILD_DIR)/ipkg-$(ARCH)/$(1))
	$(SCRIPT_DIR)/package-dependencies.sh $(PKG_BUILD_DIR)/ipkg-$(ARCH)/$(1) $(PKG_INFO_DIR) $(1) $(call package_dependencies,$(DEPENDS))
endef
