// The C++ face over the C interface: owning handles that outlive what made
// them, optionals for what the registers do not tell, and errors thrown
// with the library's status and message.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "cpuprobe_decode.hpp"

namespace cpuprobe_test {
namespace {

// Two machines in our own format: an Intel part with leaf 0xB and leaf 4,
// and one with only leaf 0 (nothing but its vendor is known).
const char kTwoMachines[] =
    "# machine: first\n"
    "CPUID 00000000.0: 0000000b 756e6547 6c65746e 49656e69\n"
    "CPUID 00000001.0: 000906ea 00100800 7ffafbff bfebfbff\n"
    "CPUID 00000004.0: 1c004121 01c0003f 0000003f 00000000\n"
    "CPUID 00000004.1: 1c004122 01c0003f 0000003f 00000000\n"
    "CPUID 00000004.2: 1c004143 00c0003f 000003ff 00000000\n"
    "CPUID 00000004.3: 1c03c163 03c0003f 00002fff 00000006\n"
    "CPUID 0000000b.0: 00000001 00000002 00000100 00000000\n"
    "CPUID 0000000b.1: 00000004 0000000c 00000201 00000000\n"
    "CPUID 80000000.0: 80000008 00000000 00000000 00000000\n"
    "# machine: second\n"
    "CPUID 00000000.0: 00000000 68747541 444d4163 69746e65\n";

// The machines are copied out of a Dump that is destroyed at the closing brace before anything is
// read, so each Machine has to keep on its own what it came from.
TEST(Face, MachinesOutliveTheDumpObjectAndReadAsTheCInterfaceDoes) {
    // Both handles start empty, built from two nullptrs, only so that they can be assigned inside
    // the inner scope.
    cpuprobe::Machine first(nullptr, nullptr), second(nullptr, nullptr);
    {
        // The text splits into two machines at its "# machine:" lines, so the second has nothing
        // but its leaf 0.
        const cpuprobe::Dump dump = cpuprobe::Dump::read(kTwoMachines);
        ASSERT_EQ(dump.size(), 2u);
        first = dump[0];
        second = dump[1];
    }  // the machines keep what they came from alive
    EXPECT_EQ(first.name(), "first");
    EXPECT_EQ(first.vendor(), "Intel");
    ASSERT_TRUE(first.signature());
    // Leaf 1 EAX 000906ea gives family 6, and model E with extended model 9 on top gives 0x9E.
    EXPECT_EQ(first.signature()->family, 6u);
    EXPECT_EQ(first.signature()->model, 0x9Eu);
    // Leaf 0xB gives 2 logical processors per core at level 0 and 12 (0x0c) at level 1, so 12 / 2
    // gives 6 cores.
    EXPECT_EQ(first.cores(), 6u);
    EXPECT_EQ(first.logical_processors(), 12u);
    EXPECT_EQ(first.basis(), CPUPROBE_BASIS_DECLARED);
    // packages() is an optional, and it stays empty when the answers come from a single processor.
    EXPECT_FALSE(first.packages()) << "one processor says nothing of the packages";
    const auto caches = first.caches();
    ASSERT_EQ(caches.size(), 4u);
    // The last leaf 4 subleaf has level 3 in EAX[7:5]; EBX 03c0003f gives 16 ways, 1 partition and
    // 64-byte lines, and ECX 2fff gives 12288 sets, so 16 × 64 × 12288 is 12 MiB.
    EXPECT_EQ(caches.back().level, 3u);
    EXPECT_EQ(caches.back().size_bytes, 12u * 1024 * 1024);
    EXPECT_EQ(caches.back().ways, 16u);
    // has() takes either a feature constant or its name, and both must agree.
    EXPECT_TRUE(first.has(CPUPROBE_FEATURE_SSE4_2));
    EXPECT_TRUE(first.has("sse4_2"));
    EXPECT_FALSE(first.has(CPUPROBE_FEATURE_SVM));
    EXPECT_EQ(cpuprobe::feature_name(CPUPROBE_FEATURE_PNI), "pni");
    // The host names the file; the library adds the machine's name, and
    // gives the two apart too.
    const std::string version = "\"decoder_version\": \"" + std::string(cpuprobe_version_text()) + "\", ";
    // Given a file name, source becomes "f.txt (first)", and file and machine are listed as
    // separate fields.
    EXPECT_NE(first.json("f.txt").find(version + "\"source\": \"f.txt (first)\", \"file\": \"f.txt\", "
                                                 "\"machine\": \"first\""),
              std::string::npos);
    // With no file name, source is the machine's name alone and file is null.
    EXPECT_NE(first.json().find("\"source\": \"first\", \"file\": null, \"machine\": \"first\""), std::string::npos);

    // The second machine's leaf 0 reports no higher leaf, so every accessor past the vendor comes
    // back empty.
    EXPECT_EQ(second.vendor(), "AMD");
    EXPECT_FALSE(second.signature());
    EXPECT_FALSE(second.uarch());
    EXPECT_FALSE(second.cores());
    EXPECT_TRUE(second.caches().empty());
}

TEST(Face, EveryFieldOfEveryLeafIsDataAndTheLeavesTextSaysTheSame) {
    const cpuprobe::Machine machine = cpuprobe::Dump::read(kTwoMachines)[0];
    const auto fields = machine.leaf_fields();
    // The search looks for the stepping field, leaf 1 EAX bits 3 to 0.
    const auto stepping = std::find_if(fields.begin(), fields.end(), [](const cpuprobe::LeafField &f) {
        return f.leaf == 1 && f.reg == "eax" && f.high == 3 && f.low == 0;
    });
    ASSERT_NE(stepping, fields.end());
    // This is the low nibble of EAX 000906ea.
    EXPECT_EQ(stepping->value, 0xAu);  // 000906ea
    EXPECT_FALSE(stepping->reserved);
    EXPECT_FALSE(stepping->source.empty());
    // Each field the data lists is a line of the text, by its name and bits.
    const std::string text = machine.leaves_text("t");
    for (const cpuprobe::LeafField &f : fields) {
        // A field is spelled "eax[3:0]", or "edx[28]" when it covers a single bit.
        const std::string bits =
            f.reg + "[" + std::to_string(f.high) + (f.high == f.low ? "" : ":" + std::to_string(f.low)) + "]";
        EXPECT_NE(text.find(bits), std::string::npos) << bits << " " << f.name;
        EXPECT_NE(text.find(f.name), std::string::npos) << f.name;
    }
}

// Each failing read must throw an Error that carries the library's status and a message that is
// not empty.
TEST(Face, FailuresThrowTheLibrarysStatusAndMessage) {
    const struct {
        const char *what;
        std::string text;
        cpuprobe_status status;
    } cases[] = {
        {"prose", "not a dump\n", CPUPROBE_E_DUMP},
        {"empty", "", CPUPROBE_E_DUMP},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            cpuprobe::Dump::read(c.text);
            // This line runs only when read returns instead of throwing.
            ADD_FAILURE() << "no error";
        } catch (const cpuprobe::Error &e) {
            EXPECT_EQ(e.status(), c.status);
            EXPECT_STRNE(e.what(), "");
        }
    }
    const cpuprobe::Machine machine = cpuprobe::Dump::read(kTwoMachines)[0];
    // An unknown flag name throws rather than returning false, and so does this argument to
    // caches().
    EXPECT_THROW(machine.has("no such flag"), cpuprobe::Error);
    EXPECT_THROW(machine.caches(5), cpuprobe::Error);
}

TEST(Face, AnswersTheHostCollectedDecodeAsTheirDumpDoes) {
    // Each row holds leaf, subleaf, EAX, EBX, ECX and EDX, the same values as the dump lines
    // below.
    const cpuprobe_answer answers[] = {
        {0, 0, 0xb, 0x756e6547, 0x6c65746e, 0x49656e69},
        {1, 0, 0x906ea, 0x100800, 0x7ffafbff, 0xbfebfbff},
        {0x80000000u, 0, 0x80000008u, 0, 0, 0},
    };
    // Value-initialised so that every field not set here is zero; answer_count has to match the
    // array's length.
    cpuprobe_processor processor{};
    processor.answers = answers;
    processor.answer_count = 3;
    const cpuprobe::Machine machine = cpuprobe::Machine::from_answers({processor});
    const cpuprobe::Machine same = cpuprobe::Dump::read(
        "CPUID 00000000.0: 0000000b 756e6547 6c65746e 49656e69\n"
        "CPUID 00000001.0: 000906ea 00100800 7ffafbff bfebfbff\n"
        "CPUID 80000000.0: 80000008 00000000 00000000 00000000\n")[0];
    // Both the JSON under the same file name and the written dump text must come out identical.
    EXPECT_EQ(machine.json("x"), same.json("x"));
    EXPECT_EQ(machine.write_dump(), same.write_dump());
}

}  // namespace
}  // namespace cpuprobe_test
