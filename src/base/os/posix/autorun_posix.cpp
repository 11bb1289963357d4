/*
 * Reads, writes and removes per-user XDG autostart desktop entries under
 * UserConfigFolder()/autostart. A program name maps to a lower-case .desktop file name. The
 * command is escaped into the Exec key on writing and unescaped when read back. Reading looks only
 * at the [Desktop Entry] group and treats a hidden or disabled entry as no entry.
 */
#include "os/autorun.h"

#include "os/platform.h"
#include "os/utf8.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace os {

namespace {

// Inside a double-quoted Exec argument these four characters need a backslash.
std::string QuoteExecArgument(const std::string& text) {
    // For example, a$b becomes "a\$b" with the surrounding quotes.
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// A desktop entry value: backslashes doubled, "%" doubled (field codes),
// line breaks as escapes; and the reverse for reading.
std::string EscapeExecValue(const std::string& command) {
    // Field codes start with "%", so a command containing "50%" is written as "50%%" so that it is
    // not taken for one.
    std::string value;
    for (const char c : command) {
        if (c == '\\')
            value += "\\\\";
        else if (c == '\n')
            value += "\\n";
        else if (c == '%')
            value += "%%";
        else
            value += c;
    }
    return value;
}

std::string UnescapeExecValue(const std::string& value) {
    std::string command;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\\' && i + 1 < value.size()) {
            // The escapes \n, \t, \s and \r become their characters, and any other escaped
            // character stands for itself. A backslash at the very end is kept literally.
            const char next = value[++i];
            command += next == 'n' ? '\n' : next == 't' ? '\t' : next == 's' ? ' ' : next == 'r' ? '\r' : next;
        } else if (c == '%' && i + 1 < value.size() && value[i + 1] == '%') {
            command += '%';
            ++i;
        } else {
            command += c;
        }
    }
    return command;
}

std::string FileNameFor(const std::string& name) {
    std::string file;
    // "My App" becomes "my-app.desktop". The cast to unsigned char keeps tolower defined for bytes
    // above 127.
    for (const char c : name) {
        if (c == ' ' || c == '/' || c == '\\')
            file += '-';
        else
            file += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return file + ".desktop";
}

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    // A line of only blanks has no first non-blank character and yields an empty string.
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

std::string AutorunLocation(const std::string& name) {
    return UserConfigFolder() + "/autostart/" + FileNameFor(name);
}

// Only the program is quoted; arguments are appended after one space exactly as given.
std::string AutorunCommand(const std::string& program, const std::string& arguments, bool quoted) {
    std::string command = quoted ? QuoteExecArgument(program) : program;
    if (!arguments.empty())
        command += " " + arguments;
    return command;
}

std::optional<std::string> ReadAutorunCommand(const std::string& name) {
    if (name.empty())
        return std::nullopt;
    std::ifstream in(AutorunLocation(name));
    if (!in)
        return std::nullopt;
    std::optional<std::string> command;
    bool inMainGroup = false;
    // A later Exec line overrides an earlier one. A file with no Exec key in the main group
    // returns nullopt.
    for (std::string line; std::getline(in, line);) {
        line = Trimmed(line);
        if (!line.empty() && line.front() == '[') {
            // Keys in any other group, such as desktop actions, are ignored until [Desktop Entry]
            // appears again.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup)
            continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = Trimmed(line.substr(0, equals));
        const std::string value = Trimmed(line.substr(equals + 1));
        if (key == "Exec")
            command = UnescapeExecValue(value);
        else if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return std::nullopt; // the entry is there but switched off
    }
    return command;
}

bool AutorunCanHold(const std::string& command) { return IsValidUtf8(command); }

// The name is written into Name= without escaping.
bool WriteAutorunCommand(const std::string& name, const std::string& command, std::string& error) {
    if (name.empty()) {
        error = "the start-up entry has no name";
        return false;
    }
    if (!AutorunCanHold(command)) {
        // Written anyway, the entry would be invalid and the desktop would
        // start nothing, while the setting looked on.
        error = "the program's path is not valid UTF-8, which a start-up entry cannot hold";
        return false;
    }
    const std::string path = AutorunLocation(name);
    std::error_code made;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), made);
    std::ostringstream entry;
    entry << "[Desktop Entry]\n"
          << "Type=Application\n"
          << "Name=" << name << "\n"
          << "Exec=" << EscapeExecValue(command) << "\n"
          << "Terminal=false\n"
          << "X-GNOME-Autostart-enabled=true\n";
    return WriteFileAtomically(path, entry.str(), error);
}

bool RemoveAutorun(const std::string& name) {
    if (name.empty())
        return false;
    std::error_code error;
    // Removing a file that does not exist sets no error, so a missing entry counts as removed.
    std::filesystem::remove(AutorunLocation(name), error);
    return !error;
}

} // namespace os
