// A document's file: the one place the window reads and writes the bytes of the text it edits.
// Loading keeps every byte as it stands (line ends, bytes that are not UTF-8, NUL bytes) and
// notes the line end the file uses, so that new lines take it; only regular files are read (a
// FIFO would block, a device never ends). Saving replaces the file at once (a temporary file
// renamed over it), so a crash or a full disk never leaves half a file; it keeps the file's owner,
// group and mode bits and writes through a symbolic link to the link's target. Where a rename
// would lose something (a second hard link, an owner we cannot give back, a folder we may not
// write in) the file is written in place after a safety copy, which puts it back if that fails.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace ostrel {

class EditorControl;
struct TextEncoding;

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

// What tells whether another program changed, replaced or deleted a file since we read or wrote
// it. Follows symbolic links, as loading and saving do.
struct DiskIdentity {
  bool exists = false;
  std::int64_t size = 0;
  std::int64_t mtimeNs = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const DiskIdentity&) const = default;
};
[[nodiscard]] DiskIdentity IdentityOf(const QString& path);
// The same of a file held open.
[[nodiscard]] DiskIdentity IdentityOfOpenFile(int fd);

// Why `path` cannot be opened as a document, checked before it is opened (a FIFO would block the
// open itself); none when it is a regular file. Does not say whether it is readable.
[[nodiscard]] std::optional<QString> NotADocumentReason(const QString& path);

// The words for a failed system call, for messages that name a file; `folder` is the folder the
// call wrote in, named when the folder is the cause.
[[nodiscard]] QString SystemReason(int error, const QString& folder = {});

// What a load asks of its caller on the way; either may be empty.
struct LoadHooks {
  // A file larger than half of the free memory: true opens it all the same.
  std::function<bool(qint64 fileBytes, qint64 freeBytes)> confirmLarge;
  // Called after every piece read with the bytes read so far; false stops the load.
  std::function<bool(qint64 done, qint64 total)> progress;
  // The free memory to assume instead of the system's figure (-1: ask the system).
  qint64 availableMemory = -1;
};

// The largest file the editor holds: its widget addresses text with 32-bit positions, and some
// room behind the text keeps the first edits from moving all of it.
[[nodiscard]] qint64 MaxDocumentBytes();
// Memory the system can still give (bytes); -1 when unknown.
[[nodiscard]] qint64 AvailableMemory();

// Replaces the editor's text by the file at `path` as one fresh, unmodified document, decoded
// into UTF-8 and with the editor's file encoding set. The encoding is the `chosen` one, or else
// found: a byte order mark, else UTF-8 when the bytes are valid UTF-8, else a guessed 8-bit
// encoding; a binary file is kept as its bytes. False with `error` set when the file cannot be
// opened or read, is too large, or is not text in the chosen encoding; the text is then
// unchanged unless the read failed after its first piece.
//
// `hooks` may ask before a file larger than half of the free memory (a No returns false with
// `error` empty, the text unchanged) and follow the reading (stopping it returns false with
// `error` empty and an empty, untitled text: half a file never looks like the file).
bool LoadDocument(const QString& path, EditorControl& editor, QString* error = nullptr,
                  const TextEncoding* chosen = nullptr, const LoadHooks& hooks = {});
inline bool LoadDocument(const QString& path, EditorControl& editor, QString* error, const LoadHooks& hooks) {
  return LoadDocument(path, editor, error, nullptr, hooks);
}
// What a save asks of its caller on the way; may be empty.
struct SaveHooks {
  // Called after every piece written with the bytes written so far, and once more with `mayStop`
  // false just before the file is replaced. While `mayStop` is true, false stops the save: the
  // file stays as it was. Once it is false the answer is not asked for.
  std::function<bool(qint64 done, qint64 total, bool mayStop)> progress;
};

// Writes the editor's text to `path` in the editor's file encoding. False with `error` set when
// that fails (or a character does not fit the encoding); the file is then as it was. Stopped
// through `hooks`: false with `error` empty, the file as it was.
bool SaveDocument(const QString& path, const EditorControl& editor, QString* error = nullptr,
                  const SaveHooks& hooks = {});
// Replaces the file at `path` (or the file a symbolic link there names) by `bytes`, as above.
bool WriteFileBytes(const QString& path, std::string_view bytes, QString* error = nullptr, const SaveHooks& hooks = {});

// A file replaced by bytes that come in pieces (a save, an export made as it is written). The
// pieces go to a temporary file; only Finish makes them the file's, by a rename or, where a rename
// would lose something, by writing them over the file after a safety copy. Until then the file is
// untouched: a replacement dropped, failed or destroyed unfinished leaves it as it was and leaves
// no temporary file behind.
class FileReplacement {
 public:
  FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();

  // Starts replacing the file at `path` (or a symbolic link's target). False with `error` set
  // when that cannot be done: not a regular file, no permission, no room for the temporary file.
  bool Begin(const QString& path, QString* error);
  // Adds bytes behind those written; false once a write failed (Finish then says why).
  bool Write(std::string_view bytes);
  [[nodiscard]] qint64 Written() const;
  // Makes the bytes written the file's. False with `error` set when that fails; the file is then
  // as it was.
  bool Finish(QString* error);
  // Gives the replacement up; the file stays as it was.
  void Drop();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace ostrel
