// One machine's facts, read from the library each time they are asked for.
using System;
using System.Collections.Generic;

namespace Cpuprobe
{
    public sealed class Machine : IDisposable
    {
        // cpuprobe_count's values.
        private const int Packages_ = 0, Cores_ = 1, LogicalProcessors_ = 2, ProcessorsRead_ = 3,
                          ProcessorsUnread_ = 4;
        // cpuprobe_declared_clock's values.
        private const int BaseClock = 0, MaxClock = 1, BusClock = 2;
        // CPUPROBE_DUMP_OWN: cpureport --raw's format.
        private const int OwnDumpFormat = 0;

        private readonly MachineHandle handle;

        internal Machine(MachineHandle handle)
        {
            this.handle = handle;
        }

        // Releases the machine (or its share of the dump it came from) now
        // rather than when it is collected.
        public void Dispose()
        {
            handle.Dispose();
        }

        // The name a dump gives the machine, or "".
        public string Name
        {
            get { return Text(NativeMethods.cpuprobe_machine_name); }
        }
        // "Intel", "AMD", "Hygon", "Centaur", "Zhaoxin", "VIA", else leaf 0's text trimmed.
        public string Vendor
        {
            get { return Text(NativeMethods.cpuprobe_machine_vendor); }
        }
        public string VendorId
        {
            get { return Text(NativeMethods.cpuprobe_machine_vendor_id); }
        }
        public string Brand
        {
            get { return Text(NativeMethods.cpuprobe_machine_brand); }
        }
        // null where the registers do not tell.
        public string Uarch
        {
            get { return Text(NativeMethods.cpuprobe_machine_uarch); }
        }
        public string Codename
        {
            get { return Text(NativeMethods.cpuprobe_machine_codename); }
        }

        // Family, model and stepping as displayed; null without leaf 1.
        public int? Family
        {
            get { return Signature(0); }
        }
        public int? Model
        {
            get { return Signature(1); }
        }
        public int? Stepping
        {
            get { return Signature(2); }
        }

        public uint MaxLeaf
        {
            get {
                uint basic, extended;
                Check(NativeMethods.cpuprobe_machine_max_leaves(handle, out basic, out extended));
                return basic;
            }
        }
        // 0 when there are no extended leaves.
        public uint MaxExtendedLeaf
        {
            get {
                uint basic, extended;
                Check(NativeMethods.cpuprobe_machine_max_leaves(handle, out basic, out extended));
                return extended;
            }
        }

        // Leaf 1 ECX bit 31.
        public bool HypervisorPresent
        {
            get {
                int present;
                IntPtr name;
                Check(NativeMethods.cpuprobe_machine_hypervisor(handle, out present, out name));
                return present != 0;
            }
        }
        // The hypervisor's vendor text; null when none runs the machine or it gives none.
        public string Hypervisor
        {
            get {
                int present;
                IntPtr name;
                Check(NativeMethods.cpuprobe_machine_hypervisor(handle, out present, out name));
                return Utf8.FromNative(name);
            }
        }

        // In the machine; null where no source tells.
        public int? Packages
        {
            get { return Count(Packages_); }
        }
        // Per package, of every core type.
        public int? Cores
        {
            get { return Count(Cores_); }
        }
        public int? LogicalProcessors
        {
            get { return Count(LogicalProcessors_); }
        }
        // Logical processors whose CPUID the source holds.
        public int? ProcessorsRead
        {
            get { return Count(ProcessorsRead_); }
        }
        // Listed by the operating system but out of the reader's reach.
        public int? ProcessorsUnread
        {
            get { return Count(ProcessorsUnread_); }
        }
        public TopologyBasis? TopologyBasis
        {
            get {
                int basis;
                return Check(NativeMethods.cpuprobe_machine_basis(handle, out basis)) ? (TopologyBasis?)basis : null;
            }
        }

        // Hybrid parts' kinds of core, performance first; empty on others.
        public IReadOnlyList<CoreType> CoreTypes
        {
            get {
                UIntPtr count;
                Check(NativeMethods.cpuprobe_machine_core_type_count(handle, out count));
                var types = new List<CoreType>();
                for (ulong i = 0; i < count.ToUInt64(); i++) {
                    var index = new UIntPtr(i);
                    IntPtr name, uarch;
                    uint cores, logical;
                    Check(NativeMethods.cpuprobe_core_type_name(handle, index, out name));
                    bool uarchKnown = Check(NativeMethods.cpuprobe_core_type_uarch(handle, index, out uarch));
                    bool coresKnown = Check(NativeMethods.cpuprobe_core_type_count(handle, index, Cores_, out cores));
                    bool logicalKnown =
                        Check(NativeMethods.cpuprobe_core_type_count(handle, index, LogicalProcessors_, out logical));
                    types.Add(new CoreType {
                        Name = Utf8.FromNative(name),
                        Uarch = uarchKnown ? Utf8.FromNative(uarch) : null,
                        Cores = coresKnown ? (int?)cores : null,
                        LogicalProcessors = logicalKnown ? (int?)logical : null,
                        Caches = CachesOf(index),
                    });
                }
                return types;
            }
        }

        // The caches of one package, each kind once: by level, then data, instruction, unified.
        public IReadOnlyList<Cache> Caches
        {
            get { return CachesOf(NativeMethods.Package); }
        }

        // Every feature flag set, by the names Linux gives them, sorted.
        public IReadOnlyList<string> Features
        {
            get {
                UIntPtr count;
                Check(NativeMethods.cpuprobe_machine_feature_count(handle, out count));
                var names = new List<string>();
                for (ulong i = 0; i < count.ToUInt64(); i++) {
                    IntPtr name;
                    Check(NativeMethods.cpuprobe_machine_feature(handle, new UIntPtr(i), out name));
                    names.Add(Utf8.FromNative(name));
                }
                return names;
            }
        }

        // Whether the processor sets a flag, by Linux's name for it ("avx2",
        // "pni"). A name the library does not know is a CpuprobeException
        // (Status.NotFound), not false: a misspelt name would otherwise read
        // as a missing feature.
        public bool HasFeature(string name)
        {
            if (name == null) {
                throw new ArgumentNullException("name");
            }
            int has;
            Check(NativeMethods.cpuprobe_machine_has_named(handle, Utf8.ToNative(name), out has), name);
            return has != 0;
        }

        // Whether the TSC runs at a constant rate in every state (0x80000007 EDX bit 8).
        public bool InvariantTsc
        {
            get {
                int invariant;
                Check(NativeMethods.cpuprobe_machine_invariant_tsc(handle, out invariant));
                return invariant != 0;
            }
        }
        // The TSC's declared rate; null where the processor declares none.
        public double? TscNominalMhz
        {
            get {
                double mhz;
                IntPtr source;
                return Check(NativeMethods.cpuprobe_machine_tsc_nominal(handle, out mhz, out source))
                           ? (double?)mhz
                           : null;
            }
        }
        // Where TscNominalMhz comes from ("cpuid 15h", ...); null with it.
        public string TscNominalSource
        {
            get {
                double mhz;
                IntPtr source;
                return Check(NativeMethods.cpuprobe_machine_tsc_nominal(handle, out mhz, out source))
                           ? Utf8.FromNative(source)
                           : null;
            }
        }
        // Leaf 0x16's rates; null where not declared.
        public int? BaseMhz
        {
            get { return DeclaredMhz(BaseClock); }
        }
        public int? MaxMhz
        {
            get { return DeclaredMhz(MaxClock); }
        }
        public int? BusMhz
        {
            get { return DeclaredMhz(BusClock); }
        }

        // What reading the machine could not use, and what decoding left unknown or guessed.
        public IReadOnlyList<Problem> Problems
        {
            get {
                UIntPtr count;
                Check(NativeMethods.cpuprobe_machine_problem_count(handle, out count));
                var problems = new List<Problem>();
                for (ulong i = 0; i < count.ToUInt64(); i++) {
                    NativeMethods.NativeProblem problem;
                    Check(NativeMethods.cpuprobe_machine_problem(handle, new UIntPtr(i), out problem));
                    problems.Add(new Problem {
                        File = Utf8.FromNative(problem.File),
                        Line = (int)problem.Line,
                        Reason = Utf8.FromNative(problem.Reason),
                        Decoding = problem.Decoding != 0,
                    });
                }
                return problems;
            }
        }

        // The record cpureport --json writes (one line, ending in '\n').
        // source is the file the machine came from, as the host names it,
        // or null; cpuprobe_machine_json (docs/api.md) says how the record
        // names the machine from it.
        public string Json(string source = null)
        {
            IntPtr json;
            Check(NativeMethods.cpuprobe_machine_json(handle, Utf8.ToNative(source), IntPtr.Zero, out json));
            return Utf8.TakeOwned(json);
        }

        // cpureport's text report.
        public string Report(string source = null)
        {
            IntPtr text;
            Check(NativeMethods.cpuprobe_machine_text(handle, Utf8.ToNative(source), IntPtr.Zero, out text));
            return Utf8.TakeOwned(text);
        }

        // Every answer, in cpureport --raw's format, which DecodeDumpText
        // reads back to the same machine; preceded by "# machine: NAME" when
        // name is given.
        public string WriteDump(string name = null)
        {
            IntPtr text;
            Check(NativeMethods.cpuprobe_machine_write_dump(handle, OwnDumpFormat, Utf8.ToNative(name), out text));
            return Utf8.TakeOwned(text);
        }

        private IReadOnlyList<Cache> CachesOf(UIntPtr coreType)
        {
            UIntPtr count;
            Check(NativeMethods.cpuprobe_machine_cache_count(handle, coreType, out count));
            var caches = new List<Cache>();
            for (ulong i = 0; i < count.ToUInt64(); i++) {
                NativeMethods.NativeCache cache;
                Check(NativeMethods.cpuprobe_machine_cache(handle, coreType, new UIntPtr(i), out cache));
                caches.Add(new Cache(cache));
            }
            return caches;
        }

        private delegate int TextFact(MachineHandle machine, out IntPtr text);

        private string Text(TextFact fact)
        {
            IntPtr text;
            return Check(fact(handle, out text)) ? Utf8.FromNative(text) : null;
        }

        private int? Signature(int part)
        {
            uint[] parts = new uint[3];
            if (!Check(NativeMethods.cpuprobe_machine_signature(handle, out parts[0], out parts[1], out parts[2]))) {
                return null;
            }
            return (int)parts[part];
        }

        private int? Count(int which)
        {
            uint value;
            return Check(NativeMethods.cpuprobe_machine_count(handle, which, out value)) ? (int?)value : null;
        }

        private int? DeclaredMhz(int which)
        {
            uint mhz;
            return Check(NativeMethods.cpuprobe_machine_declared_mhz(handle, which, out mhz)) ? (int?)mhz : null;
        }

        // True when the fact is known, false for CPUPROBE_UNKNOWN; an error throws.
        private static bool Check(int status, string about = null)
        {
            if (status < 0) {
                throw CpuprobeException.FromStatus(status, about);
            }
            return status == 0;
        }
    }
}
