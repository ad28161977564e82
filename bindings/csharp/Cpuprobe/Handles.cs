// The library's objects as SafeHandles, so that each is released exactly once,
// also when a Machine is never disposed, and never while a call on it runs.
using System;
using System.Runtime.InteropServices;

namespace Cpuprobe
{
    // A machine to pass to the library's fact functions: one the caller owns,
    // or one that a dump owns.
    internal abstract class MachineHandle : SafeHandle
    {
        protected MachineHandle() : base(IntPtr.Zero, true)
        {
        }

        public override bool IsInvalid
        {
            get { return handle == IntPtr.Zero; }
        }
    }

    // A machine from cpuprobe_read_live or cpuprobe_machine_from_answers.
    internal sealed class OwnedMachineHandle : MachineHandle
    {
        protected override bool ReleaseHandle()
        {
            NativeMethods.cpuprobe_machine_free(handle);
            return true;
        }
    }

    // A dump and every machine in it, released together once the last
    // machine handed out of it is released.
    internal sealed class DumpHandle : SafeHandle
    {
        private DumpHandle() : base(IntPtr.Zero, true)
        {
        }

        public override bool IsInvalid
        {
            get { return handle == IntPtr.Zero; }
        }

        protected override bool ReleaseHandle()
        {
            NativeMethods.cpuprobe_dump_free(handle);
            return true;
        }
    }

    // A machine the dump owns: it holds a reference on the dump, so that the
    // dump lives as long as any of its machines.
    internal sealed class DumpMachineHandle : MachineHandle
    {
        private readonly DumpHandle dump;

        internal DumpMachineHandle(DumpHandle dump, IntPtr machine)
        {
            bool added = false;
            dump.DangerousAddRef(ref added);
            this.dump = dump;
            SetHandle(machine);
        }

        protected override bool ReleaseHandle()
        {
            dump.DangerousRelease();
            return true;
        }
    }
}
