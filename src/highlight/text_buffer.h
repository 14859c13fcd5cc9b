// The text a highlighter scans: lines of bytes plus keyed per-line storages that the buffer keeps
// in step with its lines. The editor control implements it over its document; TextLines is a
// plain in-memory implementation.
#pragma once

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "highlight/line_values.h"
#include "highlight/types.h"

namespace ostrel {

// One pointer-sized slot per line of a text. The buffer inserts and removes slots together with
// lines (new slots hold null), then calls the matching hook.
class LineStorage {
public:
  virtual ~LineStorage() = default;

  [[nodiscard]] int Count() const { return static_cast<int>(slots_.Count()); }
  [[nodiscard]] LineState Slot(int line) const { return slots_.Get(static_cast<size_t>(line)); }
  void SetSlot(int line, LineState value) { slots_.Set(static_cast<size_t>(line), value); }

  // Slot bookkeeping; subclasses that keep more per line extend them.
  virtual void InsertSlots(int line, int count);
  virtual void DeleteSlots(int line, int count);

  // Hooks, called after the buffer changed.
  virtual void LineChanged(int /*line*/) {}
  virtual void LinesInserted(int /*line*/, int /*count*/) {}
  virtual void LinesDeleted(int /*line*/, int /*count*/) {}

private:
  LineValues<LineState> slots_;
};

class TextBuffer {
public:
  TextBuffer() = default;
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;
  virtual ~TextBuffer() = default;

  [[nodiscard]] virtual int LineCount() const = 0;
  // The bytes of line `line` without its line end; valid until the text changes.
  [[nodiscard]] virtual std::string_view Line(int line) const = 0;

  // True when the bytes behind every line returned by Line() are followed by a 0 byte, so a
  // scanner may use them in place instead of copying them.
  [[nodiscard]] virtual bool ZeroTerminatedLines() const { return false; }

  // A highlighter reports that the highlighting of `count` lines from `first` changed.
  virtual void HighlightChanged(int /*first*/, int /*count*/) {}

  [[nodiscard]] LineStorage* Storage(const void* key) const;
  // Stores `storage` under `key` with one slot per line; null removes (and destroys) the entry.
  void SetStorage(const void* key, std::unique_ptr<LineStorage> storage);

protected:
  // Implementations call these after their lines changed, so the storages follow.
  void NotifyLineChanged(int line);
  void NotifyLinesInserted(int line, int count);
  void NotifyLinesDeleted(int line, int count);

private:
  std::vector<std::pair<const void*, std::unique_ptr<LineStorage>>> storages_;
};

}  // namespace ostrel
