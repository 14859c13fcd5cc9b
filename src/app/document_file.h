// A document's file: the one place the window reads and writes the bytes of the text it edits.
// Loading keeps every byte as it stands (line ends, bytes that are not UTF-8, NUL bytes) and
// notes the line end the file uses, so that new lines take it; saving replaces the file at once
// (a temporary file renamed over it), so a crash or a full disk never leaves half a file, and
// keeps its permissions and writes through a symbolic link to the link's target.
#pragma once

#include <QString>
#include <cstdint>
#include <string_view>

namespace ostrel {

class EditorControl;

enum class LineEnd : std::uint8_t { LF, CRLF, CR };

// The line end of a text read in pieces: the first line end in it decides, LF when it has none.
// A CR that ends one piece is decided by the first byte of the next.
class LineEndDetector {
 public:
  void Feed(std::string_view bytes);
  [[nodiscard]] LineEnd Result() const;

 private:
  enum class Seen : std::uint8_t { Nothing, Cr, Decided };
  Seen seen_ = Seen::Nothing;
  LineEnd result_ = LineEnd::LF;
};

// Replaces the editor's text by the file at `path` as one fresh, unmodified document. False with
// `error` set when the file cannot be opened or read, or is too large; the text is then unchanged
// unless the read failed after its first piece.
bool LoadDocument(const QString& path, EditorControl& editor, QString* error = nullptr);
// Writes the editor's text to `path`, byte for byte. False with `error` set when that fails; the
// file is then as it was.
bool SaveDocument(const QString& path, const EditorControl& editor, QString* error = nullptr);

}  // namespace ostrel
