// The version resource as installers and Explorer read it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loaded_library.h"

namespace cpuprobe_test {
namespace {

// MAJOR,MINOR,PATCH,TWEAK from project() in the top CMakeLists.txt.
constexpr unsigned kVersion[4] = {CPUPROBE_EXPECTED_VERSION};

// Two numbers to a 32-bit word, the first in the high half.
constexpr DWORD version_word(unsigned high, unsigned low) { return (high << 16) | low; }

// The resource compiler's own form, "3, 0, 5001, 0", as Explorer shows it.
std::wstring version_text() {
    std::wstring text;
    for (unsigned part : kVersion) text += (text.empty() ? L"" : L", ") + std::to_wstring(part);
    return text;
}

class VersionResource : public testing::Test {
protected:
    void SetUp() override {
        const std::wstring path = library_path();
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
        ASSERT_GT(size, 0u) << "no version resource";
        data_.resize(size);
        ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, data_.data()));
    }

    template <typename T>
    const T *query(const wchar_t *sub_block, UINT *length = nullptr) {
        void *value = nullptr;
        UINT size = 0;
        if (!VerQueryValueW(data_.data(), sub_block, &value, &size)) return nullptr;
        if (length) *length = size;
        return static_cast<const T *>(value);
    }

    std::vector<unsigned char> data_;
};

TEST_F(VersionResource, FixedPartCarriesVersionFlagsAndType) {
    const auto *fixed = query<VS_FIXEDFILEINFO>(L"\\");
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, version_word(kVersion[0], kVersion[1]));
    EXPECT_EQ(fixed->dwFileVersionLS, version_word(kVersion[2], kVersion[3]));
    EXPECT_EQ(fixed->dwProductVersionMS, version_word(kVersion[0], kVersion[1]));
    EXPECT_EQ(fixed->dwProductVersionLS, version_word(kVersion[2], kVersion[3]));
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x17u);
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    EXPECT_EQ(fixed->dwFileOS, 4u);    // 32-bit Windows
    EXPECT_EQ(fixed->dwFileType, 2u);  // dynamic library
    EXPECT_EQ(fixed->dwFileSubtype, 0u);
    EXPECT_EQ(fixed->dwFileDateMS, 0u);
    EXPECT_EQ(fixed->dwFileDateLS, 0u);
}

TEST_F(VersionResource, StringTableIsUsEnglishUnicodeWithBothVersionStrings) {
    UINT length = 0;
    const auto *translation = query<WORD>(L"\\VarFileInfo\\Translation", &length);
    ASSERT_NE(translation, nullptr);
    ASSERT_EQ(length, 4u) << "exactly one language";
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 0x04b0);

    for (const wchar_t *key : {L"FileVersion", L"ProductVersion"}) {
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904b0\\") + key;
        const auto *text = query<wchar_t>(path.c_str());
        ASSERT_NE(text, nullptr) << "missing " << testing::PrintToString(std::wstring(key));
        EXPECT_EQ(std::wstring(text), version_text());
    }
    for (const wchar_t *key : {L"CompanyName", L"FileDescription", L"InternalName", L"LegalCopyright",
                               L"OriginalFilename", L"ProductName"}) {
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904b0\\") + key;
        const auto *text = query<wchar_t>(path.c_str());
        ASSERT_NE(text, nullptr);
        EXPECT_GT(std::wstring(text).size(), 0u);
    }
    const auto *original = query<wchar_t>(L"\\StringFileInfo\\040904b0\\OriginalFilename");
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(std::wstring(original), L"cpuprobe.dll");
}

}  // namespace
}  // namespace cpuprobe_test
