# SPDX-License-Identifier: MIT
# A stand-in for an OpenWrt tree's package.mk, building one package from
# USE_SOURCE_DIR as the tree does: the build folder a link to that checkout,
# the tree's stamps and package folders written into it.
include $(INCLUDE_DIR)/hardening.mk
include $(INCLUDE_DIR)/package-defaults.mk
include $(INCLUDE_DIR)/download.mk

PKG_BUILD_DIR ?= $(BUILD_DIR)/$(PKG_NAME)-$(PKG_VERSION)
PKG_INSTALL_DIR ?= $(PKG_BUILD_DIR)/ipkg-install
PKG_BUILD_PARALLEL ?=
stamp := $(shell cat $(CURDIR)/Makefile | md5sum | cut -c1-8)
pack := $(if $(CONFIG_USE_APK),apk,ipkg)

define Build/Configure
	$(call Build/Configure/Default)
endef
define Build/Compile
	$(call Build/Compile/Default)
endef
define Build/Install
	$(call Build/Install/Default)
endef

define Package/Default
  SECTION:=opt
  CATEGORY:=Extra packages
  TITLE:=
  DEPENDS:=
  URL:=
endef

# deps DEPENDS: libc, which every package depends on, and each +pkg or pkg;
# @SYMBOL entries are conditions, COND:pkg a package where CONFIG_COND is set.
deps = libc $(foreach d,$(subst +,,$(1)),$(if $(findstring @,$(d)),,$(if $(findstring :,$(d)),$(if \
	$(CONFIG_$(firstword $(subst :, ,$(d)))),$(lastword $(subst :, ,$(d)))),$(d))))

# Every lib*.so* that a file of the package needs is a file shipped by the
# package or by one of its dependencies (their .provides).
define CheckDependencies
	provides=$$( (find $(2) $(foreach d,$(call deps,$(DEPENDS)),$(PACKAGES_DIR)/$(d)) -name 'lib*.so*' \
		-printf '%f\n' 2>/dev/null) | sort -u); \
	missing=$$(find $(2) -type f -exec sh -c 'readelf -d "$$1" 2>/dev/null' sh {} \; | \
		sed -n 's/.*(NEEDED).*\[\(lib.*\.so.*\)\]/\1/p' | sort -u | \
		while read -r lib; do echo "$$provides" | grep -qxF "$$lib" || echo "$$lib"; done); \
	[ -z "$$missing" ] || { echo "Package $(1) is missing dependencies for the following libraries:"; \
		echo "$$missing"; exit 1; }
endef

define BuildPackage
  $(eval $(Package/Default))
  $(eval $(Package/$(1)))
  $(foreach field,TITLE CATEGORY SECTION,
    $(if $(strip $($(field))),,$(error Package/$(1) is missing the $(field) field)))
  $(if $(strip $(PKG_VERSION)),,$(error Package/$(1) is missing the VERSION field))
  $(if $(PKG_SOURCE_PROTO)$(PKG_SOURCE_URL)$(PKG_SOURCE_VERSION),$(call Download/check))

prepare: $(PKG_BUILD_DIR)/.prepared_$(stamp)
$(PKG_BUILD_DIR)/.prepared_$(stamp):
	@[ -n "$(USE_SOURCE_DIR)" ] || { echo "this tree builds from USE_SOURCE_DIR only"; exit 1; }
	mkdir -p $(BUILD_DIR)
	ln -snf $(USE_SOURCE_DIR) $(PKG_BUILD_DIR)
	touch $(PKG_BUILD_DIR)/.source_dir $(PKG_BUILD_DIR)/.quilt_patched $(PKG_BUILD_DIR)/.quilt_checked $$@

configure: $(PKG_BUILD_DIR)/.configured_$(stamp)
$(PKG_BUILD_DIR)/.configured_$(stamp): $(PKG_BUILD_DIR)/.prepared_$(stamp)
	$$(call Build/Configure)
	touch $$@

$(PKG_BUILD_DIR)/.built: $(PKG_BUILD_DIR)/.configured_$(stamp)
	$$(call Build/Compile)
	$$(if $$(PKG_INSTALL),$$(call Build/Install))
	touch $$@ $(PKG_BUILD_DIR)/.built_check

# The package: Package/NAME/install into its folder, stripped, its
# dependencies checked, packed.
compile: $(PKG_BUILD_DIR)/.built
	rm -rf $(PKG_BUILD_DIR)/$(pack)-$(PKGARCH) $(PKG_BUILD_DIR)/.pkgdir/$(1)
	mkdir -p $(PKG_BUILD_DIR)/$(pack)-$(PKGARCH)/$(1) $(PKG_BUILD_DIR)/.pkgdir/$(1) $(BIN_DIR)
	$$(call Package/$(1)/install,$(PKG_BUILD_DIR)/$(pack)-$(PKGARCH)/$(1))
	find $(PKG_BUILD_DIR)/$(pack)-$(PKGARCH)/$(1) -type f -exec sh -c \
		'readelf -h "$$$$1" >/dev/null 2>&1 && $(RSTRIP) "$$$$1" || :' sh {} \;
	$$(call CheckDependencies,$(1),$(PKG_BUILD_DIR)/$(pack)-$(PKGARCH)/$(1))
	$(if $(CONFIG_USE_APK),echo 'exit 0' >$(PKG_BUILD_DIR)/$(pack)-$(PKGARCH)/post-install)
	tar -C $(PKG_BUILD_DIR)/$(pack)-$(PKGARCH)/$(1) -czf $(BIN_DIR)/$(1)_$(PKG_VERSION)-r$(PKG_RELEASE)_$(PKGARCH).$(pack) .
endef
