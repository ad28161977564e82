#include "system_message.h"

#include <windows.h>

#include <cctype>

#include "text.h"

namespace cpuprobe::win32 {

std::string fill_inserts(const std::string &text, const std::string &subject) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[i + 1];
        if (!std::isdigit(static_cast<unsigned char>(next))) {  // "%%", "%n", "%!": keep the character
            out += next == 'n' ? ' ' : next;
            ++i;
            continue;
        }
        // %N, with an optional !printf-spec! after it.
        size_t end = i + 1;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        if (end < text.size() && text[end] == '!') {
            const auto close = text.find('!', end + 1);
            end = close == std::string::npos ? text.size() : close + 1;
        }
        if (text.compare(i + 1, 1, "1") == 0 && (end == i + 2 || text[i + 2] == '!')) out += subject;
        i = end - 1;
    }
    return out;
}

std::string system_message(unsigned long code, const std::string &subject) {
    wchar_t *raw = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<wchar_t *>(&raw), 0, nullptr);
    std::string text = raw ? to_utf8(raw) : "";
    LocalFree(raw);
    text = fill_inserts(text, subject);
    for (char &c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '.')) text.pop_back();
    const std::string number = "(error " + std::to_string(code) + ")";
    return text.empty() ? number : text + " " + number;
}

}  // namespace cpuprobe::win32
