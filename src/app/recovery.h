// Crash recovery: while a text has unsaved changes, a record on disk from which it can be rebuilt
// after a crash, a kill or a power cut.
//
// A record is a journal of edits over a base: the file the text was read from (copied into the
// record by a background thread, so that another program changing the file later does not spoil
// it) or a snapshot of the text. Each edit costs an append to a buffer in memory; a background
// thread writes and syncs the buffer within a second of the edit. Records are named by process
// and time, so windows never share one, and each is locked while its window lives: a record
// nobody holds belongs to a window that ended without cleaning up.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/document_file.h"

namespace ostrel {

class RecoveryWriter;

class RecoveryJournal {
 public:
  // Records go to `folder` (created when missing); an empty folder turns recovery off.
  explicit RecoveryJournal(QString folder);
  ~RecoveryJournal();
  RecoveryJournal(const RecoveryJournal&) = delete;
  RecoveryJournal& operator=(const RecoveryJournal&) = delete;

  [[nodiscard]] bool Enabled() const { return !folder_.isEmpty(); }
  // Whether a record is being kept for the text now.
  [[nodiscard]] bool Active() const { return active_; }
  // The record's journal file; empty when none is kept.
  [[nodiscard]] QString RecordPath() const;

  // Starts a record for a text that is the file `path` as `identity` describes it (the base is
  // copied from the file in the background) ...
  void StartFromFile(const QString& path, const DiskIdentity& identity);
  // ... or for a text whose bytes are `base` now; `path` is empty for an untitled text.
  void StartFromBytes(const QString& path, std::string base);
  void Insert(long position, std::string_view bytes);
  void Delete(long position, long length);
  // Makes `text` the new base, dropping the journal (the text the journal has led to).
  void Checkpoint(std::string text);
  // The record needs a snapshot of the text: the file could not be copied as it was read.
  [[nodiscard]] bool WantsSnapshot() const;
  // Hands the buffered edits to the writer now; `wait` waits until they are on disk.
  void Flush(bool wait = false);
  // Ends the record and deletes it (the text was saved, reloaded or given up).
  void Remove();
  // A failure of the writer not yet reported (the folder cannot be written, the disk is full);
  // each kind is reported once.
  [[nodiscard]] std::optional<QString> TakeError();
  // Whether edits wait in memory for the next flush.
  [[nodiscard]] bool HasPending() const { return !pending_.empty(); }

 private:
  void Begin(const QString& path);

  QString folder_;
  std::unique_ptr<RecoveryWriter> writer_;
  bool active_ = false;
  QString id_;
  QString path_;
  std::string pending_;
  int generation_ = 0;
};

// A record left by a window that ended without cleaning up, rebuilt into its text.
struct RecoveredText {
  QString record;       // the journal file
  QString path;         // empty for an untitled text
  QDateTime modified;   // when the record was last written
  std::string text;
  // When the record's base is the file exactly as it is on disk now: the edits that lead from it to
  // `text`, so the text can come back as edits over the file (cheap, and undoable). Empty when there
  // are too many to replay one by one.
  struct Edit {
    bool insert;
    size_t position;
    size_t length;
    std::string bytes;
  };
  std::optional<std::vector<Edit>> editsOverFile;
  // What went wrong on the way, in words (a damaged record, an original that changed); empty when
  // the text was rebuilt whole.
  QStringList problems;
};

// The records in `folder` that no live window holds, the earliest started first.
[[nodiscard]] QStringList OrphanedRecords(const QString& folder);
// The path a record belongs to (empty for an untitled text), read from its head only.
[[nodiscard]] std::optional<QString> RecordOwnerPath(const QString& record);
// Rebuilds a record. Counts the attempt first, so that a record whose replay crashes the
// program is set aside (moved to a folder of its own) after three tries instead of being retried
// forever; none when it was set aside or cannot be read at all.
[[nodiscard]] std::optional<RecoveredText> RecoverRecord(const QString& record);
// Deletes a record and everything that belongs to it.
void DeleteRecord(const QString& record);
// Clears the attempt count of a record that was replayed without crashing.
void RecordReplayed(const QString& record);

}  // namespace ostrel
