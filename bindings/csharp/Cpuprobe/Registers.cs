// CPUID answers a host collected itself, for Machines.FromRegisters.
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;

namespace Cpuprobe
{
    // One answer: CPUID of (Leaf, Subleaf) gave Eax..Edx. Laid out as the
    // library's cpuprobe_answer, so that an array of them crosses as it is.
    [StructLayout(LayoutKind.Sequential)]
    public struct Answer
    {
        public uint Leaf, Subleaf;
        public uint Eax, Ebx, Ecx, Edx;

        public Answer(uint leaf, uint subleaf, uint eax, uint ebx, uint ecx, uint edx)
        {
            Leaf = leaf;
            Subleaf = subleaf;
            Eax = eax;
            Ebx = ebx;
            Ecx = ecx;
            Edx = edx;
        }
    }

    // One logical processor's answers, and where the operating system placed
    // it when the host knows (Placement null otherwise). No answers: a
    // processor the host lists but could not read.
    public sealed class Processor
    {
        public uint Number { get; set; }
        public IList<Answer> Answers { get; set; }
        public Placement Placement { get; set; }

        public Processor(uint number, IList<Answer> answers)
        {
            Number = number;
            Answers = answers;
        }
    }

    // The operating system's own numbers for a processor's group, package and core.
    public sealed class Placement
    {
        public uint Group { get; private set; }
        public uint Package { get; private set; }
        public uint Core { get; private set; }

        public Placement(uint group, uint package, uint core)
        {
            Group = group;
            Package = package;
            Core = core;
        }
    }
}
