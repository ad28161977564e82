using System;
using System.Linq;
using System.Runtime.InteropServices;

[StructLayout(LayoutKind.Sequential)]
public struct CpuidRegisters
{
    public uint Eax, Ebx, Ecx, Edx;
}

public static class CpuProbe
{
    [DllImport("cpuprobe.dll", EntryPoint = "cpuid", CallingConvention = CallingConvention.Cdecl)]
    public static extern void Cpuid(ref CpuidRegisters registers);

    [DllImport("cpuprobe.dll", EntryPoint = "rdtsc", CallingConvention = CallingConvention.Cdecl)]
    public static extern ulong Rdtsc();

    [DllImport("cpuprobe.dll", EntryPoint = "ProcSpeedCalc", CallingConvention = CallingConvention.Cdecl)]
    public static extern float ProcSpeedCalc();
}

public static class Program
{
    public static void Main()
    {
        var regs = new CpuidRegisters { Eax = 0, Ecx = 0 };
        CpuProbe.Cpuid(ref regs);
        string vendor = string.Concat(new[] { regs.Ebx, regs.Edx, regs.Ecx }
            .Select(w => System.Text.Encoding.ASCII.GetString(BitConverter.GetBytes(w))));
        Console.WriteLine($"{vendor}: {CpuProbe.ProcSpeedCalc():F3} MHz");
    }
}
