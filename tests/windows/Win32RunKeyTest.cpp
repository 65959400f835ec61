#include "platform/windows/Win32RunKey.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

using namespace vernoa;

namespace {
// What another program (the shell, the task manager) reads from the Run key.
std::wstring storedCommand(const wchar_t* name)
{
    wchar_t data[1024] = {};
    DWORD bytes = sizeof(data);
    if (RegGetValueW(HKEY_CURRENT_USER, Win32RunKey::kKeyPath, name, RRF_RT_REG_SZ, nullptr, data,
                     &bytes) != ERROR_SUCCESS)
        return L"<none>";
    return data;
}
} // namespace

TEST(Win32RunKey, OnWritesTheQuotedPathAndOffRemovesIt)
{
    Win32RunKey key("VernoaRunKeyTest");
    ASSERT_EQ(key.setEnabled(false, {}), "");
    EXPECT_FALSE(key.isEnabled());

    // A path with blanks and Japanese text, as "Program Files" or a user's folder has.
    const std::string exe = "C:/Program Files/ヴェルノア/vernoa.exe";
    ASSERT_EQ(key.setEnabled(true, exe), "");
    EXPECT_TRUE(key.isEnabled());
    EXPECT_EQ(key.command(), "\"C:\\Program Files\\ヴェルノア\\vernoa.exe\"");
    EXPECT_EQ(storedCommand(L"VernoaRunKeyTest"),
              L"\"C:\\Program Files\\\x30F4\x30A7\x30EB\x30CE\x30A2\\vernoa.exe\"");

    ASSERT_EQ(key.setEnabled(false, exe), "");
    EXPECT_FALSE(key.isEnabled());
    EXPECT_EQ(storedCommand(L"VernoaRunKeyTest"), L"<none>");
    EXPECT_EQ(key.setEnabled(false, exe), ""); // off again: nothing to remove, no failure
}
