// One kind of cache, as the library's cpuprobe_cache gives it.
namespace Cpuprobe
{
    public enum CacheType
    {
        Data = 1,
        Instruction = 2,
        Unified = 3,
    }

    public sealed class Cache
    {
        public int Level { get; private set; }
        public CacheType Type { get; private set; }
        // One copy; AMD's L3 from leaf 0x80000006 alone: the package's total, Instances null.
        public ulong SizeBytes { get; private set; }
        // null where the registers do not tell; 0 ways: fully associative.
        public int? Ways { get; private set; }
        public int? LineBytes { get; private set; }
        // Logical processors on one copy.
        public int? SharedBy { get; private set; }
        // Copies in one package (for a core type's cache, serving that type).
        public int? Instances { get; private set; }

        internal Cache(NativeMethods.NativeCache cache)
        {
            Level = (int)cache.Level;
            Type = (CacheType)cache.Type;
            SizeBytes = cache.SizeBytes;
            Ways = Told(cache.Ways);
            LineBytes = Told(cache.LineBytes);
            SharedBy = Told(cache.SharedBy);
            Instances = Told(cache.Instances);
        }

        // The library writes -1 for what the registers do not tell.
        private static int? Told(int value)
        {
            return value < 0 ? (int?)null : value;
        }
    }
}
