/*
 * Reads the dump file named on the command line into memory in one piece and passes the text to
 * Dump::read. For each machine it prints the vendor and brand, then every cache's level, its size
 * in KiB and, when known, how many share it. A reading error, thrown as cpuprobe::Error, is
 * printed with the path and exits with 1; a wrong argument count exits with 2.
 */
#include <fstream>
#include <iostream>
#include <sstream>

#include <cpuprobe_decode.hpp>

int main(int argc, char **argv) {
    if (argc != 2) {
        std::cerr << "usage: dump_caches DUMP\n";
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    try {
        for (const cpuprobe::Machine &machine : cpuprobe::Dump::read(text.str()).machines()) {
            std::cout << machine.vendor() << " " << machine.brand() << "\n";
            for (const cpuprobe::Cache &cache : machine.caches()) {
                // The integer division rounds down: a 1536-byte cache would print as 1 KiB.
                std::cout << "  L" << cache.level << " " << cache.size_bytes / 1024 << " KiB";
                if (cache.shared_by) std::cout << ", shared by " << *cache.shared_by;
                std::cout << "\n";
            }
        }
    } catch (const cpuprobe::Error &e) {
        std::cerr << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
