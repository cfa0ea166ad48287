// The PATH search, typed file names and the small text helpers of both programs.
#include "common/files/file_names.h"

#include <algorithm>
#include <string>

#include "base/ascii.h"
#include "base/number_text.h"
#include "platform/dos.h"
#include "platform/dos_files.h"

namespace common {

namespace {

bool IsSeparator(char c) { return c == ':' || c == '\\'; }

// Position (1-based) of the last ":" or "\" in the text, 0 when there is none.
int LastSeparator(std::string_view text) {
    for (size_t i = text.size(); i > 0; --i)
        if (IsSeparator(text[i - 1])) return static_cast<int>(i);
    return 0;
}

// Looks the variable up in the environment block. Each entry is upper-cased and cut to limit
// characters before it is matched; the first entry of the form NAME=value (blanks allowed
// before the "=") gives the value, without the blanks and "=" signs in front of it.
bool FindEnvironmentValue(std::string_view variable, size_t limit, std::string& value) {
    const std::string_view block = platform::EnvironmentBlock();
    size_t at = 0;
    while (at < block.size() && block[at] != '\0') {
        size_t end = block.find('\0', at);
        if (end == std::string_view::npos) end = block.size();
        const std::string_view entry = block.substr(at, std::min(end - at, limit));
        at = end + 1;

        // The entry is looked at as its upper-case form; only the one that matches is copied.
        if (entry.size() < variable.size()) continue;
        bool same = true;
        for (size_t i = 0; i < variable.size() && same; ++i)
            same = base::AsciiUpper(entry[i]) == base::AsciiUpper(variable[i]);
        if (!same) continue;
        size_t rest = variable.size();
        while (rest < entry.size() && entry[rest] == ' ') ++rest;
        if (rest >= entry.size() || entry[rest] != '=') continue;
        rest = variable.size();
        while (rest < entry.size() && (entry[rest] == ' ' || entry[rest] == '=')) ++rest;
        value.clear();
        for (char c : entry.substr(rest)) value += base::AsciiUpper(c);
        return true;
    }
    return false;
}

// Takes one directory off the front of the list, skips the ";" after it (and any empty
// entries) and ends the directory with "\". An exhausted list gives "\", the root.
base::ShortString TakePathDirectory(std::string_view& list) {
    size_t end = list.find(';');
    if (end == std::string_view::npos) end = list.size();
    base::ShortString directory(list.substr(0, end));
    list.remove_prefix(end);
    while (!list.empty() && list.front() == ';') list.remove_prefix(1);
    if (directory.Last() != '\\') {
        // An entry too long for a name keeps its "\" all the same, so it never passes for
        // the end of the list; no file name fits after it.
        if (directory.Length() == base::ShortString::kLimit) directory.SetLength(base::ShortString::kLimit - 1);
        directory.Append('\\');
    }
    return directory;
}

// Removes the drive and the directories from the front of the name.
void StripDirectories(base::ShortString& name) {
    int last = LastSeparator(name.View());
    if (last > 0) Delete(name, 1, last);
}

} // namespace

bool CanOpen(const base::ShortString& name) { return platform::ProbeRead(name.View(), false) == 0; }

namespace {

bool CanOpenDataFile(const base::ShortString& name) { return platform::ProbeRead(name.View(), true) == 0; }

// The search of FindOnPath with the test of each place given.
bool SearchPath(base::ShortString& name, bool (*opens)(const base::ShortString&)) {
    if (opens(name)) return true;
    StripDirectories(name);

    // The PATH is walked in full: on the host it is often longer than 255 characters, and the
    // shipped data directory comes last in it.
    std::string path;
    if (!FindEnvironmentValue("PATH", std::string::npos, path)) return opens(name);

    std::string_view list = path;
    base::ShortString directory;
    do {
        directory = TakePathDirectory(list);
        // A place whose full name would not fit the caller's variable cannot be handed back.
        if (directory.Length() + name.Length() > name.Maximum()) continue;
        base::ShortString candidate = directory + name;
        if (opens(candidate)) {
            name = candidate;
            return true;
        }
    } while (!(directory == "\\"));
    return false;
}

} // namespace

base::ShortString EnvironmentValue(const base::ShortString& variable) {
    std::string value;
    if (!FindEnvironmentValue(variable.View(), base::ShortString::kLimit, value)) return base::ShortString("NONE");
    return base::ShortString(value);
}

base::ShortString NextPathDirectory(base::ShortString& pathList) {
    std::string_view list = pathList.View();
    base::ShortString directory = TakePathDirectory(list);
    pathList.Assign(list); // the rest lies inside pathList itself; Assign moves it safely
    return directory;
}

bool FindOnPath(base::ShortString& name) { return SearchPath(name, CanOpen); }

bool FindDataFileOnPath(base::ShortString& name) { return SearchPath(name, CanOpenDataFile); }

char CurrentDrive() { return static_cast<char>('A' + platform::CurrentDriveNumber()); }

bool NormaliseFileName(base::ShortString& name) {
    name = TrimChars(name, " ");
    name = UpperCased(name);
    int prefixLength = LastSeparator(name.View()); // drive and directories
    int namePartLength = name.Length() - prefixLength;
    if (!Contains(name, ':')) {
        prefixLength += 2;
        const char drive[2] = {CurrentDrive(), ':'};
        Insert(std::string_view(drive, 2), name, 1);
    }
    if (Contains(name, '.')) {
        while (name.Last() == '.') name.SetLength(name.Length() - 1);
        return false;
    }
    if (namePartLength <= 10) {
        name += ".PAS";
        return true;
    }
    // A run-together name of 11 or more characters becomes an 8.3 name.
    base::ShortString extension = Copy(name, prefixLength + 9, 3);
    name.SetLength(prefixLength + 8);
    name += '.';
    name += extension;
    return false;
}

base::ShortString WithExtension(const base::ShortString& name, std::string_view extension) {
    base::ShortString result = name;
    result.SetLength(name.Length() >= 4 ? name.Length() - 4 : 0);
    result += base::ShortString(extension);
    return result;
}

base::ShortString BareFileName(const base::ShortString& name) {
    base::ShortString bare = Copy(name, LastSeparator(name.View()) + 1, 255);
    bare.SetLength(std::min<int>(bare.Length(), 20));
    return bare;
}

base::ShortString FittedName(const base::ShortString& name, int width) {
    std::string_view text = name.View();
    if (width < 0) width = 0;
    const size_t room = static_cast<size_t>(width);
    if (text.size() <= room) return name;
    constexpr std::string_view dots = "...";
    // The drive with the root directory after it, when there is one: "C:\" or "C:".
    size_t head = text.size() >= 2 && text[1] == ':' ? 2 : 0;
    if (head < text.size() && text[head] == '\\') ++head;
    const size_t bareStart = static_cast<size_t>(LastSeparator(text));
    std::string_view bare = text.substr(bareStart);
    std::string fitted;
    if (bareStart > head && head + dots.size() + 1 + bare.size() <= room) {
        // Whole leading directories while they fit, then "...\" and the bare name.
        size_t keep = head;
        for (size_t next = text.find('\\', keep); next != std::string_view::npos && next < bareStart;
             next = text.find('\\', keep)) {
            if (next + 1 + dots.size() + 1 + bare.size() > room) break;
            keep = next + 1;
        }
        fitted = std::string(text.substr(0, keep)) + std::string(dots) + "\\" + std::string(bare);
    } else {
        size_t drive = std::min(head, room > dots.size() ? room - dots.size() : 0);
        size_t tail = room > drive + dots.size() ? room - drive - dots.size() : 0;
        if (room <= dots.size()) return base::ShortString(text.substr(text.size() - room), name.Maximum());
        fitted = std::string(text.substr(0, drive)) + std::string(dots) + std::string(text.substr(text.size() - tail));
    }
    return base::ShortString(fitted, name.Maximum());
}

void ReplaceMacro(const base::ShortString& macro, const base::ShortString& replacement, base::ShortString& text) {
    if (macro.Empty()) return;
    size_t from = 0;
    while (from < text.Length()) {
        size_t at = text.View().find(macro.View(), from);
        if (at == std::string_view::npos) return;
        int position = static_cast<int>(at) + 1;
        Delete(text, position, macro.Length());
        Insert(replacement, text, position);
        // Searching goes on after the replacement, so a replacement holding the macro is
        // inserted once and never expanded again.
        from = at + replacement.Length();
    }
}

base::ShortString NumberToText(int32_t value, int width) {
    // Padding stops at 9 columns; the digits themselves are never cut.
    char buffer[base::NumberTextRoom];
    return base::ShortString(base::NumberText(value, std::clamp(width, 0, 9), buffer));
}

base::ShortString TrimChars(const base::ShortString& text, std::string_view set) {
    std::string_view rest = text.View();
    while (!rest.empty() && set.find(rest.front()) != std::string_view::npos) rest.remove_prefix(1);
    while (!rest.empty() && set.find(rest.back()) != std::string_view::npos) rest.remove_suffix(1);
    base::ShortString result(text.Maximum());
    result.Assign(rest);
    return result;
}

base::ShortString UpperCased(const base::ShortString& text) {
    base::ShortString result(text);
    for (int i = 1; i <= result.Length(); ++i) result.At(i) = base::AsciiUpper(result.At(i));
    return result;
}

} // namespace common
