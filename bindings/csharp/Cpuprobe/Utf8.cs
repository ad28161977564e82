// Strings across the interface are UTF-8 and end in NUL (docs/api.md).
using System;
using System.Runtime.InteropServices;
using System.Text;

namespace Cpuprobe
{
    internal static class Utf8
    {
        // NULL for null, as the library takes an absent optional string.
        internal static byte[] ToNative(string text)
        {
            if (text == null) {
                return null;
            }
            byte[] bytes = new byte[Encoding.UTF8.GetByteCount(text) + 1];
            Encoding.UTF8.GetBytes(text, 0, text.Length, bytes, 0);
            return bytes;
        }

        internal static string FromNative(IntPtr text)
        {
            if (text == IntPtr.Zero) {
                return null;
            }
            int length = 0;
            while (Marshal.ReadByte(text, length) != 0) {
                length++;
            }
            byte[] bytes = new byte[length];
            Marshal.Copy(text, bytes, 0, length);
            return Encoding.UTF8.GetString(bytes);
        }

        // A fixed-size field of cpuprobe_message, up to its NUL.
        internal static string FromField(byte[] field)
        {
            if (field == null) {
                return "";
            }
            int length = Array.IndexOf(field, (byte)0);
            return Encoding.UTF8.GetString(field, 0, length < 0 ? field.Length : length);
        }

        // A string the library handed out for the caller to release.
        internal static string TakeOwned(IntPtr text)
        {
            try {
                return FromNative(text);
            } finally {
                NativeMethods.cpuprobe_free(text);
            }
        }
    }
}
