# SPDX-License-Identifier: MIT
# What a package builds with when nothing else says: an autotools configure,
# run only where the source has a configure script, and plain make.
CONFIGURE_PATH = .
MAKE_PATH = .

define Build/Configure/Default
	if [ -x $(PKG_BUILD_DIR)/$(CONFIGURE_PATH)/configure ]; then \
		cd $(PKG_BUILD_DIR)/$(CONFIGURE_PATH) && CFLAGS="$(TARGET_CFLAGS)" ./configure --prefix=/usr; \
	fi
endef
define Build/Compile/Default
	$(MAKE) -C $(PKG_BUILD_DIR)/$(MAKE_PATH)
endef
define Build/Install/Default
	$(MAKE) -C $(PKG_BUILD_DIR)/$(MAKE_PATH) DESTDIR=$(PKG_INSTALL_DIR) install
endef
