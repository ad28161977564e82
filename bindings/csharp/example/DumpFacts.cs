// The facts of the dumps named on the command line, or of this machine with
// none: what a fleet inventory or a support desk reads first.
using System;
using System.Collections.Generic;
using Cpuprobe;

public static class DumpFacts
{
    public static int Main(string[] args)
    {
        try {
            if (args.Length == 0) {
                using (Machine machine = Machines.Live()) {
                    Print("live", machine);
                }
            }
            foreach (string path in args) {
                foreach (Machine machine in Machines.DecodeDump(path)) {
                    using (machine) {
                        Print(machine.Name.Length == 0 ? path : path + " (" + machine.Name + ")", machine);
                    }
                }
            }
        } catch (CpuprobeException e) {
            Console.Error.WriteLine("dump_facts: " + e.Text);
            return 1;
        }
        return 0;
    }

    private static void Print(string source, Machine machine)
    {
        Console.WriteLine("== " + source);
        Console.WriteLine("vendor: " + machine.Vendor);
        Console.WriteLine("brand: " + machine.Brand);
        Console.WriteLine("uarch: " + (machine.Uarch ?? "unknown") + ", codename: " + (machine.Codename ?? "unknown"));
        Console.WriteLine("packages: " + Known(machine.Packages) + ", cores per package: " + Known(machine.Cores) +
                          ", logical processors per package: " + Known(machine.LogicalProcessors));
        foreach (Cache cache in machine.Caches) {
            Console.WriteLine("cache: L" + cache.Level + " " + cache.Type.ToString().ToLowerInvariant() + ", " +
                              cache.SizeBytes / 1024 + " KiB, shared by " + Known(cache.SharedBy));
        }
        Console.WriteLine("avx2: " + (machine.HasFeature("avx2") ? "yes" : "no") + ", " + machine.Features.Count +
                          " flags");
    }

    private static string Known(int? value)
    {
        return value.HasValue ? value.Value.ToString() : "unknown";
    }
}
