// SPDX-License-Identifier: MIT
// A test stand-in for safeclib's memset_s and strncpy_s, in the checked forms
// that safeclib's headers route the calls to. It follows safeclib's own
// behaviour for every argument these can be given, except the checks against
// the compiler's object sizes, which tarnel's exact sizes never fail: the
// same error codes, the destination emptied on a constraint violation, and
// the bytes after the copy's NUL cleared where safeclib is built to clear
// them (SAFECLIB_STR_NULL_SLACK). No constraint handler is called; safeclib's
// default one does nothing either.

#include <safe_mem_lib.h>
#include <safe_str_lib.h>

#include <cstddef>

namespace {

void fill(unsigned char *dest, rsize_t count, unsigned char value)
{
    for (rsize_t i = 0; i < count; ++i)
        dest[i] = value;
}

// What safeclib leaves in a string destination after a constraint violation,
// and after the NUL that ends a copy: zeros to the end, or the NUL alone.
// TARNEL_STANDIN_WITHOUT_NULL_SLACK builds it as a safeclib configured
// without SAFECLIB_STR_NULL_SLACK, whatever the headers say.
void clear_string(char *dest, rsize_t dmax)
{
#if defined(SAFECLIB_STR_NULL_SLACK) && !defined(TARNEL_STANDIN_WITHOUT_NULL_SLACK)
    fill(reinterpret_cast<unsigned char *>(dest), dmax, 0);
#else
    static_cast<void>(dmax);
    *dest = '\0';
#endif
}

} // namespace

extern "C" errno_t _memset_s_chk(void *dest, rsize_t dmax, int value, rsize_t n,
                                 const size_t /*destbos*/)
{
    if (dest == nullptr)
        return ESNULLP;
    if (n == 0)
        return EOK;
    auto *bytes = static_cast<unsigned char *>(dest);
    if (dmax > RSIZE_MAX_MEM)
        return ESLEMAX;
    if (n > RSIZE_MAX_MEM) {
        fill(bytes, dmax, static_cast<unsigned char>(value));
        return ESLEMAX;
    }
    if (value < 0 || value > 255)
        return ESLEMAX;
    // As C11 has it: the whole destination is still set.
    if (n > dmax) {
        fill(bytes, dmax, static_cast<unsigned char>(value));
        return ESNOSPC;
    }
    fill(bytes, n, static_cast<unsigned char>(value));
    return EOK;
}

extern "C" errno_t _strncpy_s_chk(char *dest, rsize_t dmax, const char *src, rsize_t slen,
                                  const size_t /*destbos*/, const size_t /*srcbos*/)
{
    if (dest == nullptr)
        return ESNULLP;
    if (dmax == 0)
        return ESZEROL;
    if (dmax > RSIZE_MAX_STR)
        return ESLEMAX;
    if (src == nullptr) {
        clear_string(dest, dmax);
        return ESNULLP;
    }
    if (slen == 0) {
        *dest = '\0';
        return EOK;
    }
    if (slen > RSIZE_MAX_STR) {
        clear_string(dest, dmax);
        return ESLEMAX;
    }
    // Overlap is found as the copy reaches the other string's start, as
    // safeclib finds it.
    char *const start = dest;
    const rsize_t size = dmax;
    const bool dest_first = dest < src;
    const void *const bumper = dest_first ? static_cast<const void *>(src) : dest;
    while (dmax > 0) {
        if ((dest_first ? static_cast<const void *>(dest) : src) == bumper) {
            clear_string(start, size);
            return ESOVRLP;
        }
        if (slen == 0 || *src == '\0') {
            clear_string(dest, dmax);
            return EOK;
        }
        *dest = *src;
        --dmax;
        --slen;
        ++dest;
        ++src;
    }
    clear_string(start, size);
    return ESNOSPC;
}
