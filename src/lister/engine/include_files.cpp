// Include directives "{$I name}": the file is found (as named, in the source's directory, on
// the PATH), opened one level deeper and listed in place; the notes at the right margin say
// what happened, and every line of an include file carries one "*" per level.
#include "lister/engine/include_files.h"

#include "common/files/file_names.h"
#include "lister/console/ending.h"
#include "lister/console/screen.h"
#include "lister/engine/listing_driver.h"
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

} // namespace

void IncludeDirective(Lister& lister) {
    ListingState& state = lister.listing;
    const ShortString& line = state.currentLine;
    const int s = 4;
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
        state.includeState = 1;
        IncludeNote(lister);
        return;
    }

    platform::TextFile& file = state.sourceFiles[state.includeLevel];
    NormaliseFileName(name);
    state.includeState = OpenInclude(lister, file, name) == 0 ? 2 : 0;
    if (state.includeState != 2) {
        DropDirectories(name);
        name = lister.texts.sourceDirectory + name;
        if (OpenInclude(lister, file, name) == 0) state.includeState = 2;
    }
    if (state.includeState != 2 && FindOnPath(name)) {
        if (int error = OpenInclude(lister, file, name)) platform::IoErrorStop(error);
        state.includeState = 2;
    }
    if (state.includeState == 2) {
        RefuseOverwrite(lister);
        ShowIncludeMessage(lister, "Including " + name);
    } else {
        NormaliseFileName(name);
        ShowIncludeMessage(lister, "Can't find " + name);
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
    case 2:
        state.includeNote = "<=== Including " + state.includeNames[state.includeLevel] + " ";
        break;
    case 3:
        state.includeNote = "<=== Finished " + state.includeNames[state.includeLevel + 1] + " *";
        break;
    case 1:
        state.includeNote = "<=== Too many includes.  Can't include it.";
        break;
    case 0:
        state.includeNote = "<=== Couldn't find it.";
        break;
    default:
        break;
    }
}
