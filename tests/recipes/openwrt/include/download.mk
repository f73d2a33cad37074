# SPDX-License-Identifier: MIT
# A download's fields, refused when missing, and a git source fetched as the
# tree fetches it: clone, check out PKG_SOURCE_VERSION, pack. This machine
# reaches no server: GIT_MIRROR is the repository that PKG_SOURCE_URL names.
download_methods := git svn hg bzr cvs darcs

define Download/check
  $(foreach field,PKG_SOURCE_URL PKG_SOURCE_PROTO PKG_SOURCE_VERSION,
    $(if $(strip $($(field))),,$(error Download of $(PKG_NAME) is missing the $(field) field)))
  $(if $(filter $(PKG_SOURCE_PROTO),$(download_methods)),,
    $(error Download of $(PKG_NAME): PKG_SOURCE_PROTO '$(PKG_SOURCE_PROTO)' is no download method))
endef

download:
	rm -rf $(DL_DIR)/$(PKG_NAME)-$(PKG_VERSION)
	git clone -q $(GIT_MIRROR) $(DL_DIR)/$(PKG_NAME)-$(PKG_VERSION)
	git -C $(DL_DIR)/$(PKG_NAME)-$(PKG_VERSION) checkout -q $(PKG_SOURCE_VERSION)
	git -C $(DL_DIR)/$(PKG_NAME)-$(PKG_VERSION) archive --format=tar \
		--prefix=$(PKG_NAME)-$(PKG_VERSION)/ HEAD | xz >$(DL_DIR)/$(PKG_NAME)-$(PKG_VERSION).tar.xz
