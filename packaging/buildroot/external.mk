# SPDX-License-Identifier: MIT
include $(sort $(wildcard $(BR2_EXTERNAL_TARNEL_PATH)/package/*/*.mk))
