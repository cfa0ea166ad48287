// The identifier table: every identifier of the listed program with its occurrences, and the
// procedure list with the reading of the names that follow PROCEDURE and its kin.
#include "lister/xref/identifier_table.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>

namespace lister {

void OccurrencePool::NewBlock(HeapCharge charge) {
    // The last pool block the 32-bit index can name.
    if (blocks_.size() == (size_t{1} << (IndexBits - BlockShift))) throw std::bad_alloc();
    if (charge != nullptr) charge(sizeof(OccurrenceBlock) << BlockShift);
    blocks_.push_back(std::make_unique_for_overwrite<OccurrenceBlock[]>(size_t{1} << BlockShift));
    // A run never spans two pool blocks: what was left of the last one stays unused.
    next_ = static_cast<uint32_t>(blocks_.size() - 1) << BlockShift;
    if (next_ == 0) next_ = 1; // index 0 means "none"
}

namespace {

using namespace internal;

// The tail of a key of more than 20 characters, for its place in the index: its last eight
// characters and its length (keys alike there and in the head but not between share a
// start and are told apart by SameTail).
uint64_t TailHash(const char* key, int length) {
    uint64_t last;
    std::memcpy(&last, key + length - 8, 8);
    return (last ^ static_cast<uint64_t>(length)) * 0xD6E8FEB86659FD93ull;
}
// Whether the characters after the head (length is more than 20) are the same: eight at a
// time, the last eight ending at length (they may reach back into the head, which is the same).
bool SameTail(const IdentifierName& name, const char* text, int length) {
    const auto differ = [&name, text](int at) {
        uint64_t a, b;
        std::memcpy(&a, name.text + at, 8);
        std::memcpy(&b, text + at, 8);
        return a ^ b;
    };
    uint64_t different = differ(length - 8);
    for (int at = HeadLength; at + 8 < length; at += 8) different |= differ(at);
    return different == 0;
}
void StoreKey(IdentifierName& name, const KeyWords& key, const char* text) {
    char* bytes = reinterpret_cast<char*>(&name);
    std::memcpy(bytes, &key.w[0], 8);
    std::memcpy(bytes + 8, &key.w[1], 8);
    std::memcpy(bytes + 13, &key.w[2], 8);
    if (name.length > HeadLength)
        std::memcpy(name.text + HeadLength, text + HeadLength, name.length - HeadLength);
}

// The free place of a key in the index.
size_t FreeKnownPlace(const CrossReferenceStore& store, const IdentifierName& name) {
    const KeyWords key = MakeKeyWords(name.text, name.length);
    const uint64_t tail = name.length > HeadLength ? TailHash(name.text, name.length) : 0;
    size_t known = KnownKeyStart(key, tail, store.knownShift);
    while (store.knownPlaces[known].words[0] != 0) known = (known + 1) & store.knownMask;
    return known;
}

// Doubles the index, every key placed anew.
void GrowKnownKeys(CrossReferenceStore& store) {
    KnownKeyIndex old(store.knownKeys.size() * 2);
    old.swap(store.knownKeys);
    store.knownPlaces = store.knownKeys.data();
    store.knownMask = store.knownKeys.size() - 1;
    --store.knownShift;
    for (const KnownKey& known : old) {
        if (known.words[0] == 0) continue;
        IdentifierEntry& entry = *store.entries[known.entry];
        const size_t place = FreeKnownPlace(store, entry.key);
        store.knownPlaces[place] = known;
        entry.knownPlace = static_cast<uint32_t>(place);
    }
}

// A new key: its slot by the start and step rules while a slot is free, after the slots once
// they are all taken, its place in the index and its first occurrence block; the index's
// place it ends in, ready for the first line number.
[[gnu::noinline]] KnownKey* NewEntry(CrossReferenceStore& store, const KeyWords& key, const char* keyText,
                                     const char* name, size_t known) {
    IdentifierEntry* entry = store.entryPool.Make(store.chargeHeap);
    StoreKey(entry->key, key, keyText);
    if (store.identifierCount < IdentifierSlots) {
        const int step = ProbeStep(entry->key.View());
        int slot = StartSlot(entry->key.View());
        // 2521 is prime and the step is never 0, so the probe meets every slot once, and
        // one of them is free.
        while (store.slots[slot] != nullptr) {
            slot += step;
            if (slot >= IdentifierSlots) slot -= IdentifierSlots;
        }
        store.slots[slot] = entry;
    } else {
        store.slots.push_back(entry);
    }
    entry->name.Assign(std::string_view(name, entry->key.length));
    entry->occurrences = store.occurrencePool.Make(1, 0, store.chargeHeap);
    entry->knownPlace = static_cast<uint32_t>(known);
    ++store.identifierCount;
    if (entry->key.length > store.longestName) store.longestName = entry->key.length;
    KnownKey& place = store.knownPlaces[known];
    place.words[0] = key.w[0];
    place.words[1] = key.w[1];
    place.words[2] = key.w[2];
    place.entry = static_cast<uint32_t>(store.entries.size());
    place.nextLine = entry->occurrences * 16 + 1;
    store.entries.push_back(entry);
    if (static_cast<size_t>(store.identifierCount) * 4 > store.knownKeys.size() * 3) GrowKnownKeys(store);
    return &store.knownPlaces[entry->knownPlace];
}

bool KeyLess(const base::ShortString& a, const base::ShortString& b) { return a.View() < b.View(); }

// Eight characters with a-z made A-Z, every other byte as it is (AsciiUpper on each), without
// a branch: a byte's top bit marks a letter a-z, and the letter loses its 0x20.
uint64_t UpperCaseWord(uint64_t word) {
    constexpr uint64_t Each = 0x0101010101010101ull;
    const uint64_t low = word & (0x7F * Each);
    const uint64_t fromA = low + (0x80 - 'a') * Each; // top bit: at least 'a'
    const uint64_t pastZ = low + (0x7F - 'z') * Each; // top bit: beyond 'z'
    const uint64_t letters = fromA & ~pastZ & ~word & (0x80 * Each);
    return word ^ (letters >> 2);
}

// The place of the procedure with this key and hash in the key hash, or the free place for it.
ProcedurePlace& KeyPlace(CrossReferenceStore& store, uint32_t hash, std::string_view key) {
    std::vector<ProcedurePlace>& places = store.procedureKeys;
    const size_t mask = places.size() - 1;
    size_t i = hash & mask;
    while (places[i].order != 0 &&
           (places[i].hash != hash || store.procedureOrder[places[i].order - 1]->key.View() != key))
        i = (i + 1) & mask;
    return places[i];
}

void GrowKeys(CrossReferenceStore& store) {
    std::vector<ProcedurePlace> old;
    old.swap(store.procedureKeys);
    store.procedureKeys.assign(old.empty() ? 64 : old.size() * 2, ProcedurePlace{});
    const size_t mask = store.procedureKeys.size() - 1;
    for (const ProcedurePlace& place : old) {
        if (place.order == 0) continue;
        size_t i = place.hash & mask; // every key in the table is another
        while (store.procedureKeys[i].order != 0) i = (i + 1) & mask;
        store.procedureKeys[i] = place;
    }
}

// A new newest block for the key's occurrences, the last one being full: the place of its
// first line number. It is the next block of the full one's run, or the first of a new run
// the full block is linked to, so the chain runs oldest first.
[[gnu::noinline]] uint32_t StartBlock(CrossReferenceStore& store, const KnownKey& known) {
    OccurrencePool& pool = store.occurrencePool;
    OccurrenceBlock& full = pool[(known.nextLine - 1) >> 4];
    if (full.Next() == 0) {
        const uint32_t place = std::min(full.Place() + 1, LastCountedPlace);
        full.link |= pool.Make(RunAt(place), place, store.chargeHeap);
    }
    return full.Next() * 16 + 1;
}

} // namespace

namespace {

// The line number into the key's newest block, a new one first when it is full.
[[gnu::always_inline]] inline void Append(CrossReferenceStore& store, KnownKey& known, int32_t lineNumber) {
    uint32_t next = known.nextLine;
    if ((next & 15) == 0) [[unlikely]]
        next = StartBlock(store, known);
    store.occurrencePool.PutLine(next, lineNumber);
    known.nextLine = next + 1;
}

} // namespace

namespace internal {

[[gnu::noinline]] void RecordOccurrenceProbing(CrossReferenceStore& store, const char* key, const char* name,
                                               int length, int32_t lineNumber) {
    const KeyWords probe = MakeKeyWords(key, length);
    const uint64_t tail = length > HeadLength ? TailHash(key, length) : 0;
    size_t at = KnownKeyStart(probe, tail, store.knownShift);
    KnownKey* known;
    for (;;) {
        known = &store.knownPlaces[at];
        if (SameHead(*known, probe) && (length <= HeadLength || SameTail(store.entries[known->entry]->key, key, length)))
            break;
        if (known->words[0] == 0) {
            known = NewEntry(store, probe, key, name, at);
            break;
        }
        at = (at + 1) & store.knownMask;
    }
    Append(store, *known, lineNumber);
}

[[gnu::noinline]] void AppendInNewBlock(CrossReferenceStore& store, KnownKey& known, int32_t lineNumber) {
    Append(store, known, lineNumber);
}

} // namespace internal

std::vector<int32_t> OccurrenceLines(const CrossReferenceStore& store, const IdentifierEntry& entry) {
    std::vector<int32_t> lines;
    const auto [newest, held] = NewestBlock(store, entry);
    for (uint32_t b = entry.occurrences;; b = store.occurrencePool[b].Next()) {
        const OccurrenceBlock& block = store.occurrencePool[b];
        lines.insert(lines.end(), block.lineNumbers, block.lineNumbers + (b == newest ? held : LinesPerBlock));
        if (b == newest) break;
    }
    return lines;
}

void CrossReferenceLine(CrossReferenceStore& store, const base::ShortString& wordLine,
                        const base::ShortString& currentLine, int32_t lineNumber) {
    const int32_t before = store.occurrenceCount;
    const int length = wordLine.Length();
    const char* w = wordLine.Data();
    const char* s = currentLine.Data();
    const int sourceLength = currentLine.Length();
    // The key's head is read 20 bytes at a time; each word is copied here first, so nothing
    // past the line's length is read.
    char key[NameLength + HeadLength] = {};
    int i = 0;
    while (i < length) {
        if (w[i] == ' ') {
            ++i;
            continue;
        }
        const int start = i;
        while (i < length && w[i] != ' ') ++i;
        const int taken = i - start < NameLength ? i - start : NameLength;
        std::memcpy(key, w + start, static_cast<size_t>(taken));
        // The two lines are kept aligned; should the source line be shorter, the name is
        // made up from the key rather than read past its end.
        const char* name = start + taken <= sourceLength ? s + start : key;
        RecordOccurrence(store, key, name, taken, lineNumber);
    }
    if (store.occurrenceCount != before) store.largestLineNumber = lineNumber;
}

void AddOccurrence(CrossReferenceStore& store, const base::ShortString& key, const base::ShortString& name,
                   int32_t lineNumber) {
    if (key.Empty()) return; // a word line never holds an empty word
    const int length = key.Length() < NameLength ? key.Length() : NameLength;
    char keyText[NameLength + HeadLength] = {};
    char written[NameLength];
    for (int i = 0; i < length; ++i) {
        keyText[i] = key.Data()[i];
        written[i] = i < name.Length() ? name.Data()[i] : key.Data()[i];
    }
    RecordOccurrence(store, keyText, written, length, lineNumber);
    store.largestLineNumber = lineNumber;
}

void AddProcedure(CrossReferenceStore& store, const base::ShortString& name, int32_t lineNumber) {
    if (name.Empty()) return;
    // The key (a-z made A-Z) and its hash in one pass, eight characters at a time.
    const int length = name.Length();
    char key[base::ShortString::kLimit + 8];
    uint64_t hash = 0;
    for (int i = 0; i < length; i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, name.Data() + i, static_cast<size_t>(std::min(8, length - i)));
        word = UpperCaseWord(word);
        std::memcpy(key + i, &word, 8);
        hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 32;
    }
    const std::string_view keyText(key, static_cast<size_t>(length));
    const uint32_t hash32 = static_cast<uint32_t>(hash);

    if ((store.procedureOrder.size() + 1) * 2 > store.procedureKeys.size()) GrowKeys(store);
    ProcedurePlace& place = KeyPlace(store, hash32, keyText);
    if (place.order != 0) return; // listed already: the first declaration keeps its line

    ProcedureEntry* entry = store.procedurePool.Make(store.chargeHeap);
    entry->name = name;
    entry->key = keyText;
    entry->lineNumber = lineNumber;
    entry->next = nullptr;
    store.procedureOrder.push_back(entry);
    place = {hash32, static_cast<uint32_t>(store.procedureOrder.size())};
    store.largestLineNumber = std::max(store.largestLineNumber, entry->lineNumber);
}

void OrderProcedureList(CrossReferenceStore& store) {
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

} // namespace lister
