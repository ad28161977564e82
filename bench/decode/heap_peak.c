/* Counts the bytes the C heap holds by standing in for malloc and its
 * family, forwarding each call to glibc's own allocator (its __libc_*
 * entry points, which glibc exports for exactly this) and adding or taking
 * away the usable size of each block. The executable is linked with
 * -rdynamic, so the shared libraries in the process (the decode library,
 * the peers, libstdc++'s operator new) call these too. */
#define _GNU_SOURCE
#include "heap_peak.h"

#include <errno.h>
#include <malloc.h>
#include <stdint.h>
#include <unistd.h>

extern void *__libc_malloc(size_t size);
extern void *__libc_calloc(size_t count, size_t size);
extern void *__libc_realloc(void *block, size_t size);
extern void *__libc_memalign(size_t alignment, size_t size);
extern void __libc_free(void *block);

static size_t held, peak, held_at_reset;

static void *counted(void *block) {
    if (block) {
        const size_t now = __atomic_add_fetch(&held, malloc_usable_size(block), __ATOMIC_RELAXED);
        size_t seen = __atomic_load_n(&peak, __ATOMIC_RELAXED);
        while (now > seen && !__atomic_compare_exchange_n(&peak, &seen, now, 1, __ATOMIC_RELAXED, __ATOMIC_RELAXED)) {
        }
    }
    return block;
}

static void uncount(void *block) {
    if (block) __atomic_sub_fetch(&held, malloc_usable_size(block), __ATOMIC_RELAXED);
}

void heap_peak_reset(void) {
    held_at_reset = __atomic_load_n(&held, __ATOMIC_RELAXED);
    __atomic_store_n(&peak, held_at_reset, __ATOMIC_RELAXED);
}

size_t heap_peak_since_reset(void) { return __atomic_load_n(&peak, __ATOMIC_RELAXED) - held_at_reset; }

void *malloc(size_t size) { return counted(__libc_malloc(size)); }
void *calloc(size_t count, size_t size) { return counted(__libc_calloc(count, size)); }
void free(void *block) {
    uncount(block);
    __libc_free(block);
}
void *realloc(void *block, size_t size) {
    /* Counted as a free and a new block; a failed realloc leaves the old one held. */
    const size_t old = block ? malloc_usable_size(block) : 0;
    void *moved = __libc_realloc(block, size);
    if (!moved && size) return NULL;
    __atomic_sub_fetch(&held, old, __ATOMIC_RELAXED);
    return counted(moved);
}
void *memalign(size_t alignment, size_t size) { return counted(__libc_memalign(alignment, size)); }
void *aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
int posix_memalign(void **out, size_t alignment, size_t size) {
    if (alignment < sizeof(void *) || (alignment & (alignment - 1))) return EINVAL;
    void *block = memalign(alignment, size);
    if (!block && size) return ENOMEM;
    *out = block;
    return 0;
}
void *valloc(size_t size) { return memalign((size_t)sysconf(_SC_PAGESIZE), size); }
void *pvalloc(size_t size) {
    const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    return memalign(page, (size + page - 1) / page * page);
}
