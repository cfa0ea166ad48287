// Include directives "{$I name}" (in either case) and "{$INCLUDE name}": the file is found
// (as named, in the source's directory, on the PATH; a name without an extension as .PAS,
// then .INC, then .PP), opened one level deeper and listed in place; the notes at the right
// margin say what happened, and every line of an include file carries one "*" per level.
#include "lister/engine/include_files.h"

#include "common/files/file_names.h"
#include "base/ascii.h"
#include "lister/console/screen.h"
#include "lister/engine/overwrite_guard.h"
#include "platform/dos.h"

namespace lister {

namespace {

// Drops the drive and directories of a name.
void DropDirectories(base::ShortString& name) {
    while (Contains(name, ':') || Contains(name, '\\')) Delete(name, 1, 1);
}

void ShowIncludeMessage(const ScreenState& screen, const base::ShortString& text) {
    ShowCentred(text, 12, screen.messageAttr, MessageWidth);
}

// Opens an include file. One that is a named pipe waits for its writer; Esc or Ctrl-C
// typed meanwhile stops the run, as between two lines.
int OpenInclude(const RunEnd& end, platform::TextFile& file, const base::ShortString& name) {
    const int error = file.TryOpenRead(name.View());
    if (error == platform::kStoppedByKey) AbortRun(end);
    return error;
}

// Opens the include file: the name as it stands, then the bare name in the source's
// directory, then along the PATH. The name becomes the one that opened (on failure the bare
// name, as the PATH search leaves it).
bool OpenIncludeFile(const RunEnd& end, const base::ShortString& sourceDirectory, platform::TextFile& file,
                     base::ShortString& name) {
    if (OpenInclude(end, file, name) == 0) return true;
    DropDirectories(name);
    name = sourceDirectory + name;
    if (OpenInclude(end, file, name) == 0) return true;
    if (!common::FindOnPath(name)) return false;
    if (int error = OpenInclude(end, file, name)) platform::IoErrorStop(error);
    return true;
}

// Where the name of the file starts in a directive line: after "{$INCLUDE" when the long
// form stands there (followed by a blank), else after "{$I".
int IncludeNameStart(const base::ShortString& line) {
    static constexpr char LongForm[] = "{$INCLUDE ";
    constexpr int LongLength = sizeof LongForm - 1;
    if (line.Length() < LongLength) return 4;
    for (int i = 1; i <= LongLength; ++i) {
        if (base::AsciiUpper(static_cast<char>(line[i])) != LongForm[i - 1]) return 4;
    }
    return LongLength; // the blank stays in front of the name
}

} // namespace

bool IsIncludeDirective(const base::ShortString& line) {
    return line.Length() >= 3 && line[1] == '{' && line[2] == '$' && (line[3] == 'I' || line[3] == 'i');
}

void IncludeDirective(ListingState& state, const base::ShortString& sourceDirectory, bool olderDialect,
                      const RunEnd& end) {
    const base::ShortString& line = state.currentLine;
    const int s = IncludeNameStart(line);
    const int e = Pos('}', line);
    if (e <= s) return;
    const base::ShortString text = Copy(line, s, e - s < 128 ? e - s : 128);
    if (text[1] == '+' || text[1] == '-') return;
    if (text[1] != ' ' && !olderDialect) return;

    base::ShortString name = common::UpperCased(common::TrimChars(text, " "));
    ++state.includeLevel;
    state.includeNames[state.includeLevel] = name;

    if (state.includeLevel == MaxIncludeLevel) {
        ShowIncludeMessage(end.screen, "Too many Include files");
        state.includeLevel = MaxIncludeLevel - 1;
        state.includeState = IncludeState::TooMany;
        IncludeNote(state);
        return;
    }

    platform::TextFile& file = state.sourceFiles[state.includeLevel];
    const bool extensionAdded = common::NormaliseFileName(name);
    const base::ShortString named = name;
    bool opened = OpenIncludeFile(end, sourceDirectory, file, name);
    // Include files of today's sources are mostly .INC, and Free Pascal's units .PP.
    for (const char* extension : {".INC", ".PP"}) {
        if (opened || !extensionAdded) break;
        base::ShortString other = common::WithExtension(named, extension);
        if (OpenIncludeFile(end, sourceDirectory, file, other)) {
            opened = true;
            name = other;
        }
    }
    state.includeState = opened ? IncludeState::Opened : IncludeState::NotFound;
    if (opened) {
        RefuseOverwrite(end);
        ShowIncludeMessage(end.screen, MessageNaming("Including ", name, ""));
    } else {
        common::NormaliseFileName(name);
        ShowIncludeMessage(end.screen, MessageNaming("Can't find ", name, ""));
        --state.includeLevel;
    }
    DropDirectories(state.includeNames[state.includeLevel]);
    IncludeNote(state);
}

void IncludeNote(ListingState& state) {
    state.depthMarks.Clear();
    for (int level = 2; level <= state.includeLevel; ++level) state.depthMarks += '*';
    switch (state.includeState) {
    case IncludeState::Opened:
        state.includeNote = "<=== Including " + state.includeNames[state.includeLevel] + " ";
        break;
    case IncludeState::Finished:
        state.includeNote = "<=== Finished " + state.includeNames[state.includeLevel + 1] + " *";
        break;
    case IncludeState::TooMany:
        state.includeNote = "<=== Too many includes.  Can't include it.";
        break;
    case IncludeState::NotFound:
        state.includeNote = "<=== Couldn't find it.";
        break;
    case IncludeState::Nothing:
        break;
    }
}

} // namespace lister
