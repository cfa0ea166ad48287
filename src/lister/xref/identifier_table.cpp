// The identifier table: every identifier of the listed program with its occurrences, the
// procedure list, and the key-word search that the scanner runs over each word line.
#include "lister/xref/identifier_table.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "lister/console/ending.h"
#include "lister/console/screen.h"
#include "lister/lister.h"
#include "platform/pc.h"

void OccurrencePool::NewBlock() {
    // The last pool block the 32-bit index can name.
    if (blocks_.size() == (size_t{1} << (32 - BlockShift))) throw std::bad_alloc();
    blocks_.push_back(std::make_unique_for_overwrite<OccurrenceBlock[]>(size_t{1} << BlockShift));
    if (next_ == 0) next_ = 1; // index 0 means "none"
}

namespace {

// A key as the three words IdentifierName::Words gives, built in registers from the key's
// characters: 20 bytes must be readable at key (only the first length are used).
static_assert(std::endian::native == std::endian::little);
struct KeyWords {
    uint64_t w[3];
};
inline uint64_t Lowest(uint64_t bytes, int keep) {
    return keep >= 8 ? bytes : keep <= 0 ? 0 : bytes & ((uint64_t{1} << (8 * keep)) - 1);
}
KeyWords MakeKeyWords(const char* key, int length) {
    uint64_t c0, c1, c2; // characters 0-7, 8-15 and 12-19
    std::memcpy(&c0, key, 8);
    std::memcpy(&c1, key + 8, 8);
    std::memcpy(&c2, key + 12, 8);
    c0 = Lowest(c0, length);
    c1 = Lowest(c1, length - 8);
    c2 = Lowest(c2, length - 12);
    return {{static_cast<uint64_t>(length) | (c0 << 8), (c0 >> 56) | (c1 << 8), c2}};
}
bool SameKey(const IdentifierName& name, const KeyWords& key) {
    uint64_t w[3];
    name.Words(w);
    return ((w[0] ^ key.w[0]) | (w[1] ^ key.w[1]) | (w[2] ^ key.w[2])) == 0;
}
void StoreKey(IdentifierName& name, const KeyWords& key) {
    char* bytes = reinterpret_cast<char*>(&name);
    std::memcpy(bytes, &key.w[0], 8);
    std::memcpy(bytes + 8, &key.w[1], 8);
    std::memcpy(bytes + 13, &key.w[2], 8);
}

int KnownKeyStart(const KeyWords& key) {
    const uint64_t h = (key.w[0] * 0x9E3779B97F4A7C15ull) ^ (key.w[1] * 0xC2B2AE3D27D4EB4Full) ^
                       (key.w[2] * 0x165667B19E3779F9ull);
    return static_cast<int>((h ^ (h >> 29)) >> (64 - KnownKeyBits));
}

// A new key: its slot by the start and step rules, and its place in the index.
IdentifierEntry* NewEntry(Lister& lister, const KeyWords& key, const char* name, int known) {
    CrossReferenceStore& store = lister.listing.xref;
    IdentifierEntry* entry = store.entryPool.Make();
    StoreKey(entry->key, key);
    const int first = StartSlot(entry->key.View());
    const int step = ProbeStep(entry->key.View());
    int slot = first;
    while (store.slots[slot] != nullptr) {
        // 2521 is prime and the step is never 0, so the probe meets every slot once.
        slot += step;
        if (slot >= IdentifierSlots) slot -= IdentifierSlots;
        if (slot == first) IdentifierTableFull(lister);
    }
    entry->name.Assign(std::string_view(name, entry->key.length));
    entry->occurrences = 0;
    store.slots[slot] = entry;
    store.knownKeys[known] = entry;
    ++store.identifierCount;
    if (entry->key.length > store.longestName) store.longestName = entry->key.length;
    return entry;
}

// One occurrence of the key (1..20 characters, upper case, 20 bytes readable) with its name
// as written.
void RecordOccurrence(Lister& lister, const char* key, const char* name, int length, int32_t lineNumber) {
    CrossReferenceStore& store = lister.listing.xref;
    ++store.occurrenceCount;
    const KeyWords probe = MakeKeyWords(key, length);

    int known = KnownKeyStart(probe);
    IdentifierEntry* entry;
    while ((entry = store.knownKeys[known]) != nullptr && !SameKey(entry->key, probe))
        known = (known + 1) & (KnownKeySlots - 1);
    if (entry == nullptr) entry = NewEntry(lister, probe, name, known);

    OccurrencePool& pool = store.occurrencePool;
    if (entry->occurrences == 0 || pool[entry->occurrences].count == LinesPerBlock)
        entry->occurrences = pool.Make(entry->occurrences);
    OccurrenceBlock& block = pool[entry->occurrences];
    block.lineNumbers[block.count++] = lineNumber;
}

uint32_t KeyHash(const IdentifierName& key) {
    uint32_t h = 2166136261u;
    for (int i = 0; i < key.length; ++i) h = (h ^ static_cast<uint8_t>(key.text[i])) * 16777619u;
    return h;
}

bool KeyLess(const IdentifierName& a, const IdentifierName& b) { return a.View() < b.View(); }

// The procedure with this key, or the free place for it, in the key hash.
ProcedureEntry*& KeyPlace(std::vector<ProcedureEntry*>& keys, const IdentifierName& key) {
    const size_t mask = keys.size() - 1;
    size_t i = KeyHash(key) & mask;
    while (keys[i] != nullptr && !(keys[i]->key == key)) i = (i + 1) & mask;
    return keys[i];
}

void GrowKeys(std::vector<ProcedureEntry*>& keys) {
    std::vector<ProcedureEntry*> old;
    old.swap(keys);
    keys.assign(old.empty() ? 64 : old.size() * 2, nullptr);
    for (ProcedureEntry* entry : old)
        if (entry != nullptr) KeyPlace(keys, entry->key) = entry;
}

} // namespace

void CrossReferenceLine(Lister& lister, const ShortString& wordLine, const ShortString& currentLine,
                        int32_t lineNumber) {
    ShowNumberAt(30, 14, lineNumber);
    const int length = wordLine.Length();
    const char* w = wordLine.Data();
    const char* s = currentLine.Data();
    const int sourceLength = currentLine.Length();
    int i = 0;
    while (i < length) {
        if (w[i] == ' ') {
            ++i;
            continue;
        }
        const int start = i;
        while (i < length && w[i] != ' ') ++i;
        const int taken = i - start < NameLength ? i - start : NameLength;
        // The key is read 20 bytes at a time; near the end of the line from a copy.
        char near[NameLength];
        const char* key = w + start;
        if (start + NameLength > ShortString::kLimit) {
            std::memcpy(near, key, static_cast<size_t>(taken));
            key = near;
        }
        // The two lines are kept aligned; should the source line be shorter, the name is
        // made up from the key rather than read past its end.
        const char* name = start + taken <= sourceLength ? s + start : key;
        RecordOccurrence(lister, key, name, taken, lineNumber);
    }
}

void AddOccurrence(Lister& lister, const ShortString& key, const ShortString& name, int32_t lineNumber) {
    if (key.Empty()) return; // a word line never holds an empty word
    const int length = key.Length() < NameLength ? key.Length() : NameLength;
    char keyText[NameLength] = {};
    char written[NameLength];
    for (int i = 0; i < length; ++i) {
        keyText[i] = key.Data()[i];
        written[i] = i < name.Length() ? name.Data()[i] : key.Data()[i];
    }
    RecordOccurrence(lister, keyText, written, length, lineNumber);
}

void AddProcedure(Lister& lister, const ShortString& name) {
    if (name.Empty()) return;
    CrossReferenceStore& store = lister.listing.xref;
    IdentifierName key;
    key.Assign(name.View());
    for (int i = 0; i < key.length; ++i)
        if (key.text[i] >= 'a' && key.text[i] <= 'z') key.text[i] = static_cast<char>(key.text[i] - 32);

    if ((store.procedureOrder.size() + 1) * 2 > store.procedureKeys.size()) GrowKeys(store.procedureKeys);
    ProcedureEntry*& place = KeyPlace(store.procedureKeys, key);
    if (place != nullptr) return; // listed already: the first declaration keeps its line

    ProcedureEntry* entry = store.procedurePool.Make();
    entry->name.Assign(name.View());
    entry->key = key;
    entry->lineNumber = lister.listing.lineNumber;
    entry->next = nullptr;
    place = entry;
    store.procedureOrder.push_back(entry);
}

void OrderProcedureList(Lister& lister) {
    CrossReferenceStore& store = lister.listing.xref;
    std::vector<ProcedureEntry*> sorted = store.procedureOrder;
    std::sort(sorted.begin(), sorted.end(),
              [](const ProcedureEntry* a, const ProcedureEntry* b) { return KeyLess(a->key, b->key); });
    ProcedureEntry* head = nullptr;
    for (size_t i = sorted.size(); i-- > 0;) {
        sorted[i]->next = head;
        head = sorted[i];
    }
    store.procedureList = head;
}

int FindNextKeyWord(Lister& lister, const ShortString& wordLine, const ShortString& currentLine,
                    int& scanPosition, int& wordStart) {
    ListingState& state = lister.listing;
    const KeyWordTable& table = lister.keyWords;
    const int length = wordLine.Length();
    const char* w = wordLine.Data() - 1; // 1-based below
    int p = scanPosition;
    int found = 0;
    do {
        ++p;
        while (p <= length && w[p] == ' ') ++p;
        if (p > length) break;
        const uint8_t first = static_cast<uint8_t>(w[p]);
        if (state.procedureNameNext) {
            // The word after PROCEDURE or FUNCTION, spelled as in the source.
            state.procedureNameNext = false;
            ShortString name;
            while (p <= length && w[p] != ' ') {
                name.Append(p <= currentLine.Length() ? static_cast<char>(currentLine[p]) : w[p]);
                ++p;
            }
            AddProcedure(lister, name);
        } else if (first < 'A' || first > 'Z' || table.heads[first - 'A'] == nullptr) {
            while (p <= length && w[p] != ' ') ++p;
        } else if (p < length) {
            wordStart = p;
            const int begin = p;
            while (p <= length && w[p] != ' ') ++p;
            const int n = p - begin;
            // A word longer than every key word is none, whatever its first 20 characters.
            if (n <= table.longestKeyWord && n <= NameLength && IsKeyWord(table, w + begin, n)) found = n;
        }
    } while (found == 0 && p < length);
    scanPosition = p;
    return found;
}

ShortString NextKeyWord(Lister& lister, const ShortString& wordLine, const ShortString& currentLine,
                        int& scanPosition, int& wordStart) {
    ShortString word{NameLength};
    const int n = FindNextKeyWord(lister, wordLine, currentLine, scanPosition, wordStart);
    if (n > 0) word.Assign(std::string_view(wordLine.Data() + wordStart - 1, static_cast<size_t>(n)));
    return word;
}

void IdentifierTableFull(Lister& lister) {
    // The output is finished as every other end of a run finishes it, so the printer gets
    // its end-of-run codes and what was listed so far is not lost.
    if (lister.setupSent) lister.listingOutput.Write(lister.endOfRunCodes);
    lister.listingOutput.CancelPrintJob();
    CloseOutput(lister.listingOutput);

    platform::ScrollUp(25, 1, 1, 25, 80, platform::TextAttr());
    platform::GotoXY(1, 1);
    ShowBanner(lister);
    const uint8_t attr = lister.screen.messageAttr;
    ShowCentred("CALAMITY", 11, attr, 0);
    ShortString tooMany("Too many @$#%");
    tooMany.Append(static_cast<char>(0xED));
    tooMany.Append("@! identifiers");
    ShowAt(tooMany, 13, 25, attr);
    ShowAt("    I can't handle that.", 14, 25, attr);
    EndWithCode(lister, 0); // restores the screen; 0 in a batch run too
}
