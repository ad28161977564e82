/* Reads dump.txt in the current folder through cpuprobe_decode.lib and
 * prints what examples/decode/dump_report prints of each machine's vendor,
 * cores and caches, in the same words, so the tests hold both to
 * cpureport's JSON. Written without a C runtime, as none exists for this
 * target on the build machines: its own entry point, KERNEL32 for the file,
 * output and exit. */
#include <cpuprobe_decode.h>

typedef void *HANDLE;
__declspec(dllimport) HANDLE __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) HANDLE
    __stdcall CreateFileA(const char *name, unsigned long access, unsigned long share, void *security,
                          unsigned long disposition, unsigned long flags, HANDLE template_file);
__declspec(dllimport) int __stdcall ReadFile(HANDLE file, void *data, unsigned long size, unsigned long *read,
                                             void *overlapped);
__declspec(dllimport) int __stdcall WriteFile(HANDLE file, const void *data, unsigned long size, unsigned long *written,
                                              void *overlapped);
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(unsigned int code);

#define STD_OUTPUT_HANDLE ((unsigned long)-11)
#define GENERIC_READ 0x80000000ul
#define FILE_SHARE_READ 1ul
#define OPEN_EXISTING 3ul
#define INVALID_HANDLE_VALUE ((HANDLE) ~(size_t)0)

static char dump_text[1 << 20]; /* the corpus's largest dump is 150 KB */
static char out[1 << 16];
static unsigned long used;

static void append_text(const char *text) {
    while (*text && used < sizeof out) {
        out[used++] = *text++;
    }
}

/* 32 bits: a 64-bit division would call the C runtime's helper on x86. */
static void append_number(unsigned long value) {
    char digits[10];
    int count = 0;
    do {
        digits[count++] = (char)('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0 && used < sizeof out) {
        out[used++] = digits[--count];
    }
}

/* -1 means the registers do not tell. */
static void append_field(const char *label, long long value) {
    append_text(", ");
    append_text(label);
    if (value < 0) {
        append_text(" unknown");
    } else {
        append_text(" ");
        append_number((unsigned long)value);
    }
}

static void append_machine(const cpuprobe_machine *machine) {
    static const char *const types[] = {"", "data", "instruction", "unified"};
    const char *vendor = "";
    unsigned cores = 0;
    size_t count = 0, i;

    cpuprobe_machine_vendor(machine, &vendor);
    append_text("vendor: ");
    append_text(vendor);
    append_text("\ncores per package: ");
    if (cpuprobe_machine_count(machine, CPUPROBE_CORES, &cores) == CPUPROBE_OK) {
        append_number(cores);
    } else {
        append_text("unknown");
    }
    append_text("\n");
    cpuprobe_machine_cache_count(machine, CPUPROBE_PACKAGE, &count);
    for (i = 0; i < count; ++i) {
        cpuprobe_cache cache;
        cpuprobe_machine_cache(machine, CPUPROBE_PACKAGE, i, &cache);
        append_text("cache: L");
        append_number(cache.level);
        append_text(" ");
        append_text(types[cache.type]);
        append_text(", ");
        append_number((unsigned long)(cache.size_bytes >> 10)); /* KiB */
        append_text(" KiB");
        append_field("ways", cache.ways);
        append_field("line bytes", cache.line_bytes);
        append_field("shared by", cache.shared_by);
        append_field("instances", cache.instances);
        append_text("\n");
    }
}

void __cdecl decode_consumer_main(void) {
    HANDLE file = CreateFileA("dump.txt", GENERIC_READ, FILE_SHARE_READ, 0, OPEN_EXISTING, 0, 0);
    unsigned long size = 0, written = 0;
    cpuprobe_dump *dump = 0;
    cpuprobe_message message;
    size_t machines = 0, m;
    int read = 0;

    if (file == INVALID_HANDLE_VALUE || !ReadFile(file, dump_text, sizeof dump_text, &size, 0)) {
        append_text("cannot read dump.txt\n");
    } else if (cpuprobe_read_dump(dump_text, size, &dump, &message) != CPUPROBE_OK) {
        append_text("dump.txt: ");
        append_text(message.text);
        append_text("\n");
    } else {
        cpuprobe_dump_machine_count(dump, &machines);
        for (m = 0; m < machines; ++m) {
            const cpuprobe_machine *machine = 0;
            cpuprobe_dump_machine(dump, m, &machine);
            append_machine(machine);
        }
        cpuprobe_dump_free(dump);
        read = 1;
    }
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out, used, &written, 0);
    ExitProcess(read && written == used ? 0 : 1);
}
