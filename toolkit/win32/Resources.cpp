// What the program carries in its executable, and where the executable is.
#include <windows.h>

#include "Backend.h"
#include "Win32Text.h"

namespace Backend {

std::vector<std::uint8_t> ReadResource(const std::string& name) {
    // Resource names are kept in capitals: the lookup is without regard to case.
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, Widen(name).c_str(), RT_RCDATA);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) throw EFOpenError("Cannot open file " + name);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return std::vector<std::uint8_t>(bytes, bytes + SizeofResource(module, found));
}

std::string ExecutablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            // Written with '/' between folders, as every path of the toolkit is (and as
            // Windows takes them too): the title is what follows the last one.
            for (wchar_t& c : path)
                if (c == L'\\') c = L'/';
            return Narrow(path);
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace Backend
