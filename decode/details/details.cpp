#include "decode/details/details.h"

#include "decode/details/address_sizes.h"
#include "decode/details/monitor.h"
#include "decode/details/pmu.h"
#include "decode/details/power.h"
#include "decode/details/rdt.h"
#include "decode/details/security.h"
#include "decode/details/tlbs.h"
#include "decode/details/trace.h"
#include "decode/details/vector_units.h"
#include "decode/details/xsave.h"

namespace cpuprobe::decode {

CpuDetails decode_details(const CpuidView &cpu, const Identity &id) {
    CpuDetails d;
    d.address_sizes = address_sizes(cpu, id);
    d.tlbs = decode_tlbs(cpu, id);
    d.xsave = decode_xsave(cpu, id);
    d.vector_units = decode_vector_units(cpu, id);
    d.amx = decode_amx(cpu, id);
    d.pmu = decode_pmu(cpu, id);
    d.svm = decode_svm(cpu, id);
    d.sev = decode_sev(cpu, id);
    d.sgx = decode_sgx(cpu, id);
    d.tme = decode_tme(cpu, id);
    d.key_locker = decode_key_locker(cpu, id);
    d.rdt = decode_rdt(cpu, id);
    d.processor_trace = decode_processor_trace(cpu, id);
    d.monitor = decode_monitor(cpu, id);
    d.power = decode_power(cpu, id);
    return d;
}

}  // namespace cpuprobe::decode
