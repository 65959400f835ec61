#pragma once

#include <string>
#include <string_view>

namespace vernoa::test {

// A fresh folder under the Windows temporary folder, removed with its files at the end. Paths
// are plain ASCII, so the ANSI ("A") file functions take them in any code page.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(std::string_view name) const;

private:
    std::string m_path;
};

// Exact bytes of a file; empty when there is none.
// Narrow paths are in the ANSI code page, as the "A" functions take them.
std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, std::string_view bytes);
void writeBytes(const std::wstring& path, std::string_view bytes);
bool fileExists(const std::string& path);

} // namespace vernoa::test
