// What reading or decoding a machine found wrong, as cpureport warns of it.
namespace Cpuprobe
{
    public sealed class Problem
    {
        // In a folder dump, the file ("pu3"); "" otherwise.
        public string File { get; internal set; }
        // The dump's line; 0 when on none.
        public int Line { get; internal set; }
        public string Reason { get; internal set; }
        // True: decoding's, about the answers as a whole; false: reading's, about the text.
        public bool Decoding { get; internal set; }
    }
}
