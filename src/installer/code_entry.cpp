// Printer codes and numbers as the user types them: decimal numbers separated by anything
// that is not a digit, shown for editing and for display, and the instruction lines that
// explain the field being edited.
#include <algorithm>

#include "common/files/file_names.h"
#include "installer/installer.h"
#include "platform/pc.h"

namespace installer {

namespace {

// Fields 0 to 5 are printer codes; from this number on a field is a single byte, and comparisons
// with this constant tell the two kinds apart.
constexpr int PageControlField = 6;
constexpr int PicaColumnsField = 7;
constexpr int CodeCapacity = 7;

// A template, so that FieldText can read through a const Settings while StoreField assigns through
// the returned reference. Every field other than 6 and 7 ends at eliteColumns, so callers must
// rule out the code fields first.
template <typename Settings>
auto& NumberField(Settings& settings, int field) {
    if (field == PageControlField) return settings.pageControl;
    if (field == PicaColumnsField) return settings.picaColumns;
    return settings.eliteColumns;
}

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

} // namespace

base::ShortString FieldText(const Installer& inst, int field) {
    if (field >= PageControlField) return common::NumberToText(NumberField(inst.settings, field), 1);
    const common::PrinterCode& code = inst.settings.Code(field);
    base::ShortString text(FieldWidth);
    int count = std::min<int>(code.length, CodeCapacity); // a longer length byte holds no more
    for (int i = 0; i < count; ++i) {
        if (i > 0) text.Append(' ');
        text.Append(common::NumberToText(code.codes[i], 3));
    }
    return text;
}

// Writes at the cursor, which the caller must have placed. The padding to FieldWidth wipes what a
// longer value left behind.
void ShowFieldValue(const Installer& inst, int field) {
    base::ShortString shown;
    if (field == PageControlField) {
        uint8_t lines = inst.settings.pageControl;
        if (lines == 66) shown = "66 lines/page [Default]";
        else if (lines == common::FormFeed) shown = "12 [Form Feed]";
        else shown = common::NumberToText(lines, 1) + " lines/page";
    } else if (field > PageControlField) {
        shown = common::NumberToText(NumberField(inst.settings, field), 1);
    } else if (inst.settings.Code(field).length == 0) {
        shown = "[Nothing]";
    } else {
        shown = FieldText(inst, field);
    }
    WriteText(PaddedTo(shown, FieldWidth));
}

// Eats the buffer from the front, so repeated calls walk through the numbers. "27,69" gives 27 and
// leaves ",69"; the next call drops the comma, gives 69 and leaves nothing. When it returns false,
// number is untouched and the buffer is empty.
bool NextNumber(base::ShortString& buffer, uint8_t& number) {
    int start = 1;
    while (start <= buffer.Length() && !IsDigit(buffer[start])) ++start;
    // With a digit in front the count is 0; with no digit at all start is Length + 1 and
    // everything goes.
    Delete(buffer, 1, start - 1);
    if (buffer.Empty()) return false;
    // However long the run of digits, the value is taken modulo 256.
    unsigned value = 0;
    int end = 1;
    while (end <= buffer.Length() && IsDigit(buffer[end])) {
        // Reducing at each step keeps value small and gives the same result as reducing once at
        // the end: "300" runs 3, 30, 300 % 256 = 44.
        value = (value * 10 + (buffer[end] - '0')) % 256;
        ++end;
    }
    Delete(buffer, 1, end - 1);
    number = static_cast<uint8_t>(value);
    return true;
}

// Uses up editBuffer through NextNumber. An entry without digits means something different for
// each kind of field: page control goes back to 66, a column count keeps its old value, and a code
// becomes empty.
void StoreField(Installer& inst, int field) {
    base::ShortString& buffer = inst.editor.editBuffer;
    uint8_t number = 0;
    if (field == PageControlField) {
        inst.settings.pageControl = NextNumber(buffer, number) ? number : 66;
    } else if (field > PageControlField) {
        if (NextNumber(buffer, number)) NumberField(inst.settings, field) = number;
    } else {
        common::PrinterCode& code = inst.settings.Code(field);
        code.length = 0;
        // Slots past the new length hold 255 rather than remains of the previous code. Numbers
        // after the seventh are not stored.
        std::fill(std::begin(code.codes), std::end(code.codes), uint8_t{255});
        while (code.length < CodeCapacity && NextNumber(buffer, number)) code.codes[code.length++] = number;
    }
}

// showFullInstructions saves redrawing: the first code field shown writes all its rows and clears
// the flag, later ones rewrite only row 20. The number fields overwrite those rows and set the
// flag again, so the next code field draws everything.
void ShowInstructions(Installer& inst, int field) {
    platform::SetTextAttr(NormalColours);
    if (field < PageControlField) {
        if (inst.showFullInstructions) {
            WriteAt(5, 19, "     Enter the ASCII numbers (");
            WriteHighlighted("numbers");
            WriteText(" not characters) of the print     ");
        }
        static const char* const leads[PageControlField] = {"        ", "        ", " ",
                                                             " ",        "        ", "         "};
        // The trailing blanks cover the end of a longer line left by another field, as row 20 is
        // not cleared first.
        static const char* const endings[PageControlField] = {
            "start underlining.                  ",
            "stop underlining.                   ",
            "start PICA print.                   ",
            "start ELITE print.                  ",
            "set up your printer before printing.          ",
            "reset your printer after printing.            ",
        };
        WriteAt(5, 20, leads[field]);
        WriteText(field >= 4 ? "control symbols to " : "control symbols your printer needs to ");
        if (field == 2) WriteText("stop elite and ");
        if (field == 3) WriteText("stop pica and ");
        WriteHighlighted(endings[field]);
        if (inst.showFullInstructions) {
            CentreLine(base::ShortString("    Enter up to ") + common::NumberToText(CodeCapacity, 1) +
                           " numbers, separated by comma," + " space, or slash (/).      ",
                       22);
            WriteAt(17, 23, "Then press <CR> (");
            WriteHighlighted(inst.enterKeySign);
            WriteText(") to enter them as data.");
            inst.showFullInstructions = false;
        }
        return;
    }
    if (field == PageControlField) {
        WriteAt(5, 19, " If Character #12 makes your printer feed out ");
        WriteText("a fresh page, enter");
        WriteHighlighted(" 12 ");
        WriteAt(5, 20, "Otherwise, enter the ");
        WriteHighlighted("number of lines you get on a page,");
        WriteText(" (66 is common)");
    } else {
        WriteAt(5, 19, "    Enter the number of ");
        WriteHighlighted("columns ");
        WriteText("your printer puts on a line in ");
        WriteHighlighted(field == PicaColumnsField ? "Pica                " : "Elite               ");
        // Rows 20 to 23 may still hold the text of another field. This must come before row 22 is
        // written below.
        BlankRows(20, 23);
    }
    WriteAt(5, 22, "      Type a number.  Then press <CR> (");
    WriteHighlighted(inst.enterKeySign);
    WriteText(") to enter it as data.   ");
    BlankRows(23, 23);
    inst.showFullInstructions = true;
}

} // namespace installer
