// Include directives "{$I name}" (in either case) and "{$INCLUDE name}": the file is found
// (as named, in the source's directory, on the PATH; a name without an extension as .PAS,
// then .INC, then .PP), opened one level deeper and listed in place; the notes at the right
// margin say what happened, and every line of an include file carries one "*" per level.
#include "lister/engine/include_files.h"

#include "common/files/file_names.h"
#include "lister/console/ending.h"
#include "lister/console/screen.h"
#include "lister/engine/overwrite_guard.h"
#include "lister/lister.h"
#include "platform/dos.h"

namespace {

// Drops the drive and directories of a name.
void DropDirectories(ShortString& name) {
    while (Contains(name, ':') || Contains(name, '\\')) Delete(name, 1, 1);
}

void ShowIncludeMessage(const Lister& lister, const ShortString& text) {
    ShowCentred(text, 12, lister.screen.messageAttr, MessageWidth);
}

// Opens an include file. One that is a named pipe waits for its writer; Esc or Ctrl-C
// typed meanwhile stops the run, as between two lines.
int OpenInclude(Lister& lister, platform::TextFile& file, const ShortString& name) {
    const int error = file.TryOpenRead(name.View());
    if (error == platform::kStoppedByKey) AbortRun(lister);
    return error;
}

// Opens the include file: the name as it stands, then the bare name in the source's
// directory, then along the PATH. The name becomes the one that opened (on failure the bare
// name, as the PATH search leaves it).
bool OpenIncludeFile(Lister& lister, platform::TextFile& file, ShortString& name) {
    if (OpenInclude(lister, file, name) == 0) return true;
    DropDirectories(name);
    name = lister.texts.sourceDirectory + name;
    if (OpenInclude(lister, file, name) == 0) return true;
    if (!FindOnPath(name)) return false;
    if (int error = OpenInclude(lister, file, name)) platform::IoErrorStop(error);
    return true;
}

// Where the name of the file starts in a directive line: after "{$INCLUDE" when the long
// form stands there (followed by a blank), else after "{$I".
int IncludeNameStart(const ShortString& line) {
    static constexpr char LongForm[] = "{$INCLUDE ";
    constexpr int LongLength = sizeof LongForm - 1;
    if (line.Length() < LongLength) return 4;
    for (int i = 1; i <= LongLength; ++i) {
        const char c = static_cast<char>(line[i]);
        const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
        if (upper != LongForm[i - 1]) return 4;
    }
    return LongLength; // the blank stays in front of the name
}

} // namespace

bool IsIncludeDirective(const ShortString& line) {
    return line.Length() >= 3 && line[1] == '{' && line[2] == '$' && (line[3] == 'I' || line[3] == 'i');
}

void IncludeDirective(Lister& lister) {
    ListingState& state = lister.listing;
    const ShortString& line = state.currentLine;
    const int s = IncludeNameStart(line);
    const int e = Pos('}', line);
    if (e <= s) return;
    const ShortString text = Copy(line, s, e - s < 128 ? e - s : 128);
    if (text[1] == '+' || text[1] == '-') return;
    if (text[1] != ' ' && !lister.olderDialect) return;

    ShortString name = UpperCased(TrimChars(text, " "));
    ++state.includeLevel;
    state.includeNames[state.includeLevel] = name;

    if (state.includeLevel == MaxIncludeLevel) {
        ShowIncludeMessage(lister, "Too many Include files");
        state.includeLevel = MaxIncludeLevel - 1;
        state.includeState = IncludeState::TooMany;
        IncludeNote(lister);
        return;
    }

    platform::TextFile& file = state.sourceFiles[state.includeLevel];
    const bool extensionAdded = NormaliseFileName(name);
    const ShortString named = name;
    bool opened = OpenIncludeFile(lister, file, name);
    // Include files of today's sources are mostly .INC, and Free Pascal's units .PP.
    for (const char* extension : {".INC", ".PP"}) {
        if (opened || !extensionAdded) break;
        ShortString other = WithExtension(named, extension);
        if (OpenIncludeFile(lister, file, other)) {
            opened = true;
            name = other;
        }
    }
    state.includeState = opened ? IncludeState::Opened : IncludeState::NotFound;
    if (opened) {
        RefuseOverwrite(lister);
        ShowIncludeMessage(lister, MessageNaming("Including ", name, ""));
    } else {
        NormaliseFileName(name);
        ShowIncludeMessage(lister, MessageNaming("Can't find ", name, ""));
        --state.includeLevel;
    }
    DropDirectories(state.includeNames[state.includeLevel]);
    IncludeNote(lister);
}

void IncludeNote(Lister& lister) {
    ListingState& state = lister.listing;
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
