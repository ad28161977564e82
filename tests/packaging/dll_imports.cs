// Lists the P/Invoke declarations and value types of a compiled .NET program,
// one a line, for the NuGet test to hold against the DLL and its C header:
//   import <entry point> <library> <calling convention> <result> <parameters...>
//   struct <name> <marshalled size>
// Reading the program does not load cpuprobe.dll, so Mono on Linux can.
using System;
using System.Linq;
using System.Reflection;
using System.Runtime.InteropServices;

public static class DllImports
{
    public static int Main(string[] args)
    {
        var flags = BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic;
        foreach (var type in Assembly.LoadFrom(args[0]).GetTypes())
        {
            foreach (var method in type.GetMethods(flags))
            {
                var import = (DllImportAttribute)Attribute.GetCustomAttribute(method, typeof(DllImportAttribute));
                if (import == null) continue;
                var parameters = method.GetParameters().Select(p => p.ParameterType.Name);
                Console.WriteLine(string.Join(" ", new[] { "import", import.EntryPoint ?? method.Name, import.Value,
                    import.CallingConvention.ToString(), method.ReturnType.FullName }.Concat(parameters)));
            }
            if (type.IsValueType && !type.IsEnum)
                Console.WriteLine("struct {0} {1}", type.Name, Marshal.SizeOf(type));
        }
        return 0;
    }
}
