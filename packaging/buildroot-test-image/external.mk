# SPDX-License-Identifier: MIT
include $(sort $(wildcard $(BR2_EXTERNAL_TARNEL_TEST_IMAGE_PATH)/package/*/*.mk))
