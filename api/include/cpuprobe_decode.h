/*
 * cpuprobe_decode: which x86 processor a machine has, from its CPUID
 * answers: vendor, brand and signature, microarchitecture and codename,
 * packages, cores and threads with how each count was found, hybrid core
 * types, every cache and who shares it, feature flags, declared and
 * measured clocks. The machine is this one (read live), a dump in any
 * format cpureport reads, or CPUID answers the host collected itself.
 *
 * A C99 interface; C++ hosts may use cpuprobe_decode.hpp over it.
 *
 * Conventions, said once for every function:
 *  - Every symbol begins cpuprobe_ (types, functions) or CPUPROBE_ (macros,
 *    constants). Strings are UTF-8 and NUL-terminated.
 *  - Every function that can fail returns a cpuprobe_status: CPUPROBE_OK,
 *    CPUPROBE_UNKNOWN (a fact the registers do not tell: the JSON's null;
 *    the output is left as it was), or a negative error. Output pointers are
 *    written only on CPUPROBE_OK. Nothing aborts, throws or prints.
 *  - Functions that read input (a dump, answers, this machine) take a
 *    cpuprobe_message, which may be NULL; on failure it holds one line
 *    saying why (for a dump, "LINE: reason"). Other failures are bad
 *    arguments, which cpuprobe_status_text() describes.
 *  - Ownership: an object made by a function named ..._read_..., ..._from_...
 *    or cpuprobe_measure_clock() belongs to the caller and is released by its
 *    own ..._free() function, once. A char * handed out through a char **
 *    parameter belongs to the caller and is released with cpuprobe_free().
 *    A const char * or const object handed out through a const ... **
 *    parameter belongs to the object it came from and lives as long as it.
 *    The library keeps no pointer to anything the caller passes.
 *  - Threads: there is no global state. Objects do not change once made, so
 *    any number of threads may call the const functions on one object at
 *    once; free an object only when no call on it is running. Reading this
 *    machine moves the calling thread from processor to processor and puts
 *    its affinity back before it returns.
 */
#ifndef CPUPROBE_DECODE_H
#define CPUPROBE_DECODE_H

#include <stddef.h>
#include <stdint.h>

#include "cpuprobe_features.h"

/* The interface's version: the major number changes only when a program
 * built against an older header could break (the shared library's SONAME,
 * libcpuprobe_decode.so.1, carries it); the minor number when functions
 * are added; the patch number for fixes. cpuprobe_version() is the number
 * of the library a program runs with. */
#define CPUPROBE_DECODE_VERSION_MAJOR 1
#define CPUPROBE_DECODE_VERSION_MINOR 0
#define CPUPROBE_DECODE_VERSION_PATCH 0
#define CPUPROBE_DECODE_VERSION \
    ((CPUPROBE_DECODE_VERSION_MAJOR << 16) | (CPUPROBE_DECODE_VERSION_MINOR << 8) | CPUPROBE_DECODE_VERSION_PATCH)

#if defined(_WIN32)
#if defined(CPUPROBE_DECODE_BUILDING)
#define CPUPROBE_DECODE_API __declspec(dllexport)
#elif defined(CPUPROBE_DECODE_STATIC)
#define CPUPROBE_DECODE_API
#else
#define CPUPROBE_DECODE_API __declspec(dllimport)
#endif
/* Spelled out so that a host compiled with /Gz or /Gr still calls us right. */
#define CPUPROBE_DECODE_CALL __cdecl
#else
#define CPUPROBE_DECODE_API __attribute__((visibility("default")))
#define CPUPROBE_DECODE_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Statuses and messages ---------------------------------------------- */

typedef enum cpuprobe_status {
    CPUPROBE_OK = 0,
    CPUPROBE_UNKNOWN = 1,      /* the registers do not tell this fact */
    CPUPROBE_E_ARGUMENT = -1,  /* a NULL where an object or output is needed, an index or
                                  constant out of range, a size or count beyond the bounds */
    CPUPROBE_E_NOT_FOUND = -2, /* a feature name this library does not know */
    CPUPROBE_E_DUMP = -3,      /* the text or answers are no machine this library reads */
    CPUPROBE_E_IO = -4,        /* a file or folder could not be read */
    CPUPROBE_E_LIVE = -5,      /* this machine cannot be read here (on Windows: cpuprobe.dll
                                  missing or unusable) */
    CPUPROBE_E_MEMORY = -6,    /* out of memory */
    CPUPROBE_E_INTERNAL = -7   /* a fault of this library: please report it */
} cpuprobe_status;

/* What a status means, in a few words ("an argument is NULL or out of
 * range"); never NULL, also for values this version does not know. */
CPUPROBE_DECODE_API const char *CPUPROBE_DECODE_CALL cpuprobe_status_text(cpuprobe_status status);

/* Why input could not be used, for the host to show and to sort: the
 * whole line, and its parts. Every string is NUL-terminated, cut to fit. */
#define CPUPROBE_MESSAGE_SIZE 512
#define CPUPROBE_FILE_NAME_SIZE 256
typedef struct cpuprobe_message {
    char text[CPUPROBE_MESSAGE_SIZE];   /* one line: "12: reason", "pu3:12: reason", or the reason alone;
                                           "" when there is nothing to say */
    char reason[CPUPROBE_MESSAGE_SIZE]; /* the reason alone */
    unsigned line;                      /* the line of a dump it is about; 0 when on none */
    char file[CPUPROBE_FILE_NAME_SIZE]; /* in a folder dump, the file it is about ("pu3"); "" otherwise */
} cpuprobe_message;

/* ---- Version ------------------------------------------------------------ */

/* CPUPROBE_DECODE_VERSION of the library running, and the same as text ("1.0.0"). */
CPUPROBE_DECODE_API unsigned long CPUPROBE_DECODE_CALL cpuprobe_version(void);
CPUPROBE_DECODE_API const char *CPUPROBE_DECODE_CALL cpuprobe_version_text(void);

/* ---- Getting a machine -------------------------------------------------- */

/* One machine: every logical processor's CPUID answers (and, read live,
 * where the operating system placed each), the problems found reading it,
 * and everything decoding says of it. */
typedef struct cpuprobe_machine cpuprobe_machine;

/* What reading one dump gives: one machine or more (our own format can hold
 * several), each owned by the dump. */
typedef struct cpuprobe_dump cpuprobe_dump;

/* This machine, read live: every logical processor the operating system
 * lists, each read while the thread runs on it (CPUPROBE_LIVE_THIS_PROCESSOR:
 * only the one the calling thread is on). On Windows through cpuprobe.dll:
 * `probe_library` is its full path, or NULL for the cpuprobe.dll beside
 * this library. Elsewhere `probe_library` is ignored: the library executes
 * CPUID itself. A processor the process may not run on is listed, unread. */
#define CPUPROBE_LIVE_EVERY_PROCESSOR 0u
#define CPUPROBE_LIVE_THIS_PROCESSOR 1u
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_read_live(const char *probe_library, unsigned flags,
                                                                            cpuprobe_machine **machine,
                                                                            cpuprobe_message *message);

/* A dump's text, `size` bytes (it need not end in NUL), in any format
 * cpureport --input reads (docs/cpureport.md). Lines it could not use are
 * each machine's problems; a text no machine can be read from is
 * CPUPROBE_E_DUMP. Beyond CPUPROBE_MAX_DUMP_BYTES a text is refused unread. */
#define CPUPROBE_MAX_DUMP_BYTES (64u * 1024u * 1024u)
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_read_dump(const char *text, size_t size,
                                                                            cpuprobe_dump **dump,
                                                                            cpuprobe_message *message);

/* A dump read by path (UTF-8): a file in any of those formats, or a folder
 * holding hwloc-gather-cpuid's dump of one machine (one file per logical
 * processor). What cannot hold a dump is refused before anything is read
 * from it (a folder of other files, a device, a pipe), as is anything that
 * cannot be read: CPUPROBE_E_IO, the message naming why. A file or folder
 * that was read and holds no machine is CPUPROBE_E_DUMP, as for
 * cpuprobe_read_dump(). */
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_read_dump_path(const char *path, cpuprobe_dump **dump,
                                                                                 cpuprobe_message *message);

/* The machines of a dump, in the order the text gives them. */
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_dump_machine_count(const cpuprobe_dump *dump,
                                                                                     size_t *count);
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_dump_machine(const cpuprobe_dump *dump, size_t index,
                                                                               const cpuprobe_machine **machine);
CPUPROBE_DECODE_API void CPUPROBE_DECODE_CALL cpuprobe_dump_free(cpuprobe_dump *dump);

/* CPUID answers the host collected itself: for each logical processor, the
 * answers to (leaf, subleaf), in any order; with no answers, a processor
 * the host lists but could not read. Give every leaf and subleaf the
 * processor defines (cpuprobe_record_answers() walks them): a leaf missing
 * is unknown, not zeros. `placed`: the host knows where the operating
 * system placed the processor (its group, package and core numbers, in
 * the operating system's own numbering). */
typedef struct cpuprobe_answer {
    uint32_t leaf, subleaf;
    uint32_t eax, ebx, ecx, edx;
} cpuprobe_answer;

typedef struct cpuprobe_processor {
    uint32_t number; /* the host's number for it, e.g. the operating system's */
    const cpuprobe_answer *answers;
    size_t answer_count;
    int placed; /* nonzero: group, package and core hold the operating system's placement */
    uint32_t group, package, core;
} cpuprobe_processor;

/* The bounds on answers: more processors or answers than these are refused. */
#define CPUPROBE_MAX_PROCESSORS 8192u
#define CPUPROBE_MAX_ANSWERS 4096u /* per processor */

CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_from_answers(
    const cpuprobe_processor *processors, size_t count, cpuprobe_machine **machine, cpuprobe_message *message);

/* Executes CPUID for `leaf` and `subleaf` on the processor the host means
 * and stores EAX, EBX, ECX, EDX in registers[0..3]; for example a wrapper of
 * cpuprobe.dll's cpuid export. */
typedef void(CPUPROBE_DECODE_CALL *cpuprobe_cpuid_fn)(void *context, uint32_t leaf, uint32_t subleaf,
                                                      uint32_t registers[4]);

/* Asks `cpuid` every leaf and subleaf a processor defines, each once, by
 * the rules its vendor documents, and stores the answers in `answers`
 * (room for `capacity`; CPUPROBE_MAX_ANSWERS is always enough), their
 * number in *count. With too little room, CPUPROBE_E_ARGUMENT, and *count
 * is the room needed. Call it on the thread that runs on the processor. */
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_record_answers(cpuprobe_cpuid_fn cpuid, void *context,
                                                                                 cpuprobe_answer *answers,
                                                                                 size_t capacity, size_t *count);

CPUPROBE_DECODE_API void CPUPROBE_DECODE_CALL cpuprobe_machine_free(cpuprobe_machine *machine);

/* ---- Who made it and which it is ---------------------------------------- */

/* The name a dump gives the machine ("" when it gives none). */
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_name(const cpuprobe_machine *machine,
                                                                               const char **name);
/* "Intel", "AMD", "Hygon", "Centaur", "Zhaoxin", "VIA", else the vendor text trimmed. */
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_vendor(const cpuprobe_machine *machine,
                                                                                 const char **vendor);
/* Leaf 0's twelve characters, as given ("GenuineIntel"). */
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_vendor_id(const cpuprobe_machine *machine,
                                                                                    const char **vendor_id);
/* Leaves 0x80000002-4, trimmed; "" when the processor has none. */
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_brand(const cpuprobe_machine *machine,
                                                                                const char **brand);
/* The cores' microarchitecture ("Zen 4"; on hybrid parts each core type's,
 * joined: "Golden Cove + Gracemont") and the codename of the die or product
 * ("Raphael"); CPUPROBE_UNKNOWN where the registers do not tell. */
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_uarch(const cpuprobe_machine *machine,
                                                                                const char **uarch);
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_codename(const cpuprobe_machine *machine,
                                                                                   const char **codename);
/* Family, model and stepping as displayed (extended fields added);
 * CPUPROBE_UNKNOWN without leaf 1. Any output may be NULL. */
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_signature(const cpuprobe_machine *machine,
                                                                                    unsigned *family, unsigned *model,
                                                                                    unsigned *stepping);
/* The highest basic and extended leaves (0 when there are no extended ones). Either output may be NULL. */
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_max_leaves(const cpuprobe_machine *machine,
                                                                                     uint32_t *basic,
                                                                                     uint32_t *extended);
/* Whether the processor says a hypervisor runs it (leaf 1 ECX bit 31), and
 * the hypervisor's vendor text (leaf 0x40000000); *name is NULL when none
 * runs it or it gives no text. Either output may be NULL. */
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_hypervisor(const cpuprobe_machine *machine,
                                                                                     int *present, const char **name);

/* ---- How many --------------------------------------------------------- */

typedef enum cpuprobe_count {
    CPUPROBE_PACKAGES = 0,           /* in the machine */
    CPUPROBE_CORES = 1,              /* per package, of every core type */
    CPUPROBE_LOGICAL_PROCESSORS = 2, /* per package, of every core type */
    CPUPROBE_PROCESSORS_READ = 3,    /* logical processors whose CPUID the source holds */
    CPUPROBE_PROCESSORS_UNREAD = 4   /* listed by the operating system but out of the reader's reach */
} cpuprobe_count;

/* How the counts were found, best first. */
typedef enum cpuprobe_basis {
    CPUPROBE_BASIS_OS = 0,       /* the operating system's placement of every logical processor */
    CPUPROBE_BASIS_APIC_IDS = 1, /* the APIC IDs of a dump that holds every logical processor */
    CPUPROBE_BASIS_DECLARED = 2, /* what one processor's topology leaves declare */
    CPUPROBE_BASIS_MAXIMUM = 3   /* parts without leaf 0xB: the most their ID fields allow */
} cpuprobe_basis;

/* CPUPROBE_UNKNOWN for a count no source tells (packages, for instance,
 * from a dump of one processor). */
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_count(const cpuprobe_machine *machine,
                                                                                cpuprobe_count which, unsigned *value);
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_basis(const cpuprobe_machine *machine,
                                                                                cpuprobe_basis *basis);

/* Hybrid parts: the kinds of core, performance first; none on other parts.
 * A core type is named "performance", "efficiency", "low-power efficiency",
 * or "type 0xNN" / "AMD type N" for one this library does not know. */
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL
cpuprobe_machine_core_type_count(const cpuprobe_machine *machine, size_t *count);
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_core_type_name(const cpuprobe_machine *machine,
                                                                                 size_t core_type, const char **name);
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_core_type_uarch(const cpuprobe_machine *machine,
                                                                                  size_t core_type, const char **uarch);
/* CPUPROBE_CORES or CPUPROBE_LOGICAL_PROCESSORS of this type in one package. */
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_core_type_count(const cpuprobe_machine *machine,
                                                                                  size_t core_type,
                                                                                  cpuprobe_count which,
                                                                                  unsigned *value);

/* ---- Caches ------------------------------------------------------------- */

typedef enum cpuprobe_cache_type {
    CPUPROBE_CACHE_DATA = 1,
    CPUPROBE_CACHE_INSTRUCTION = 2,
    CPUPROBE_CACHE_UNIFIED = 3
} cpuprobe_cache_type;

/* One kind of cache. -1 where the registers do not tell. */
typedef struct cpuprobe_cache {
    unsigned level;
    cpuprobe_cache_type type;
    uint64_t size_bytes; /* one copy; AMD's L3 from 0x80000006 alone: the package's total, instances -1 */
    int32_t ways;        /* 0: fully associative */
    int32_t line_bytes;
    int32_t shared_by; /* logical processors on one copy */
    int32_t instances; /* copies in one package (or, for a core type, serving it) */
} cpuprobe_cache;

/* The caches of one package, each kind once (core_type CPUPROBE_PACKAGE),
 * or those one core type uses; by level, then data, instruction, unified. */
#define CPUPROBE_PACKAGE ((size_t)-1)
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_cache_count(const cpuprobe_machine *machine,
                                                                                      size_t core_type, size_t *count);
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_cache(const cpuprobe_machine *machine,
                                                                                size_t core_type, size_t index,
                                                                                cpuprobe_cache *cache);

/* ---- Features ----------------------------------------------------------- */

/* Whether the processor sets a feature flag, by constant (cpuprobe_features.h)
 * or by the name Linux gives it in /proc/cpuinfo ("avx2", "pni"): *has is 1
 * or 0. An unknown constant is CPUPROBE_E_ARGUMENT, an unknown name
 * CPUPROBE_E_NOT_FOUND. */
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_has(const cpuprobe_machine *machine,
                                                                              cpuprobe_feature feature, int *has);
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_has_named(const cpuprobe_machine *machine,
                                                                                    const char *name, int *has);
/* Every flag set, sorted by name. */
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_feature_count(const cpuprobe_machine *machine,
                                                                                        size_t *count);
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_feature(const cpuprobe_machine *machine,
                                                                                  size_t index, const char **name);
/* A constant's name, and a name's constant. */
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_feature_name(cpuprobe_feature feature,
                                                                               const char **name);
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_feature_from_name(const char *name,
                                                                                    cpuprobe_feature *feature);

/* ---- Clocks ------------------------------------------------------------- */

/* The TSC's nominal rate the processor (or a hypervisor) declares, and
 * where it comes from ("cpuid 15h", "cpuid 15h + model crystal",
 * "hypervisor 40000010h"). Either output may be NULL. */
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_tsc_nominal(const cpuprobe_machine *machine,
                                                                                      double *mhz, const char **source);

typedef enum cpuprobe_declared_clock {
    CPUPROBE_BASE_MHZ = 0, /* leaf 0x16 */
    CPUPROBE_MAX_MHZ = 1,
    CPUPROBE_BUS_MHZ = 2
} cpuprobe_declared_clock;
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_declared_mhz(const cpuprobe_machine *machine,
                                                                                       cpuprobe_declared_clock which,
                                                                                       unsigned *mhz);
/* Whether the TSC runs at a constant rate in every state (0x80000007 EDX bit 8). */
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_invariant_tsc(const cpuprobe_machine *machine,
                                                                                        int *invariant);

/* The TSC's rate measured live over one second against the system's
 * reference clock (the performance counter on Windows, where cpuprobe.dll's
 * ProcSpeedCalc is asked for the same second; CLOCK_MONOTONIC_RAW on
 * Linux). `probe_library` as for cpuprobe_read_live(). Holds the calling
 * thread busy for the second. */
typedef struct cpuprobe_clock cpuprobe_clock;
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_measure_clock(const char *probe_library,
                                                                                cpuprobe_clock **clock,
                                                                                cpuprobe_message *message);
/* The bracketed estimate in MHz and its bound in ppm; CPUPROBE_UNKNOWN
 * when no estimate could be made. Either output may be NULL. */
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_clock_tsc_mhz(const cpuprobe_clock *clock,
                                                                                double *mhz, double *bound_ppm);
/* ProcSpeedCalc's answer for the same second; CPUPROBE_UNKNOWN where it was
 * not asked (not Windows) or had no counter. */
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_clock_proc_speed_calc(const cpuprobe_clock *clock,
                                                                                        double *mhz);
/* The clock the rate was measured against, by the name its system gives it:
 * "QueryPerformanceCounter" or "CLOCK_MONOTONIC_RAW"; CPUPROBE_UNKNOWN when
 * no reading was taken. */
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_clock_reference(const cpuprobe_clock *clock,
                                                                                  const char **reference);
/* Linux: the rate the kernel settled on for the TSC, and where it says so
 * ("sysfs tsc_freq_khz", "kernel log: refined calibration", ...);
 * CPUPROBE_UNKNOWN where the kernel gives none, and on Windows. Either
 * output may be NULL. */
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_clock_kernel_mhz(const cpuprobe_clock *clock,
                                                                                   double *mhz, const char **source);
CPUPROBE_DECODE_API void CPUPROBE_DECODE_CALL cpuprobe_clock_free(cpuprobe_clock *clock);

/* ---- What reading found wrong ------------------------------------------- */

/* What reading the machine found wrong, as cpureport warns of it: lines of
 * a dump that were left out or read with a guess, each with its line and,
 * in a folder dump, its file; then what decoding could only leave unknown
 * or take with a guess. The strings belong to the machine. */
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_problem_count(const cpuprobe_machine *machine,
                                                                                        size_t *count);
typedef struct cpuprobe_problem {
    const char *file;   /* in a folder dump, the file ("pu3"); "" otherwise */
    unsigned line;      /* the dump's line; 0 when on none */
    const char *reason; /* one line */
    int decoding;       /* nonzero: decoding's, about the answers as a whole; 0: reading's, about the text */
} cpuprobe_problem;
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_problem(const cpuprobe_machine *machine,
                                                                                  size_t index,
                                                                                  cpuprobe_problem *problem);

/* ---- Every field of every leaf ------------------------------------------ */

/* One field of one answer of the machine's first logical processor read,
 * in its vendor's terms, as cpureport --leaves prints it (docs/cpureport.md):
 * bits high..low of a register, named by the vendor's documents (or, for a
 * flag Linux shows, by Linux), its value, and that value in its unit. A
 * bit that is set but that no table documents for the vendor is a field of
 * its own, `reserved` nonzero, never dropped. The strings belong to the
 * machine. */
typedef struct cpuprobe_leaf_field {
    uint32_t leaf, subleaf;
    const char *reg; /* "eax", "ebx", "ecx", "edx" */
    unsigned high, low;
    uint32_t value;      /* bits high..low; for reserved bits, the set bits in place */
    const char *name;    /* "stepping", "pni", "reserved" */
    const char *meaning; /* "64 bytes", "unified", "yes"; a text field's characters as the register holds them */
    const char *source;  /* the document the field is from ("SDM", "APM", ...); "" for reserved bits */
    int reserved;
} cpuprobe_leaf_field;

/* Every field of every leaf and subleaf, in (leaf, subleaf) order. */
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL
cpuprobe_machine_leaf_field_count(const cpuprobe_machine *machine, size_t *count);
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_leaf_field(const cpuprobe_machine *machine,
                                                                                     size_t index,
                                                                                     cpuprobe_leaf_field *field);

/* ---- Whole reports ------------------------------------------------------ */

/* The report as cpureport --json writes it (docs/cpureport.md: one line of
 * JSON ending in '\n'), and as its text report. `source` is the file the
 * machine came from, as the host names it (a path, "-" for standard
 * input), or NULL; the JSON's "file" is it, and its "source" (and the text
 * report's) is it followed by " (NAME)" for a machine its dump names. A
 * machine read live has no file: it is "live", or the `source` given.
 * `clock` is a measurement to report, or NULL. */
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_json(const cpuprobe_machine *machine,
                                                                               const char *source,
                                                                               const cpuprobe_clock *clock,
                                                                               char **json);
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_text(const cpuprobe_machine *machine,
                                                                               const char *source,
                                                                               const cpuprobe_clock *clock,
                                                                               char **text);

/* cpureport --leaves's text: every answer of the first logical processor
 * read, field by field; `source` as cpuprobe_machine_json() takes it. */
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_leaves_text(const cpuprobe_machine *machine,
                                                                                      const char *source, char **text);

/* The record cpureport --json writes for a dump it cannot read, one line
 * ending in '\n' (docs/cpureport.md): `source` is the dump's file as the
 * host names it (the record's "source" and "file"), the error the
 * message's reason, line and file (its text is not read). */
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_error_json(const char *source,
                                                                             const cpuprobe_message *message,
                                                                             char **json);

/* Every answer the machine holds, as a dump that cpuprobe_read_dump() and
 * cpureport --input read back to the same machine: in cpureport --raw's
 * format, preceded by a "# machine: NAME" line where `name` is not NULL
 * (control characters shown as '?'), so that several machines can share one
 * file; or in the raw format of Todd Allen's cpuid tool (cpuid -r), which
 * that tool reads with cpuid -f and which holds no placement and no name. */
typedef enum cpuprobe_dump_format {
    CPUPROBE_DUMP_OWN = 0,       /* cpureport --raw's format (docs/cpureport.md) */
    CPUPROBE_DUMP_CPUID_TOOL = 1 /* cpuid -r's format, as cpureport --raw=cpuid writes it */
} cpuprobe_dump_format;
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_machine_write_dump(const cpuprobe_machine *machine,
                                                                                     cpuprobe_dump_format format,
                                                                                     const char *name, char **text);

/* Windows: the version in cpuprobe.dll's version resource ("3.0.5001.0"),
 * `probe_library` as for cpuprobe_read_live(); CPUPROBE_UNKNOWN when it has
 * none, CPUPROBE_E_LIVE (the message says why) when it cannot be used.
 * Elsewhere there is no cpuprobe.dll: CPUPROBE_UNKNOWN. */
CPUPROBE_DECODE_API cpuprobe_status CPUPROBE_DECODE_CALL cpuprobe_probe_library_version(const char *probe_library,
                                                                                        char **version,
                                                                                        cpuprobe_message *message);

/* Releases a string this library handed out through a char ** parameter; NULL is ignored. */
CPUPROBE_DECODE_API void CPUPROBE_DECODE_CALL cpuprobe_free(char *text);

#ifdef __cplusplus
}
#endif

#endif /* CPUPROBE_DECODE_H */
