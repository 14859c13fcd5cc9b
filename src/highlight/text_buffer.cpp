/*
 * Finds, installs and removes the per-line storages by key with a linear search, and passes each
 * text change on to all of them in list order.
 */
#include "highlight/text_buffer.h"

#include <algorithm>

namespace ostrel {

void LineStorage::InsertSlots(int line, int count) {
  slots_.Insert(static_cast<size_t>(line), static_cast<size_t>(count));
}

void LineStorage::DeleteSlots(int line, int count) {
  slots_.Erase(static_cast<size_t>(line), static_cast<size_t>(count));
}

LineStorage* TextBuffer::Storage(const void* key) const {
  for (const auto& [k, s] : storages_) {
    if (k == key) return s.get();
  }
  return nullptr;
}

void TextBuffer::SetStorage(const void* key, std::unique_ptr<LineStorage> storage) {
  auto it = std::find_if(storages_.begin(), storages_.end(), [key](const auto& e) { return e.first == key; });
  if (storage) {
    // A storage that arrives with fewer slots than the text has lines is padded with null slots at
    // its end: 3 slots for a text of 10 lines gain 7.
    if (storage->Count() < LineCount()) storage->InsertSlots(storage->Count(), LineCount() - storage->Count());
    if (it != storages_.end()) {
      it->second = std::move(storage);
    } else {
      storages_.emplace_back(key, std::move(storage));
    }
  } else if (it != storages_.end()) {
    storages_.erase(it);
  }
}

void TextBuffer::NotifyLineChanged(int line) {
  for (auto& [k, s] : storages_) s->LineChanged(line);
}

void TextBuffer::NotifyLinesInserted(int line, int count) {
  if (count <= 0) return;
  for (auto& [k, s] : storages_) {
    // The slots move before the hook runs, so LinesInserted already finds the default slots of the
    // new lines in place.
    s->InsertSlots(line, count);
    s->LinesInserted(line, count);
  }
}

void TextBuffer::NotifyLinesDeleted(int line, int count) {
  if (count <= 0) return;
  for (auto& [k, s] : storages_) {
    s->DeleteSlots(line, count);
    s->LinesDeleted(line, count);
  }
}

}  // namespace ostrel
