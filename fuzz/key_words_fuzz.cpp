// TAV.WDS of any content: loaded, built into the table, and every entry the table can hold
// found again by IsKeyWord; the input's own lines are looked up too, by the direct table as
// well.
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "lister/lister.h"
#include "lister/setup/key_words.h"

using namespace lister;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) return 0;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    fuzz::PlaceFile("TAV.WDS", &bytes);
    auto lister = std::make_unique<Lister>();
    auto list = std::make_unique<KeyWordList>();
    Lister& l = *lister;
    fuzz::Machine().Run([&] {
        LoadKeyWordFile(*list, l.olderDialect, l.End());
        if (list->keyWordCount < 0 || list->keyWordCount > 100) __builtin_trap();
        BuildKeyWordTable(l.keyWords, l.olderDialect, l.End());
        for (int i = 0; i < list->keyWordCount; ++i) {
            const base::ShortString& entry = list->entries[i];
            bool findable = !entry.Empty() && entry.First() >= 'A' && entry.First() <= 'Z';
            if (findable && !IsKeyWord(l.keyWords, entry)) __builtin_trap();
            if (entry.Length() > l.keyWords.longestKeyWord && findable) __builtin_trap();
        }
        for (const std::string& line : fuzz::Lines(bytes)) {
            const base::ShortString word(line);
            const bool found = IsKeyWord(l.keyWords, word);
            // The direct table, as the scanner asks it, answers as the table does.
            if (l.keyWords.directComplete && word.Length() > 0 && word.Length() <= l.keyWords.longestKeyWord) {
                std::string text(word.View());
                text.resize(text.size() + KeyWordReadBytes, ' ');
                if (internal::FindDirect(l.keyWords, text.data(), word.Length()).found != found)
                    __builtin_trap();
            }
        }
    });
    return 0;
}
