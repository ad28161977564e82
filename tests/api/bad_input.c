/* Every entry point of cpuprobe_decode under bad input, from C as a host
 * calls it: NULL where an object or output is needed, text that is cut
 * short, binary, empty, huge or whose size lies, answers that contradict
 * themselves, indexes and constants out of range. Each must give its error
 * status and, where the function takes one, a one-line message; nothing
 * crashes, aborts or writes to the console (the sanitizers watch natively).
 * Prints one line per failed expectation and exits 1 if there was any. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "cpuprobe_decode.h"

/* Counts failed expectations. main turns any nonzero count into exit status 1. */
static int failures;

/* Records a failure and carries on, so one broken case never hides the ones after it. */
static void expect(int ok, const char *what) {
    if (!ok) {
        printf("FAILED: %s\n", what);
        ++failures;
    }
}

/* A message says something, on one line, and fits its buffer. */
static int one_line(const cpuprobe_message *m) {
    /* The message must be non-empty, end inside the CPUPROBE_MESSAGE_SIZE buffer, and hold no
       newline. */
    size_t n = strlen(m->text);
    if (n == 0 || n >= CPUPROBE_MESSAGE_SIZE) return 0;
    return strchr(m->text, '\n') == NULL;
}

/* Three dump lines, each a leaf and subleaf followed by four register values in hex. The cases
   pass sizeof kDump - 1 so that the terminating NUL is not counted as dump text. */
static const char kDump[] =
    "CPUID 00000000.0: 0000000d 756e6547 6c65746e 49656e69\n"
    "CPUID 00000001.0: 000306a9 00100800 7fbae3ff bfebfbff\n"
    "CPUID 80000000.0: 80000008 00000000 00000000 00000000\n";

static void reading_dumps(void) {
    /* Bytes with an embedded zero and no line structure, passed with their exact size. This checks
       that the reader stops on bytes rather than on a NUL. */
    static const char binary[] = {0x7f, 'E', 'L', 'F', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    /* Each row gives the input and the status it must produce. NULL text is a dump error when the
       size is 0 but an argument error when it is 10. Sizes of (size_t)-1 or the bound plus one are
       refused as arguments before any text is read. Cutting 20 bytes from the front stops inside
       the first line and fails. Dropping the last 10 bytes only truncates the third line, and the
       read still succeeds. */
    static const struct {
        const char *what;
        const char *text;
        size_t size;
        cpuprobe_status status;
    } cases[] = {
        {"NULL text with a size", NULL, 10, CPUPROBE_E_ARGUMENT},
        {"NULL text, no size", NULL, 0, CPUPROBE_E_DUMP},
        {"empty text", "", 0, CPUPROBE_E_DUMP},
        {"binary data", binary, sizeof binary, CPUPROBE_E_DUMP},
        {"prose", "hello, world\nthis is not a dump\n", 31, CPUPROBE_E_DUMP},
        {"a dump cut inside its first line", kDump, 20, CPUPROBE_E_DUMP},
        {"a size that claims 8 EiB", kDump, (size_t)-1, CPUPROBE_E_ARGUMENT},
        {"a size past the bound", kDump, (size_t)CPUPROBE_MAX_DUMP_BYTES + 1, CPUPROBE_E_ARGUMENT},
        {"a whole dump", kDump, sizeof kDump - 1, CPUPROBE_OK},
        {"a dump cut in its last line", kDump, sizeof kDump - 10, CPUPROBE_OK},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        /* Starting at NULL lets the refused-read branch check that the output was never written. */
        cpuprobe_dump *dump = NULL;
        /* The message is left uninitialised on purpose, so the read has to fill it on success as
           well as on failure before it is inspected. */
        cpuprobe_message message;
        const cpuprobe_status status = cpuprobe_read_dump(cases[i].text, cases[i].size, &dump, &message);
        expect(status == cases[i].status, cases[i].what);
        if (status == CPUPROBE_OK) {
            expect(dump != NULL, "a dump read gives a dump");
            expect(message.text[0] == '\0', "a dump read leaves the message empty");
        } else {
            expect(dump == NULL, "a refused dump leaves the output alone");
            expect(one_line(&message), cases[i].what);
        }
        /* The dump is freed on both outcomes, including when it is NULL after a refusal, so the
           free function must accept NULL. */
        cpuprobe_dump_free(dump);
    }
    {
        cpuprobe_message message;
        /* A NULL output pointer must still produce a one-line message when a message buffer is
           given. */
        expect(cpuprobe_read_dump(kDump, sizeof kDump - 1, NULL, &message) == CPUPROBE_E_ARGUMENT,
               "no place for the dump");
        expect(one_line(&message), "no place for the dump says so");
        cpuprobe_dump *dump = NULL;
        /* A NULL message pointer is allowed. The dump read here also feeds the index checks that
           follow. */
        expect(cpuprobe_read_dump(kDump, sizeof kDump - 1, &dump, NULL) == CPUPROBE_OK, "the message is optional");
        const cpuprobe_machine *machine = NULL;
        size_t count = 0;
        /* kDump describes a single machine, so index 1 is one past the end. */
        expect(cpuprobe_dump_machine_count(dump, &count) == CPUPROBE_OK && count == 1, "one machine");
        expect(cpuprobe_dump_machine(dump, 1, &machine) == CPUPROBE_E_ARGUMENT, "machine index past the end");
        expect(cpuprobe_dump_machine(dump, 0, NULL) == CPUPROBE_E_ARGUMENT, "machine output NULL");
        expect(cpuprobe_dump_machine(NULL, 0, &machine) == CPUPROBE_E_ARGUMENT, "dump NULL");
        expect(cpuprobe_dump_machine_count(NULL, &count) == CPUPROBE_E_ARGUMENT, "count of no dump");
        cpuprobe_dump_free(dump);
        /* Freeing a NULL dump is expected to do nothing. */
        cpuprobe_dump_free(NULL);
    }
}

static void from_answers(void) {
    /* Each answer is a leaf, a subleaf, then four register values. This set gives leaf 0 and leaf
       1. */
    static const cpuprobe_answer good[] = {{0, 0, 0xd, 0x756e6547, 0x6c65746e, 0x49656e69},
                                           {1, 0, 0x306a9, 0x100800, 0, 0}};
    /* Only leaf 1, so the processor cannot be identified. */
    static const cpuprobe_answer no_leaf0[] = {{1, 0, 0x306a9, 0, 0, 0}};
    /* Leaf 0, subleaf 0 appears twice with different values, which contradicts itself and must be
       a dump error. */
    static const cpuprobe_answer twice[] = {{0, 0, 0xd, 0x756e6547, 0x6c65746e, 0x49656e69}, {0, 0, 0xe, 0, 0, 0}};
    /* Zeroed so that every field the cases don't set starts at zero. Only processors[0] is filled
       in; the second slot is never set. */
    cpuprobe_processor processors[2];
    memset(processors, 0, sizeof processors);
    static const struct {
        const char *what;
        const cpuprobe_answer *answers;
        size_t answer_count;
        size_t processor_count;
        cpuprobe_status status;
    } cases[] = {
        {"a processor with leaf 0 and 1", good, 2, 1, CPUPROBE_OK},
        {"no processors", good, 2, 0, CPUPROBE_E_ARGUMENT},
        {"more processors than the bound", good, 2, CPUPROBE_MAX_PROCESSORS + 1, CPUPROBE_E_ARGUMENT},
        {"more answers than the bound", good, CPUPROBE_MAX_ANSWERS + 1, 1, CPUPROBE_E_ARGUMENT},
        {"answers NULL with a count", NULL, 2, 1, CPUPROBE_E_ARGUMENT},
        {"no processor read", NULL, 0, 1, CPUPROBE_E_DUMP},
        {"a processor without leaf 0", no_leaf0, 1, 1, CPUPROBE_E_DUMP},
        {"one leaf given twice, differently", twice, 2, 1, CPUPROBE_E_DUMP},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        /* Reset for each case so that one row's answers never carry over into the next. */
        processors[0].answers = cases[i].answers;
        processors[0].answer_count = cases[i].answer_count;
        cpuprobe_machine *machine = NULL;
        cpuprobe_message message;
        /* A count beyond the array is only ever compared with the bound, never read. */
        const cpuprobe_status status =
            cpuprobe_machine_from_answers(processors, cases[i].processor_count, &machine, &message);
        expect(status == cases[i].status, cases[i].what);
        /* A refusal must leave the output NULL and explain itself in one line. */
        if (status != CPUPROBE_OK) expect(one_line(&message) && machine == NULL, cases[i].what);
        cpuprobe_machine_free(machine);
    }
    /* Neither a NULL output nor a NULL array is accepted, even when no message is wanted. */
    expect(cpuprobe_machine_from_answers(processors, 1, NULL, NULL) == CPUPROBE_E_ARGUMENT, "no place for the machine");
    expect(cpuprobe_machine_from_answers(NULL, 1, NULL, NULL) == CPUPROBE_E_ARGUMENT, "no processors at all");
}

static void CPUPROBE_DECODE_CALL zeros(void *context, uint32_t leaf, uint32_t subleaf, uint32_t registers[4]) {
    (void)context;
    (void)leaf;
    (void)subleaf;
    registers[0] = registers[1] = registers[2] = registers[3] = 0;
}

/* Room for four answers, more than the two that a zero-answering processor yields. */
static void recording(void) {
    cpuprobe_answer answers[4];
    size_t count = 0;
    expect(cpuprobe_record_answers(NULL, NULL, answers, 4, &count) == CPUPROBE_E_ARGUMENT, "no cpuid function");
    expect(cpuprobe_record_answers(zeros, NULL, NULL, 4, &count) == CPUPROBE_E_ARGUMENT, "answers NULL with room");
    expect(cpuprobe_record_answers(zeros, NULL, answers, 4, NULL) == CPUPROBE_E_ARGUMENT, "count NULL");
    /* A processor that answers zeros everywhere has leaf 0 and 0x80000000 to record. */
    expect(cpuprobe_record_answers(zeros, NULL, answers, 0, &count) == CPUPROBE_E_ARGUMENT && count == 2,
           "too little room says how much is needed");
    /* With enough room the call succeeds and reports the two answers it wrote. */
    expect(cpuprobe_record_answers(zeros, NULL, answers, 4, &count) == CPUPROBE_OK && count == 2, "room enough");
}

/* Every accessor: a NULL machine, and a NULL output, are errors. */
static void accessors(const cpuprobe_machine *m) {
    /* One output of each type, shared by all the calls. Only the status codes are checked, never
       the values. */
    const char *text = NULL;
    unsigned number = 0;
    int flag = 0;
    size_t count = 0;
    double mhz = 0;
    cpuprobe_cache cache;
    cpuprobe_basis basis;
    cpuprobe_feature feature;
    char *out = NULL;

    /* Every text accessor has this signature, so the six can be tested in a single loop. */
    typedef cpuprobe_status(CPUPROBE_DECODE_CALL * text_fn)(const cpuprobe_machine *, const char **);
    const text_fn texts[] = {cpuprobe_machine_name,  cpuprobe_machine_vendor, cpuprobe_machine_vendor_id,
                             cpuprobe_machine_brand, cpuprobe_machine_uarch,  cpuprobe_machine_codename};
    for (size_t i = 0; i < sizeof texts / sizeof texts[0]; ++i) {
        expect(texts[i](NULL, &text) == CPUPROBE_E_ARGUMENT, "a text of no machine");
        expect(texts[i](m, NULL) == CPUPROBE_E_ARGUMENT, "a text into NULL");
    }
    expect(cpuprobe_machine_signature(NULL, &number, &number, &number) == CPUPROBE_E_ARGUMENT, "signature");
    expect(cpuprobe_machine_max_leaves(NULL, NULL, NULL) == CPUPROBE_E_ARGUMENT, "max leaves");
    expect(cpuprobe_machine_hypervisor(NULL, &flag, &text) == CPUPROBE_E_ARGUMENT, "hypervisor");
    /* 99 is not a count constant, so the call must refuse it even with a valid machine. */
    expect(cpuprobe_machine_count(m, (cpuprobe_count)99, &number) == CPUPROBE_E_ARGUMENT, "a count there is not");
    expect(cpuprobe_machine_count(m, CPUPROBE_CORES, NULL) == CPUPROBE_E_ARGUMENT, "a count into NULL");
    expect(cpuprobe_machine_basis(NULL, &basis) == CPUPROBE_E_ARGUMENT, "basis");
    expect(cpuprobe_machine_core_type_count(m, NULL) == CPUPROBE_E_ARGUMENT, "core types into NULL");
    /* The sample machine declares no core types, so index 0 is already out of range. */
    expect(cpuprobe_core_type_name(m, 0, &text) == CPUPROBE_E_ARGUMENT, "a core type of a part without");
    expect(cpuprobe_core_type_count(m, 0, CPUPROBE_CORES, &number) == CPUPROBE_E_ARGUMENT, "cores of no type");
    /* CPUPROBE_PACKAGE selects the package-wide caches. The value 7 names a core type the sample
       does not have. */
    expect(cpuprobe_machine_cache_count(m, 7, &count) == CPUPROBE_E_ARGUMENT, "caches of a core type there is not");
    expect(cpuprobe_machine_cache_count(m, CPUPROBE_PACKAGE, &count) == CPUPROBE_OK, "caches of the package");
    /* The count from the previous call serves as the first index past the end. */
    expect(cpuprobe_machine_cache(m, CPUPROBE_PACKAGE, count, &cache) == CPUPROBE_E_ARGUMENT, "a cache past the end");
    /* Both constant 0 and one far beyond the last feature are argument errors. */
    expect(cpuprobe_machine_has(m, (cpuprobe_feature)0, &flag) == CPUPROBE_E_ARGUMENT, "feature 0");
    expect(cpuprobe_machine_has(m, (cpuprobe_feature)100000, &flag) == CPUPROBE_E_ARGUMENT, "a feature past the end");
    /* An unknown name gives NOT_FOUND rather than an argument error, so a host can tell a bad call
       from an unfamiliar flag. */
    expect(cpuprobe_machine_has_named(m, "no such flag", &flag) == CPUPROBE_E_NOT_FOUND, "an unknown name");
    expect(cpuprobe_machine_has_named(m, NULL, &flag) == CPUPROBE_E_ARGUMENT, "a NULL name");
    expect(cpuprobe_machine_feature_count(m, &count) == CPUPROBE_OK, "feature count");
    expect(cpuprobe_machine_feature(m, count, &text) == CPUPROBE_E_ARGUMENT, "a feature past the end");
    expect(cpuprobe_feature_from_name("", &feature) == CPUPROBE_E_NOT_FOUND, "an empty feature name");
    expect(cpuprobe_feature_name((cpuprobe_feature)-5, &text) == CPUPROBE_E_ARGUMENT, "a negative constant");
    expect(cpuprobe_machine_tsc_nominal(NULL, &mhz, &text) == CPUPROBE_E_ARGUMENT, "nominal rate");
    expect(cpuprobe_machine_declared_mhz(m, (cpuprobe_declared_clock)9, &number) == CPUPROBE_E_ARGUMENT,
           "a declared clock there is not");
    expect(cpuprobe_machine_invariant_tsc(m, NULL) == CPUPROBE_E_ARGUMENT, "invariant TSC into NULL");
    expect(cpuprobe_machine_problem_count(NULL, &count) == CPUPROBE_E_ARGUMENT, "problems of no machine");
    cpuprobe_problem problem;
    /* 1000 is taken to be beyond whatever problems the sample yields. */
    expect(cpuprobe_machine_problem(m, 1000, &problem) == CPUPROBE_E_ARGUMENT, "a problem past the end");
    expect(cpuprobe_machine_problem(m, 0, NULL) == CPUPROBE_E_ARGUMENT, "a problem into NULL");
    cpuprobe_leaf_field field;
    expect(cpuprobe_machine_leaf_field_count(NULL, &count) == CPUPROBE_E_ARGUMENT, "leaf fields of no machine");
    /* The sample has at least one decoded field, so index count is a real end to step past. */
    expect(cpuprobe_machine_leaf_field_count(m, &count) == CPUPROBE_OK && count > 0, "leaf fields of the sample");
    expect(cpuprobe_machine_leaf_field(m, count, &field) == CPUPROBE_E_ARGUMENT, "a leaf field past the end");
    expect(cpuprobe_machine_leaf_field(m, 0, NULL) == CPUPROBE_E_ARGUMENT, "a leaf field into NULL");
    expect(cpuprobe_machine_leaves_text(m, NULL, NULL) == CPUPROBE_E_ARGUMENT, "leaves text into NULL");
    cpuprobe_place place;
    cpuprobe_cache_use use;
    expect(cpuprobe_machine_place_count(NULL, &count) == CPUPROBE_E_ARGUMENT, "places of no machine");
    expect(cpuprobe_machine_place_count(m, NULL) == CPUPROBE_E_ARGUMENT, "places into NULL");
    expect(cpuprobe_machine_place_count(m, &count) == CPUPROBE_OK && count > 0, "places of the sample");
    expect(cpuprobe_machine_place(m, count, &place) == CPUPROBE_E_ARGUMENT, "a place past the end");
    expect(cpuprobe_machine_place(m, 0, NULL) == CPUPROBE_E_ARGUMENT, "a place into NULL");
    /* Reading place 0 supplies its cache_count, which is then used as the first out-of-range cache
       index. */
    expect(cpuprobe_machine_place(m, 0, &place) == CPUPROBE_OK, "the first place");
    expect(cpuprobe_place_cache(m, count, 0, &use) == CPUPROBE_E_ARGUMENT, "a cache of a place past the end");
    expect(cpuprobe_place_cache(m, 0, place.cache_count, &use) == CPUPROBE_E_ARGUMENT, "a cache past the place's");
    expect(cpuprobe_place_cache(m, 0, 0, NULL) == CPUPROBE_E_ARGUMENT, "a place's cache into NULL");
    expect(cpuprobe_machine_svg(NULL, NULL, &out) == CPUPROBE_E_ARGUMENT, "SVG of no machine");
    expect(cpuprobe_machine_svg(m, NULL, NULL) == CPUPROBE_E_ARGUMENT, "SVG into NULL");
    expect(cpuprobe_machine_json(NULL, NULL, NULL, &out) == CPUPROBE_E_ARGUMENT, "JSON of no machine");
    expect(cpuprobe_machine_json(m, NULL, NULL, NULL) == CPUPROBE_E_ARGUMENT, "JSON into NULL");
    expect(cpuprobe_machine_text(m, NULL, NULL, NULL) == CPUPROBE_E_ARGUMENT, "text into NULL");
    /* 3 is not one of the dump formats. */
    expect(cpuprobe_machine_write_dump(m, (cpuprobe_dump_format)3, NULL, &out) == CPUPROBE_E_ARGUMENT,
           "a format there is not");
    expect(cpuprobe_machine_write_dump(m, CPUPROBE_DUMP_OWN, NULL, NULL) == CPUPROBE_E_ARGUMENT, "a dump into NULL");
    expect(cpuprobe_clock_tsc_mhz(NULL, &mhz, NULL) == CPUPROBE_E_ARGUMENT, "the rate of no clock");
    expect(cpuprobe_clock_reference(NULL, &text) == CPUPROBE_E_ARGUMENT, "the reference of no clock");
    expect(cpuprobe_clock_kernel_mhz(NULL, &mhz, &text) == CPUPROBE_E_ARGUMENT, "the kernel's rate of no clock");
    expect(cpuprobe_clock_proc_speed_calc(NULL, &mhz) == CPUPROBE_E_ARGUMENT, "ProcSpeedCalc of no clock");
    /* Every free function must accept NULL. */
    cpuprobe_machine_free(NULL);
    cpuprobe_clock_free(NULL);
    cpuprobe_free(NULL);
}

static void paths(void) {
    /* On Windows the /dev/null row is left out. */
    static const struct {
        const char *what;
        const char *path;
        cpuprobe_status status;
    } cases[] = {
        {"a file that is not there", "no/such/dump.txt", CPUPROBE_E_IO},
        {"a folder of no machine's dump", ".", CPUPROBE_E_IO},
#ifndef _WIN32
        {"a device", "/dev/null", CPUPROBE_E_IO},
#endif
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        cpuprobe_dump *dump = NULL;
        cpuprobe_message message;
        /* Each failure must leave the dump NULL and come with a one-line message. */
        expect(cpuprobe_read_dump_path(cases[i].path, &dump, &message) == cases[i].status && dump == NULL,
               cases[i].what);
        expect(one_line(&message), cases[i].what);
    }
    expect(cpuprobe_read_dump_path(NULL, NULL, NULL) == CPUPROBE_E_ARGUMENT, "no path, no place");
}

static void live(void) {
    cpuprobe_machine *machine = NULL;
    cpuprobe_clock *clock = NULL;
    cpuprobe_message message;
    expect(cpuprobe_read_live(NULL, 0, NULL, &message) == CPUPROBE_E_ARGUMENT, "no place for the live machine");
    expect(one_line(&message), "no place for the live machine says so");
    /* 6u sets flag bits the reader does not define; the output must remain NULL. */
    expect(cpuprobe_read_live(NULL, 6u, &machine, &message) == CPUPROBE_E_ARGUMENT && machine == NULL,
           "a flag there is not");
    expect(cpuprobe_measure_clock(NULL, NULL, &message) == CPUPROBE_E_ARGUMENT && clock == NULL,
           "no place for the clock");
#ifdef _WIN32
    /* A cpuprobe.dll that is not there: the live calls fail, saying which file. */
    expect(cpuprobe_read_live("Z:\\no\\such\\cpuprobe.dll", 0, &machine, &message) == CPUPROBE_E_LIVE &&
               machine == NULL && one_line(&message) && strstr(message.text, "cpuprobe.dll") != NULL,
           "a cpuprobe.dll that is not there");
#endif
}

/* The sections run in this order, and the accessor checks run last on a machine read from kDump
   with no message buffer. */
int main(void) {
    reading_dumps();
    paths();
    live();
    from_answers();
    recording();
    cpuprobe_dump *dump = NULL;
    const cpuprobe_machine *machine = NULL;
    /* The accessor checks need a real machine, so if the sample fails to read, that failure is
       counted instead of calling accessors. */
    if (cpuprobe_read_dump(kDump, sizeof kDump - 1, &dump, NULL) == CPUPROBE_OK &&
        cpuprobe_dump_machine(dump, 0, &machine) == CPUPROBE_OK) {
        accessors(machine);
    } else {
        expect(0, "the sample dump reads");
    }
    cpuprobe_dump_free(dump);
    /* Even an out-of-range status must get some non-empty text. */
    expect(strcmp(cpuprobe_status_text((cpuprobe_status)42), "") != 0, "a status text for any value");
    /* The library's version must equal the constant compiled in from the header. */
    expect(cpuprobe_version() == CPUPROBE_DECODE_VERSION, "the library is the header's version");
    if (failures) return 1;
    printf("bad input: every case gave its status\n");
    return 0;
}
