// One kind of core of a hybrid part, and how a machine's counts were found.
using System.Collections.Generic;

namespace Cpuprobe
{
    public sealed class CoreType
    {
        // "performance", "efficiency", "low-power efficiency", "type 0xNN" or "AMD type N".
        public string Name { get; internal set; }
        // null where the registers do not tell.
        public string Uarch { get; internal set; }
        // Of this type in one package; null where the source cannot tell.
        public int? Cores { get; internal set; }
        public int? LogicalProcessors { get; internal set; }
        // Every cache a core of this type uses.
        public IReadOnlyList<Cache> Caches { get; internal set; }
    }

    // How the counts were found, best first (the JSON's topology_basis).
    public enum TopologyBasis
    {
        OS = 0,
        ApicIds = 1,
        Declared = 2,
        Maximum = 3,
    }
}
