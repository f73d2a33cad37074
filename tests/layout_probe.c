/* SPDX-License-Identifier: MIT */
/* Fills an entry through the C header, prints its bytes and hands it to the
 * library through the dispatcher, so that the layout can be checked on the
 * target's ABI. */
#include "invoke_fapi.h"

#include <stdio.h>
#include <string.h>

int main(void)
{
    mch_entry entry;
    const unsigned char *bytes = (const unsigned char *)&entry;
    size_t i;

    memset(&entry, 0, sizeof entry);
    strcpy(entry.lan_ifname, "lan0");
    strcpy(entry.wan_ifname, "wan0");
    entry.grp_ip.ip_type = MCH_IP_V6;
    for (i = 0; i < MCH_ADDR_SIZE; ++i)
        entry.grp_ip.addr[i] = (uint8_t)(0x10 + i);
    entry.src_ip.ip_type = MCH_IP_V4;
    entry.src_ip.addr[0] = 10;
    entry.src_ip.addr[3] = 1;
    entry.proto = 0x01020304;
    entry.sport = 0x05060708;
    entry.dport = -2;
    for (i = 0; i < MCH_MAC_SIZE; ++i)
        entry.mac_addr[i] = (uint8_t)(0xa0 + i);

    printf("size %u\n", (unsigned)sizeof entry);
    printf("offsets %u %u %u %u %u %u %u %u\n", (unsigned)offsetof(mch_entry, wan_ifname),
           (unsigned)offsetof(mch_entry, grp_ip), (unsigned)offsetof(mch_entry, src_ip),
           (unsigned)offsetof(mch_entry, proto), (unsigned)offsetof(mch_entry, sport),
           (unsigned)offsetof(mch_entry, dport), (unsigned)offsetof(mch_entry, mac_addr),
           (unsigned)offsetof(mch_ipaddr, addr));
    for (i = 0; i < sizeof entry; ++i)
        printf("%02x%c", bytes[i], i % 20 == 19 ? '\n' : ' ');
    fflush(stdout);
    return tarnel_invoke_fapi(MCH_OP_ADD, &entry);
}
