// What the C# wrapper says of machines, one JSON line each under the keys of
// cpureport --json, for test_csharp_wrapper.py to hold against cpureport.
// Every value comes from the wrapper's own properties, not from Json().
//
//   FactPrinter.exe FEATURE_NAMES_FILE (dump PATH | text PATH | registers PATH | live)...
//
// dump reads a path through Machines.DecodeDump, text the file's text through
// DecodeDumpText, registers the answers of a dump in cpureport --raw's
// format through FromRegisters. A refusal is a
// line {"source": PATH, "error": {...}} with the exception's parts.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Linq;
using System.Text;
using Cpuprobe;

public static class FactPrinter
{
    public static int Main(string[] args)
    {
        string[] asked = File.ReadAllLines(args[0]).Where(name => name.Length > 0).ToArray();
        for (int i = 1; i + 1 < args.Length || (i < args.Length && args[i] == "live"); i += 2) {
            string how = args[i];
            if (how == "live") {
                using (Machine machine = Machines.Live()) {
                    Console.WriteLine(Json(Facts("live", null, machine, asked)));
                }
                i--;
                continue;
            }
            string path = args[i + 1];
            try {
                foreach (Machine machine in Read(how, path)) {
                    using (machine) {
                        string source = machine.Name.Length == 0 ? path : path + " (" + machine.Name + ")";
                        Console.WriteLine(Json(Facts(source, path, machine, asked)));
                    }
                }
            } catch (CpuprobeException e) {
                var error = new Dictionary<string, object> {
                    { "status", e.Status.ToString() }, { "text", e.Text }, { "reason", e.Reason },
                    { "line", e.Line }, { "file", e.File }, { "message", e.Message },
                };
                Console.WriteLine(Json(new Dictionary<string, object> { { "source", path }, { "error", error } }));
            }
        }
        return 0;
    }

    private static IReadOnlyList<Machine> Read(string how, string path)
    {
        switch (how) {
        case "dump":
            return Machines.DecodeDump(path);
        case "text":
            return Machines.DecodeDumpText(File.ReadAllText(path));
        case "registers":
            return new List<Machine> { Machines.FromRegisters(Processors(path)) };
        }
        throw new ArgumentException("unknown way to read: " + how);
    }

    // The processors of a dump in cpureport --raw's format: each "[cpu N]"
    // header begins processor N (a dump of one processor has none), each
    // "CPUID LLLLLLLL.S: EAX EBX ECX EDX" line is one of its answers.
    private static List<Processor> Processors(string path)
    {
        var processors = new List<Processor>();
        foreach (string line in File.ReadAllLines(path)) {
            if (line.StartsWith("[cpu ")) {
                processors.Add(new Processor(uint.Parse(line.Substring(5).TrimEnd(']')), new List<Answer>()));
                continue;
            }
            string[] words = line.Replace(":", "").Split(new[] { ' ', '.' }, StringSplitOptions.RemoveEmptyEntries);
            if (words.Length != 7 || words[0] != "CPUID") {
                continue;
            }
            if (processors.Count == 0) {
                processors.Add(new Processor(0, new List<Answer>()));
            }
            uint[] v = words.Skip(1).Select(w => uint.Parse(w, NumberStyles.HexNumber)).ToArray();
            processors[processors.Count - 1].Answers.Add(new Answer(v[0], v[1], v[2], v[3], v[4], v[5]));
        }
        return processors;
    }

    // `file` is the path the machine was read from, null for one read live.
    private static Dictionary<string, object> Facts(string source, string file, Machine machine, string[] asked)
    {
        TopologyBasis? basis = machine.TopologyBasis;
        return new Dictionary<string, object> {
            { "source", source },
            { "file", file },
            { "machine", machine.Name.Length == 0 ? null : machine.Name },
            { "warnings", machine.Problems.Select(Problem).ToList() },
            { "vendor", machine.Vendor },
            { "vendor_id", machine.VendorId },
            { "brand", machine.Brand },
            { "uarch", machine.Uarch },
            { "codename", machine.Codename },
            { "family", machine.Family },
            { "model", machine.Model },
            { "stepping", machine.Stepping },
            { "hypervisor", machine.Hypervisor },
            { "hypervisor_present", machine.HypervisorPresent },
            { "max_leaf", machine.MaxLeaf },
            { "max_extended_leaf", machine.MaxExtendedLeaf },
            { "packages", machine.Packages },
            { "cores", machine.Cores },
            { "logical_processors", machine.LogicalProcessors },
            { "topology_basis", basis.HasValue ? BasisName(basis.Value) : null },
            { "processors_read", machine.ProcessorsRead },
            { "core_types", machine.CoreTypes.Select(CoreType).ToList() },
            { "caches", machine.Caches.Select(Cache).ToList() },
            { "features", machine.Features },
            { "has", asked.Where(machine.HasFeature).ToList() },
            { "invariant_tsc", machine.InvariantTsc },
            { "tsc_nominal_mhz", machine.TscNominalMhz },
            { "tsc_nominal_source", machine.TscNominalSource },
            { "base_mhz", machine.BaseMhz },
            { "max_mhz", machine.MaxMhz },
            { "bus_mhz", machine.BusMhz },
            { "json", machine.Json(file) },
            { "reread", Reread(machine) },
        };
    }

    // The machine written as a dump and read back: its JSON must not change.
    private static string Reread(Machine machine)
    {
        IReadOnlyList<Machine> again = Machines.DecodeDumpText(machine.WriteDump());
        return again[0].Json("reread");
    }

    private static Dictionary<string, object> Problem(Problem p)
    {
        return new Dictionary<string, object> {
            { "line", p.Line == 0 ? (int?)null : p.Line }, { "reason", p.Reason },
            { "file", p.File.Length == 0 ? null : p.File }, { "decoding", p.Decoding },
        };
    }

    private static Dictionary<string, object> CoreType(CoreType t)
    {
        return new Dictionary<string, object> {
            { "type", t.Name }, { "uarch", t.Uarch }, { "cores", t.Cores },
            { "logical_processors", t.LogicalProcessors }, { "caches", t.Caches.Select(Cache).ToList() },
        };
    }

    private static Dictionary<string, object> Cache(Cache c)
    {
        return new Dictionary<string, object> {
            { "level", c.Level }, { "type", c.Type.ToString().ToLowerInvariant() }, { "size_bytes", c.SizeBytes },
            { "ways", c.Ways }, { "line_bytes", c.LineBytes }, { "shared_by", c.SharedBy },
            { "instances", c.Instances },
        };
    }

    private static string BasisName(TopologyBasis basis)
    {
        switch (basis) {
        case TopologyBasis.OS: return "os";
        case TopologyBasis.ApicIds: return "apic_ids";
        case TopologyBasis.Declared: return "declared";
        case TopologyBasis.Maximum: return "maximum";
        }
        return basis.ToString();
    }

    private static string Json(object value)
    {
        var text = new StringBuilder();
        Write(text, value);
        return text.ToString();
    }

    private static void Write(StringBuilder text, object value)
    {
        if (value == null) {
            text.Append("null");
        } else if (value is bool) {
            text.Append((bool)value ? "true" : "false");
        } else if (value is string) {
            text.Append('"');
            foreach (char c in (string)value) {
                if (c == '"' || c == '\\') {
                    text.Append('\\').Append(c);
                } else if (c < ' ') {
                    text.AppendFormat("\\u{0:x4}", (int)c);
                } else {
                    text.Append(c);
                }
            }
            text.Append('"');
        } else if (value is double) {
            text.Append(((double)value).ToString("R", CultureInfo.InvariantCulture));
        } else if (value is IDictionary) {
            text.Append('{');
            string comma = "";
            foreach (DictionaryEntry entry in (IDictionary)value) {
                text.Append(comma);
                Write(text, entry.Key);
                text.Append(':');
                Write(text, entry.Value);
                comma = ",";
            }
            text.Append('}');
        } else if (value is IEnumerable) {
            text.Append('[');
            string comma = "";
            foreach (object item in (IEnumerable)value) {
                text.Append(comma);
                Write(text, item);
                comma = ",";
            }
            text.Append(']');
        } else {
            text.Append(Convert.ToString(value, CultureInfo.InvariantCulture));
        }
    }
}
