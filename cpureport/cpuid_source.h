// Where CPUID answers come from: the live processor through cpuprobe.dll, or
// a recorded dump. The decoder only ever sees this interface.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace cpureport {

struct Registers {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
    bool operator==(const Registers &o) const {
        return eax == o.eax && ebx == o.ebx && ecx == o.ecx && edx == o.edx;
    }
};

class CpuidSource {
public:
    virtual ~CpuidSource() = default;
    virtual Registers query(uint32_t leaf, uint32_t subleaf) const = 0;
};

// Answers through a function, e.g. the DLL's exported cpuid.
class FunctionCpuid final : public CpuidSource {
public:
    explicit FunctionCpuid(std::function<Registers(uint32_t, uint32_t)> fn) : fn_(std::move(fn)) {}
    Registers query(uint32_t leaf, uint32_t subleaf) const override { return fn_(leaf, subleaf); }

private:
    std::function<Registers(uint32_t, uint32_t)> fn_;
};

// Answers from a dump in the --raw format; what the dump lacks reads as zeros,
// which is what processors answer for subleaves they do not define.
class RecordedCpuid final : public CpuidSource {
public:
    // Parses "CPUID LLLLLLLL.S: EAX EBX ECX EDX" lines (hex); other lines and
    // '#' comments are ignored. Returns false and says why on a malformed line.
    static bool parse(const std::string &text, RecordedCpuid &out, std::string &error);

    Registers query(uint32_t leaf, uint32_t subleaf) const override;
    void set(uint32_t leaf, uint32_t subleaf, Registers r) { answers_[{leaf, subleaf}] = r; }

private:
    std::map<std::pair<uint32_t, uint32_t>, Registers> answers_;
};

}  // namespace cpureport
