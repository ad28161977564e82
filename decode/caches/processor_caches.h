// The caches one logical processor describes.
#pragma once

#include <string>
#include <vector>

#include "decode/caches/cache_report.h"
#include "decode/identity/identity.h"
#include "model/cpuid_view.h"

namespace cpuprobe::decode {

// From every source the vendor documents, in the vendor's order of
// precedence: each cache level and type comes from the first source that
// describes it, so an older leaf fills in what a newer one leaves out
// (a dump may lack subleaves, a hypervisor may zero a leaf). Where a dump
// cut a list of caches short, `warnings` says which caches came from the
// older leaves instead.
std::vector<CacheReport> processor_caches(const CpuidView &cpu, const Identity &id, std::vector<std::string> &warnings);

}  // namespace cpuprobe::decode
