// What the library says when it cannot do what was asked.
using System;

namespace Cpuprobe
{
    // The library's cpuprobe_status values that are errors (all negative).
    public enum Status
    {
        Argument = -1,
        NotFound = -2,
        Dump = -3,
        IO = -4,
        Live = -5,
        Memory = -6,
        Internal = -7,
    }

    public class CpuprobeException : Exception
    {
        // The whole line ("12: reason", "pu3:12: reason", or the reason alone),
        // as cpureport says it.
        public string Text { get; private set; }
        public string Reason { get; private set; }
        // The line of the dump the error is about; 0 when on none.
        public int Line { get; private set; }
        // In a folder dump, the file the error is about ("pu3"); "" otherwise.
        public string File { get; private set; }
        public Status Status { get; private set; }

        internal CpuprobeException(int status, string text, string reason, int line, string file)
            : base(text)
        {
            Status = (Status)status;
            Text = text;
            Reason = reason;
            Line = line;
            File = file;
        }

        internal static CpuprobeException FromMessage(int status, NativeMethods.Message message)
        {
            string text = Utf8.FromField(message.Text);
            if (text.Length == 0) {
                text = StatusText(status);
            }
            string reason = Utf8.FromField(message.Reason);
            return new CpuprobeException(status, text, reason.Length == 0 ? text : reason, (int)message.Line,
                                         Utf8.FromField(message.File));
        }

        // For the functions that take no message: the status says why.
        internal static CpuprobeException FromStatus(int status, string about)
        {
            string reason = StatusText(status);
            string text = about == null ? reason : about + ": " + reason;
            return new CpuprobeException(status, text, reason, 0, "");
        }

        private static string StatusText(int status)
        {
            return Utf8.FromNative(NativeMethods.cpuprobe_status_text(status));
        }
    }
}
