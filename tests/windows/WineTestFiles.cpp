/*
 * Creates a uniquely named scratch folder under the system temporary folder and deletes its files
 * and then the folder itself on destruction. It also provides helpers that read, write and check
 * for files by path. TempFolder builds each file path by appending a name to its own folder path.
 * Narrow paths given to writeBytes are converted from the ANSI code page to UTF-16 and passed to
 * the wide overload.
 */
#include "WineTestFiles.h"

#include <windows.h>

#include <stdexcept>

namespace vernoa::test {

TempFolder::TempFolder()
{
    char base[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(MAX_PATH, base);
    // GetTempPathA returns the size it needs when the buffer is too small, so a result above
    // MAX_PATH means the path did not fit.
    if (length == 0 || length > MAX_PATH)
        throw std::runtime_error("no temporary folder");
    // Shared by every TempFolder in the process, so folders get distinct names such as
    // "vernoa-1234-1" and then "vernoa-1234-2".
    static unsigned counter = 0;
    for (;;) {
        m_path = std::string(base) + "vernoa-" + std::to_string(GetCurrentProcessId()) + "-" +
                 std::to_string(++counter);
        if (CreateDirectoryA(m_path.c_str(), nullptr))
            return;
        // A name left over from an earlier process with the same id moves on to the next number,
        // while any other failure throws.
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            throw std::runtime_error("cannot create " + m_path);
    }
}

TempFolder::~TempFolder()
{
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((m_path + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name != "." && name != "..") {
                // Clears a read-only attribute, which would otherwise make DeleteFileA fail.
                SetFileAttributesA(file(name).c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(file(name).c_str());
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    // RemoveDirectoryA removes only an empty folder, hence it runs after the files are deleted.
    RemoveDirectoryA(m_path.c_str());
}

std::string TempFolder::file(std::string_view name) const
{
    return m_path + "\\" + std::string(name);
}

std::string readBytes(const std::string& path)
{
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A missing or unopenable file gives the same empty result as an empty file.
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    // Stops when ReadFile fails or reports 0 bytes at end of file.
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

void writeBytes(const std::wstring& path, std::string_view bytes)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot create a file");
    DWORD written = 0;
    const BOOL ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // The handle is closed before throwing, so a failed write leaves nothing open.
    if (!ok || written != bytes.size())
        throw std::runtime_error("short write");
}

void writeBytes(const std::string& path, std::string_view bytes)
{
    // Passing -1 counts the terminating null, so "a.txt" gives 6, and the resize below drops that
    // null.
    const int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    // If conversion fails, length is 0, and the single null becomes an empty path, so CreateFileW
    // fails and the wide overload throws.
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 1), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), length);
    wide.resize(wide.size() - 1);
    writeBytes(wide, bytes);
}

bool fileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace vernoa::test
