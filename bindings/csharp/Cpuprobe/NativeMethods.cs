// The C interface of cpuprobe_decode (api/include/cpuprobe_decode.h), declared
// for P/Invoke. Strings cross as UTF-8 bytes both ways (Utf8.cs), never as
// .NET strings: the marshaller would use the ANSI code page on Windows.
using System;
using System.Runtime.InteropServices;

namespace Cpuprobe
{
    internal static class NativeMethods
    {
        // "cpuprobe_decode" is cpuprobe_decode.dll on Windows and
        // libcpuprobe_decode.so elsewhere; Cpuprobe.dll.config maps it to the
        // SONAME, libcpuprobe_decode.so.1, under Mono.
        private const string Library = "cpuprobe_decode";
        // The header spells out __cdecl on Windows; DllImport would assume
        // stdcall there, which on 32-bit x86 unbalances the stack.
        private const CallingConvention Call = CallingConvention.Cdecl;

        // CPUPROBE_MESSAGE_SIZE and CPUPROBE_FILE_NAME_SIZE.
        internal const int MessageSize = 512;
        internal const int FileNameSize = 256;

        // CPUPROBE_PACKAGE: a package's caches rather than one core type's.
        internal static readonly UIntPtr Package = new UIntPtr(ulong.MaxValue >> (64 - 8 * IntPtr.Size));

        [StructLayout(LayoutKind.Sequential)]
        internal struct Message
        {
            [MarshalAs(UnmanagedType.ByValArray, SizeConst = MessageSize)]
            public byte[] Text;
            [MarshalAs(UnmanagedType.ByValArray, SizeConst = MessageSize)]
            public byte[] Reason;
            public uint Line;
            [MarshalAs(UnmanagedType.ByValArray, SizeConst = FileNameSize)]
            public byte[] File;
        }

        [StructLayout(LayoutKind.Sequential)]
        internal struct NativeCache
        {
            public uint Level;
            public int Type;
            public ulong SizeBytes;
            public int Ways;
            public int LineBytes;
            public int SharedBy;
            public int Instances;
        }

        [StructLayout(LayoutKind.Sequential)]
        internal struct NativeProcessor
        {
            public uint Number;
            public IntPtr Answers;
            public UIntPtr AnswerCount;
            public int Placed;
            public uint Group, Package, Core;
        }

        [StructLayout(LayoutKind.Sequential)]
        internal struct NativeProblem
        {
            public IntPtr File;
            public uint Line;
            public IntPtr Reason;
            public int Decoding;
        }

        [DllImport(Library, CallingConvention = Call)]
        internal static extern IntPtr cpuprobe_status_text(int status);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern IntPtr cpuprobe_version_text();
        [DllImport(Library, CallingConvention = Call)]
        internal static extern void cpuprobe_free(IntPtr text);

        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_read_live(byte[] probeLibrary, uint flags, out OwnedMachineHandle machine,
                                                      out Message message);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_read_dump(byte[] text, UIntPtr size, out DumpHandle dump,
                                                      out Message message);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_read_dump_path(byte[] path, out DumpHandle dump, out Message message);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_dump_machine_count(DumpHandle dump, out UIntPtr count);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_dump_machine(DumpHandle dump, UIntPtr index, out IntPtr machine);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern void cpuprobe_dump_free(IntPtr dump);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_machine_from_answers(NativeProcessor[] processors, UIntPtr count,
                                                                 out OwnedMachineHandle machine, out Message message);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern void cpuprobe_machine_free(IntPtr machine);

        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_machine_name(MachineHandle machine, out IntPtr name);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_machine_vendor(MachineHandle machine, out IntPtr vendor);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_machine_vendor_id(MachineHandle machine, out IntPtr vendorId);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_machine_brand(MachineHandle machine, out IntPtr brand);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_machine_uarch(MachineHandle machine, out IntPtr uarch);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_machine_codename(MachineHandle machine, out IntPtr codename);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_machine_signature(MachineHandle machine, out uint family, out uint model,
                                                              out uint stepping);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_machine_max_leaves(MachineHandle machine, out uint basic,
                                                               out uint extended);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_machine_hypervisor(MachineHandle machine, out int present,
                                                               out IntPtr name);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_machine_count(MachineHandle machine, int which, out uint value);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_machine_basis(MachineHandle machine, out int basis);

        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_machine_core_type_count(MachineHandle machine, out UIntPtr count);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_core_type_name(MachineHandle machine, UIntPtr coreType, out IntPtr name);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_core_type_uarch(MachineHandle machine, UIntPtr coreType, out IntPtr uarch);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_core_type_count(MachineHandle machine, UIntPtr coreType, int which,
                                                            out uint value);

        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_machine_cache_count(MachineHandle machine, UIntPtr coreType,
                                                                out UIntPtr count);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_machine_cache(MachineHandle machine, UIntPtr coreType, UIntPtr index,
                                                          out NativeCache cache);

        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_machine_has_named(MachineHandle machine, byte[] name, out int has);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_machine_feature_count(MachineHandle machine, out UIntPtr count);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_machine_feature(MachineHandle machine, UIntPtr index, out IntPtr name);

        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_machine_tsc_nominal(MachineHandle machine, out double mhz,
                                                                out IntPtr source);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_machine_declared_mhz(MachineHandle machine, int which, out uint mhz);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_machine_invariant_tsc(MachineHandle machine, out int invariant);

        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_machine_problem_count(MachineHandle machine, out UIntPtr count);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_machine_problem(MachineHandle machine, UIntPtr index,
                                                            out NativeProblem problem);

        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_machine_json(MachineHandle machine, byte[] source, IntPtr clock,
                                                         out IntPtr json);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_machine_text(MachineHandle machine, byte[] source, IntPtr clock,
                                                         out IntPtr text);
        [DllImport(Library, CallingConvention = Call)]
        internal static extern int cpuprobe_machine_write_dump(MachineHandle machine, int format, byte[] name,
                                                               out IntPtr text);
    }
}
