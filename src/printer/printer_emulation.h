// The printer a listing was written for: reads the listing's byte stream with the TAV.PRN it
// was written for and lays it out as that printer would, one page at a time.
//
// Pages end at a form feed, or when the page length is reached (pageControl lines, or 66 when
// pages are ended by form feeds). Lines are fed by a line feed; a carriage return goes back to
// the start of the line, so what follows is printed over it. Characters are 10 per inch after
// the pica code and 12 per inch after the elite code (pica at the start); between the
// underline codes they are underlined. Every code TAV.PRN names is consumed whole and prints
// nothing, as do other control characters; every byte from 32 to 255 prints as itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "common/settings/printer_settings.h"
#include "printer/printed_page.h"

namespace printer {

// What the emulation knows of the printer: the codes and the page length of TAV.PRN.
struct PrinterModel {
    common::PrinterSettings settings;
    bool settingsLoaded = false; // false: the plain values (66-line pages, no codes)
};

// The model for the settings a run of the lister loaded (the plain ones when none were).
PrinterModel ModelFor(const common::LoadedSettings& loaded);

// What did not fit the model, for a warning: a listing written for another TAV.PRN shows
// as codes the model does not know.
struct EmulationNotes {
    uint64_t unknownCodes = 0;   // escape sequences and control bytes that are no known code
    bool endedInCode = false;    // the stream ends in the middle of a known code
    bool endedUnderlined = false;
    uint64_t pages = 0;
    uint64_t lines = 0;          // lines fed, over all pages
};

class PrinterEmulation {
public:
    using PageOut = std::function<void(const PrintedPage&)>;
    PrinterEmulation(const PrinterModel& model, PageOut pageOut);

    // Feeds bytes of the stream; every page that is finished is handed out at once.
    void Feed(std::string_view bytes);
    // The stream has ended: a page with anything on it is handed out.
    void Finish();

    const EmulationNotes& Notes() const { return notes_; }
    int PageLength() const { return pageLength_; }
    bool FormFeedPages() const { return formFeed_; }
    // The width of a full line of the settings, in sixtieths of an inch: the wider of the
    // pica and the elite lines.
    int LineWidth() const { return lineWidth_; }

private:
    enum Effect : uint8_t { kUnderlineOn = 1, kUnderlineOff = 2, kPica = 4, kElite = 8 };
    struct Code {
        std::string_view bytes;
        uint8_t effects;
    };
    void Take(bool streamEnded);
    void Byte(uint8_t byte);
    void ApplyCode(const Code& code);
    void Print(uint8_t character);
    void LineFeed();
    void EndPage();
    bool PageEmpty() const;

    PageOut pageOut_;
    PrinterModel model_;
    std::vector<Code> codes_; // longest first
    std::vector<uint8_t> pending_; // bytes that may be the start of a code
    bool startsCode_[256]{};
    int pageLength_ = 66;
    bool formFeed_ = true;
    int lineWidth_ = 0;

    PrintedPage page_;
    int x_ = 0;
    int charWidth_ = kPicaWidth;
    bool underline_ = false;
    bool topOfForm_ = false;     // the page was started by reaching the page length
    EmulationNotes notes_;
};

} // namespace printer
