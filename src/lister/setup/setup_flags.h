// The flags the command line and the dialogue keep for each other while the run is set up.
#pragma once

namespace lister {

// The dialogue's own flags.
struct SetupFlags {
    bool optionsSettled = false;
    bool fileFromCommandLine = false;
    bool fileToListFound = false;
    bool fileConfirmed = false;
    bool extensionAdded = false; // the file to list was named without an extension
    bool outputNameTooLong = false; // a quoted output name past its maximum: refused, never cut
};

} // namespace lister
