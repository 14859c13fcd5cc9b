/*
 * Defines the string objects that the header's list names and pairs each with its English default,
 * so that texts can be translated through a caller's lookup and later restored.
 */
#include "highlight/highlighter_strings.h"

namespace ostrel {

#define OSTREL_DEFINE_STRING(id, text) TranslatableString id{#id, text};
OSTREL_HIGHLIGHTER_STRINGS(OSTREL_DEFINE_STRING)
#undef OSTREL_DEFINE_STRING

namespace {

struct Entry {
  TranslatableString* string;
  const char* english;
};

#define OSTREL_ENTRY(id, text) Entry{&id, text},
const Entry kEntries[] = {OSTREL_HIGHLIGHTER_STRINGS(OSTREL_ENTRY)};
#undef OSTREL_ENTRY

}  // namespace

void TranslateHighlighterStrings(const std::function<std::optional<std::string>(std::string_view key)>& lookup) {
  for (const Entry& e : kEntries) {
    // A key without an answer keeps its current text, so switching from one language to another
    // needs a reset first.
    if (auto text = lookup(std::string("highlighterstrings.") + e.string->id)) e.string->text = *text;
  }
}

void ResetHighlighterStrings() {
  for (const Entry& e : kEntries) e.string->text = e.english;
}

}  // namespace ostrel
