/*
 * Keeps a program's start-at-login command as a string value named after it under the current
 * user's Run key in the registry: reads it, writes it, removes it and names its location.
 */
#include "os/autorun.h"

#include "os/win/wide_text.h"

namespace os {

namespace {

// Relative to HKEY_CURRENT_USER; AutorunLocation spells out the same path with the hive in front,
// for display.
const wchar_t* const kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

} // namespace

std::string AutorunLocation(const std::string& name) {
    return "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\" + name;
}

// Quoting keeps a path with spaces as one word: program a b.exe with arguments -q gives "a b.exe"
// -q.
std::string AutorunCommand(const std::string& program, const std::string& arguments, bool quoted) {
    std::string command = quoted ? "\"" + program + "\"" : program;
    if (!arguments.empty())
        command += " " + arguments;
    return command;
}

std::optional<std::string> ReadAutorunCommand(const std::string& name) {
    if (name.empty())
        return std::nullopt;
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    wchar_t buffer[2048];
    // size is in bytes and returns the bytes stored; a value too large for the 2048-character
    // buffer makes the query fail and reads as absent.
    DWORD size = sizeof buffer;
    DWORD type = 0;
    const LONG result = RegQueryValueExW(key, win::Widen(name).c_str(), nullptr, &type,
                                         reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    // Only string types count; REG_EXPAND_SZ is returned as stored, without expanding variables.
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    std::wstring value(buffer, size / sizeof(wchar_t));
    // Trailing NUL characters counted in size are dropped before narrowing.
    while (!value.empty() && value.back() == L'\0')
        value.pop_back();
    return win::Narrow(value);
}

// Program paths here come from wide names, so they are always UTF-8.
bool AutorunCanHold(const std::string&) { return true; }

bool WriteAutorunCommand(const std::string& name, const std::string& command, std::string& error) {
    HKEY key;
    if (name.empty() || RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                        nullptr) != ERROR_SUCCESS) {
        error = "the Run key cannot be opened";
        return false;
    }
    const std::wstring value = win::Widen(command);
    const LONG result = RegSetValueExW(key, win::Widen(name).c_str(), 0, REG_SZ,
                                       reinterpret_cast<const BYTE*>(value.c_str()),
                                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        error = "the Run key cannot be written";
    return result == ERROR_SUCCESS;
}

bool RemoveAutorun(const std::string& name) {
    HKEY key;
    if (name.empty() || RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS)
        return false;
    const LONG result = RegDeleteValueW(key, win::Widen(name).c_str());
    RegCloseKey(key);
    // A value that was never there counts as removed, so removing twice succeeds.
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

} // namespace os
