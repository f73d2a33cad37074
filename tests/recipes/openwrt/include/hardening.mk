# SPDX-License-Identifier: MIT
# As an OpenWrt tree hardens a package: each PKG_ switch, read from the
# recipe's settings above package.mk, defaults to on and guards its flags; the
# tree's .config chooses the levels.
PKG_CHECK_FORMAT_SECURITY ?= 1
PKG_ASLR_PIE ?= 1
PKG_ASLR_PIE_REGULAR ?= 0
PKG_SSP ?= 1
PKG_FORTIFY_SOURCE ?= 1
PKG_RELRO ?= 1

ifeq ($(CONFIG_PKG_CHECK_FORMAT_SECURITY)$(strip $(PKG_CHECK_FORMAT_SECURITY)),y1)
  TARGET_CFLAGS += -Wformat -Werror=format-security
endif
# PIE only under "all", or "regular" for a package that opts in; the real
# tree passes -pie to its gcc through a file of link options.
ifeq ($(CONFIG_PKG_ASLR_PIE_ALL)$(strip $(PKG_ASLR_PIE)),y1)
  _pie := 1
endif
ifeq ($(CONFIG_PKG_ASLR_PIE_REGULAR)$(strip $(PKG_ASLR_PIE_REGULAR)),y1)
  _pie := 1
endif
ifeq ($(_pie),1)
  TARGET_CFLAGS += $(FPIC)
  TARGET_LDFLAGS += $(FPIC) -pie
endif
ifeq ($(strip $(PKG_SSP)),1)
  TARGET_CFLAGS += $(if $(CONFIG_PKG_CC_STACKPROTECTOR_REGULAR),-fstack-protector) \
	$(if $(CONFIG_PKG_CC_STACKPROTECTOR_STRONG),-fstack-protector-strong) \
	$(if $(CONFIG_PKG_CC_STACKPROTECTOR_ALL),-fstack-protector-all)
endif
ifeq ($(strip $(PKG_FORTIFY_SOURCE)),1)
  TARGET_CFLAGS += $(if $(CONFIG_PKG_FORTIFY_SOURCE_1),-D_FORTIFY_SOURCE=1) \
	$(if $(CONFIG_PKG_FORTIFY_SOURCE_2),-D_FORTIFY_SOURCE=2) \
	$(if $(CONFIG_PKG_FORTIFY_SOURCE_3),-D_FORTIFY_SOURCE=3)
endif
ifeq ($(strip $(PKG_RELRO)),1)
  ifeq ($(CONFIG_PKG_RELRO_FULL),y)
    TARGET_CFLAGS += -Wl,-z,now -Wl,-z,relro
    TARGET_LDFLAGS += -znow -zrelro
  endif
endif
