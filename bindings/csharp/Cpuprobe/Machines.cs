// Where machines come from: this machine, a dump, or answers the host collected.
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using System.Text;

namespace Cpuprobe
{
    public static class Machines
    {
        // CPUPROBE_LIVE_EVERY_PROCESSOR and CPUPROBE_LIVE_THIS_PROCESSOR.
        private const uint EveryProcessor = 0, ThisProcessor = 1;

        // The version of the library running ("1.0.0").
        public static string LibraryVersion
        {
            get { return Utf8.FromNative(NativeMethods.cpuprobe_version_text()); }
        }

        // This machine: every logical processor the operating system lists,
        // each read while the calling thread runs on it (or only the one it
        // runs on). On Windows through cpuprobe.dll: probeLibrary is its full
        // path, or null for the one beside cpuprobe_decode.dll.
        public static Machine Live(bool thisProcessorOnly = false, string probeLibrary = null)
        {
            OwnedMachineHandle machine;
            NativeMethods.Message message;
            int status = NativeMethods.cpuprobe_read_live(Utf8.ToNative(probeLibrary),
                                                          thisProcessorOnly ? ThisProcessor : EveryProcessor,
                                                          out machine, out message);
            if (status < 0) {
                throw CpuprobeException.FromMessage(status, message);
            }
            return new Machine(machine);
        }

        // The machines of a dump file in any format cpureport --input reads,
        // or of a folder holding hwloc-gather-cpuid's dump of one machine.
        public static IReadOnlyList<Machine> DecodeDump(string path)
        {
            if (path == null) {
                throw new ArgumentNullException("path");
            }
            DumpHandle dump;
            NativeMethods.Message message;
            int status = NativeMethods.cpuprobe_read_dump_path(Utf8.ToNative(path), out dump, out message);
            return MachinesOf(status, dump, message);
        }

        // The machines of a dump's text.
        public static IReadOnlyList<Machine> DecodeDumpText(string text)
        {
            if (text == null) {
                throw new ArgumentNullException("text");
            }
            byte[] bytes = Encoding.UTF8.GetBytes(text);
            DumpHandle dump;
            NativeMethods.Message message;
            int status = NativeMethods.cpuprobe_read_dump(bytes, new UIntPtr((ulong)bytes.Length), out dump,
                                                          out message);
            return MachinesOf(status, dump, message);
        }

        // A machine from answers the host collected, one Processor per
        // logical processor: every leaf and subleaf it defines (a leaf left
        // out is unknown, not zeros).
        public static Machine FromRegisters(IList<Processor> processors)
        {
            if (processors == null) {
                throw new ArgumentNullException("processors");
            }
            var pinned = new List<GCHandle>();
            try {
                var native = new NativeMethods.NativeProcessor[processors.Count];
                for (int i = 0; i < processors.Count; i++) {
                    Processor processor = processors[i];
                    Answer[] answers =
                        processor.Answers == null ? new Answer[0] : new List<Answer>(processor.Answers).ToArray();
                    GCHandle pin = GCHandle.Alloc(answers, GCHandleType.Pinned);
                    pinned.Add(pin);
                    native[i].Number = processor.Number;
                    native[i].Answers = answers.Length == 0 ? IntPtr.Zero : pin.AddrOfPinnedObject();
                    native[i].AnswerCount = new UIntPtr((ulong)answers.Length);
                    if (processor.Placement != null) {
                        native[i].Placed = 1;
                        native[i].Group = processor.Placement.Group;
                        native[i].Package = processor.Placement.Package;
                        native[i].Core = processor.Placement.Core;
                    }
                }
                OwnedMachineHandle machine;
                NativeMethods.Message message;
                int status = NativeMethods.cpuprobe_machine_from_answers(
                    native, new UIntPtr((ulong)native.Length), out machine, out message);
                if (status < 0) {
                    throw CpuprobeException.FromMessage(status, message);
                }
                return new Machine(machine);
            } finally {
                foreach (GCHandle pin in pinned) {
                    pin.Free();
                }
            }
        }

        // One processor's answers, for a machine read on one processor.
        public static Machine FromRegisters(IList<Answer> answers)
        {
            return FromRegisters(new[] { new Processor(0, answers) });
        }

        private static IReadOnlyList<Machine> MachinesOf(int status, DumpHandle dump, NativeMethods.Message message)
        {
            if (status < 0) {
                throw CpuprobeException.FromMessage(status, message);
            }
            // Each machine holds a reference on the dump; ours goes when the
            // last of them is released.
            using (dump) {
                UIntPtr count;
                Check(NativeMethods.cpuprobe_dump_machine_count(dump, out count));
                var machines = new List<Machine>();
                for (ulong i = 0; i < count.ToUInt64(); i++) {
                    IntPtr machine;
                    Check(NativeMethods.cpuprobe_dump_machine(dump, new UIntPtr(i), out machine));
                    machines.Add(new Machine(new DumpMachineHandle(dump, machine)));
                }
                return machines;
            }
        }

        private static void Check(int status)
        {
            if (status < 0) {
                throw CpuprobeException.FromStatus(status, null);
            }
        }
    }
}
