/* SPDX-License-Identifier: MIT */
/*
 * One multicast entry as the device's multicast library (libbrisolt) reads it,
 * and the library's three operations on it. Plain C, shared with the library.
 */
#ifndef TARNEL_MCH_ENTRY_H
#define TARNEL_MCH_ENTRY_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Address kinds held in mch_ipaddr.ip_type; not the AF_INET/AF_INET6 codes. */
enum { MCH_IP_V4 = 0, MCH_IP_V6 = 1 };

/* Operation codes understood by tarnel_invoke_fapi. */
enum { MCH_OP_ADD = 0, MCH_OP_MOD = 1, MCH_OP_DEL = 2 };

enum { MCH_IFNAME_SIZE = 20, MCH_ADDR_SIZE = 16, MCH_MAC_SIZE = 6 };

typedef struct mch_ipaddr {
    int32_t ip_type;             /* MCH_IP_V4 or MCH_IP_V6 */
    uint8_t addr[MCH_ADDR_SIZE]; /* network byte order; IPv4 uses bytes 0 to 3 */
} mch_ipaddr;

/* Integers are in the host's byte order; two tail bytes of padding stay zero. */
typedef struct mch_entry {
    char lan_ifname[MCH_IFNAME_SIZE]; /* NUL-terminated */
    char wan_ifname[MCH_IFNAME_SIZE]; /* NUL-terminated */
    mch_ipaddr grp_ip;
    mch_ipaddr src_ip;
    int32_t proto;
    int32_t sport;
    int32_t dport;
    uint8_t mac_addr[MCH_MAC_SIZE];
} mch_entry;

#ifdef __cplusplus
#define MCH_LAYOUT_CHECK(condition, message) static_assert(condition, message)
#else
#define MCH_LAYOUT_CHECK(condition, message) _Static_assert(condition, message)
#endif

/* The layout the library reads, held on every compiler and ABI that builds
 * tarnel. These check this header, not the library's own build. */
MCH_LAYOUT_CHECK(sizeof(mch_ipaddr) == 20, "mch_ipaddr is 20 bytes");
MCH_LAYOUT_CHECK(offsetof(mch_ipaddr, addr) == 4, "mch_ipaddr.addr at 4");
MCH_LAYOUT_CHECK(sizeof(mch_entry) == 100, "mch_entry is 100 bytes");
MCH_LAYOUT_CHECK(offsetof(mch_entry, wan_ifname) == 20, "wan_ifname at 20");
MCH_LAYOUT_CHECK(offsetof(mch_entry, grp_ip) == 40, "grp_ip at 40");
MCH_LAYOUT_CHECK(offsetof(mch_entry, src_ip) == 60, "src_ip at 60");
MCH_LAYOUT_CHECK(offsetof(mch_entry, proto) == 80, "proto at 80");
MCH_LAYOUT_CHECK(offsetof(mch_entry, sport) == 84, "sport at 84");
MCH_LAYOUT_CHECK(offsetof(mch_entry, dport) == 88, "dport at 88");
MCH_LAYOUT_CHECK(offsetof(mch_entry, mac_addr) == 92, "mac_addr at 92");

#undef MCH_LAYOUT_CHECK

/* Each borrows the entry for the duration of the call; the result is a status. */
int fapi_mch_add_entry(mch_entry *entry);
int fapi_mch_update_entry(mch_entry *entry);
int fapi_mch_del_entry(mch_entry *entry);

#ifdef __cplusplus
}
#endif

#endif
