/*
 * Writes the files of a recovery record and later rebuilds a text from them. On the window's side,
 * RecoveryJournal encodes edits into a string and posts closures to RecoveryWriter, whose single
 * thread owns the file descriptors; the two sides share the task queue, the wantsSnapshot_ flag
 * and an error guarded by a mutex. A record is a `.journal` (text head, then binary entries), a
 * numbered `.base.N`, a `.lock` and sometimes a `.tries`. When reading, OrphanedRecords finds the
 * journals, and RecoverRecord parses one, picks a base and replays the edits over a GapText. The
 * entry layout is known to both halves, so they must change together.
 */
#include "app/recovery.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "app/translate.h"

namespace ostrel {

namespace {

// ParseHead turns away a journal that does not start with exactly these bytes, so a changed layout
// needs a changed line here, or records already on disk would be misread.
constexpr char kMagic[] = "ostrel recovery record 1\n";
constexpr char kHeadEnd[] = "end\n";
// 4 MiB: the most that one turn of the copy reads, and so the longest a queued task waits behind
// it.
constexpr size_t kCopyPiece = 4 << 20;

// Entry tags of the journal, each followed by two little-endian 64-bit numbers.
constexpr char kInsert = 'I';  // position, length, then the bytes
constexpr char kDelete = 'D';  // position, length
constexpr char kBase = 'B';    // size of the base, 0; then its 16-byte MD5: the base file is complete

// Writes the lowest byte first whatever the machine's own order: 258 (0x0102) becomes 02 01 and
// six zero bytes. GetNumber starts from the last byte to undo this.
void PutNumber(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint64_t GetNumber(const char* p) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(p[i]);
  return value;
}

// The fixed part is 1 + 8 + 8 = 17 bytes, which RecoverRecord relies on to step from entry to
// entry. Inserting 3 bytes at position 10 gives 'I', 10, 3 and the bytes, 20 in all; a base entry
// is 17 + 16 = 33.
std::string Entry(char tag, std::uint64_t a, std::uint64_t b, std::string_view bytes = {}) {
  std::string out(1, tag);
  PutNumber(out, a);
  PutNumber(out, b);
  out.append(bytes);
  return out;
}

// Cuts the last 8 characters without looking at them, so the argument must end in ".journal".
QString Base(const QString& journal) { return journal.left(journal.size() - QStringLiteral(".journal").size()); }
QString BaseFile(const QString& stem, int generation) { return stem + QStringLiteral(".base.%1").arg(generation); }

// A write may take only part of the bytes or be interrupted by a signal, so it goes on with the
// rest until nothing is left. After a failure, part of the bytes may already be in the file.
bool WriteAllFd(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Percent-encoding keeps spaces and newlines out of the path, so each line splits into a fixed
// number of words and no path can imitate the closing "end" line. An untitled text leaves the path
// word empty, which ParseHead still counts as a second word.
std::string Head(const QString& path, const DiskIdentity& identity, int generation, bool fromFile) {
  std::string head = kMagic;
  head += "path " + QUrl::toPercentEncoding(path).toStdString() + "\n";
  head += "identity " + std::to_string(identity.exists ? 1 : 0) + " " + std::to_string(identity.size) + " " +
          std::to_string(identity.mtimeNs) + " " + std::to_string(identity.device) + " " +
          std::to_string(identity.inode) + "\n";
  head += "base " + std::to_string(generation) + (fromFile ? " file\n" : " bytes\n");
  head += kHeadEnd;
  return head;
}

}  // namespace

// The background thread that writes records: tasks run in order; between them a base file is
// copied piece by piece, so a large copy never holds back the journal.
class RecoveryWriter {
 public:
  RecoveryWriter() : thread_([this] { Run(); }) {}
  // Run empties the queue before it heeds stop_, so tasks already posted are still carried out,
  // while an unfinished base copy is given up. The descriptors are closed only after the join,
  // when no other thread uses them. The record's files stay on disk; only Remove deletes them.
  ~RecoveryWriter() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
    CloseAll();
  }

  void Post(std::function<void()> task) {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    wake_.notify_all();
  }
  // Tasks run in order, so once this one has run, so have those posted before it. That says
  // nothing of their success, which goes through Fail. Called on the writer's own thread it would
  // wait for itself forever.
  void Wait() {
    std::promise<void> done;
    std::future<void> future = done.get_future();
    Post([&done] { done.set_value(); });
    future.wait();
  }

  // --- run on the writer's thread

  void Create(const QString& stem, const std::string& head, const QString& copyFrom, const DiskIdentity& identity,
              const std::string* baseBytes, int generation) {
    // Lets go of an earlier record's files and its lock but does not delete them; a record no
    // longer wanted has to be ended with Remove first.
    CloseAll();
    stem_ = stem;
    // The lock is taken before the journal exists, because OrphanedRecords looks for journals: the
    // other way round, another window could find this one unlocked and take it for abandoned.
    lockFd_ = ::open(QFile::encodeName(stem + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0 || ::flock(lockFd_, LOCK_EX) != 0) return Fail(errno);
    if (baseBytes != nullptr) {
      WriteJournal(head, generation, *baseBytes);
      return;
    }
    // The head reaches the disk before the copy begins, so edits can be appended at once. Until
    // the base entry follows, RecoverRecord has to fall back on the original file.
    journalFd_ = OpenNew(stem + QStringLiteral(".journal"));
    if (journalFd_ < 0 || !WriteAllFd(journalFd_, head) || ::fdatasync(journalFd_) != 0) return Fail(errno);
    SyncFolder();
    // The base is the file as it was read; a file changed since cannot serve.
    sourceFd_ = ::open(QFile::encodeName(copyFrom).constData(), O_RDONLY | O_CLOEXEC);
    if (sourceFd_ < 0 || !(IdentityOfOpenFile(sourceFd_) == identity)) {
      if (sourceFd_ >= 0) ::close(sourceFd_);
      sourceFd_ = -1;
      // Asks the window, through WantsSnapshot, for a Checkpoint with the whole text. The journal
      // stays open and goes on taking edits meanwhile.
      wantsSnapshot_ = true;
      return;
    }
    copyIdentity_ = identity;
    // An open copyFd_ is what makes Run call CopyPiece whenever the queue is empty.
    copyFd_ = OpenNew(BaseFile(stem, generation));
    if (copyFd_ < 0) return Fail(errno);
    copied_ = 0;
    hash_ = std::make_unique<QCryptographicHash>(QCryptographicHash::Md5);
  }

  void Append(const std::string& bytes) {
    if (journalFd_ < 0) return;
    if (!WriteAllFd(journalFd_, bytes) || ::fdatasync(journalFd_) != 0) Fail(errno);
  }

  void Checkpoint(const std::string& head, int generation, const std::string& text) {
    // A copy still running belongs to the previous base. If it went on, it would end by appending
    // its own size and MD5 to the new journal, and the new base would then fail its check.
    StopCopy();
    WriteJournal(head, generation, text);
  }

  void Remove() {
    StopCopy();
    if (journalFd_ >= 0) ::close(journalFd_);
    journalFd_ = -1;
    if (!stem_.isEmpty()) DeleteRecord(stem_ + QStringLiteral(".journal"));
    // The lock is held until the files are gone, so no other window sees a half-deleted record as
    // one without an owner.
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
    stem_.clear();
  }

  std::atomic<bool> wantsSnapshot_{false};
  std::mutex errorMutex_;
  std::optional<QString> error_;

 private:
  void Run() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        // While a copy is open this does not sleep, so the loop alternates between looking for
        // tasks and copying one piece. The task itself runs after the mutex is released, so Post
        // never waits for the disk.
        wake_.wait(lock, [this] { return stop_ || !tasks_.empty() || copyFd_ >= 0; });
        if (!tasks_.empty()) {
          task = std::move(tasks_.front());
          tasks_.pop_front();
        } else if (stop_) {
          return;
        }
      }
      if (task) {
        task();
      } else {
        CopyPiece();
      }
    }
  }

  static int OpenNew(const QString& path) {
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  }

  void SyncFolder() {
    const int dir = ::open(QFile::encodeName(QFileInfo(stem_).path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }

  // A new base and a journal that starts from it; the journal names the base, and replaces the
  // old journal only when both are on disk.
  void WriteJournal(const std::string& head, int generation, const std::string& base) {
    // The generation in the name keeps the new base from overwriting the one the current journal
    // names. For generation 1, `.base.1` is written and synced while the journal still points at
    // `.base.0`; a crash before the rename leaves the old pair, one after it the new pair.
    const QString basePath = BaseFile(stem_, generation);
    const int baseFd = OpenNew(basePath);
    const bool baseOk = baseFd >= 0 && WriteAllFd(baseFd, base) && ::fdatasync(baseFd) == 0;
    // Kept because the close that follows may change errno.
    const int savedErrno = errno;
    if (baseFd >= 0) ::close(baseFd);
    if (!baseOk) return Fail(savedErrno);
    const QByteArray md5 = QCryptographicHash::hash(QByteArrayView(base.data(), static_cast<qsizetype>(base.size())),
                                                    QCryptographicHash::Md5);
    const std::string journal =
        head + Entry(kBase, base.size(), 0, std::string_view(md5.constData(), static_cast<size_t>(md5.size())));
    const QString journalPath = stem_ + QStringLiteral(".journal");
    const QString temp = journalPath + QStringLiteral(".new");
    const int fd = OpenNew(temp);
    if (fd < 0 || !WriteAllFd(fd, journal) || ::fdatasync(fd) != 0 ||
        ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(journalPath).constData()) != 0) {
      const int e = errno;
      if (fd >= 0) ::close(fd);
      return Fail(e);
    }
    if (journalFd_ >= 0) ::close(journalFd_);
    // The descriptor follows the file through the rename, so later appends land in the journal
    // under its final name.
    journalFd_ = fd;
    SyncFolder();
    // Older bases are no longer named by the journal.
    for (int g = 0; g < generation; ++g) QFile::remove(BaseFile(stem_, g));
  }

  // Handles one piece per call and returns to Run. With full reads a 10 MiB file takes pieces of
  // 4, 4 and 2 MiB, and a fourth call that reads 0 bytes finishes the copy.
  void CopyPiece() {
    std::vector<char> buffer(kCopyPiece);
    const ssize_t n = ::pread(sourceFd_, buffer.data(), buffer.size(), static_cast<off_t>(copied_));
    if (n < 0) {
      if (errno == EINTR) return;
      StopCopy();
      wantsSnapshot_ = true;
      return;
    }
    if (n > 0) {
      if (!WriteAllFd(copyFd_, std::string_view(buffer.data(), static_cast<size_t>(n)))) {
        Fail(errno);
        StopCopy();
        return;
      }
      hash_->addData(QByteArrayView(buffer.data(), n));
      copied_ += static_cast<size_t>(n);
      return;
    }
    // Done: the copy counts only if the file did not change while it was read.
    const bool unchanged =
        IdentityOfOpenFile(sourceFd_) == copyIdentity_ && copied_ == static_cast<size_t>(copyIdentity_.size);
    // The copy is synced before its base entry is appended, since that entry is the claim that the
    // base is complete.
    if (!unchanged || ::fdatasync(copyFd_) != 0) {
      StopCopy();
      wantsSnapshot_ = true;
      return;
    }
    // Has to be taken before StopCopy, which drops the hash; copied_ survives it and is used
    // below.
    const QByteArray md5 = hash_->result();
    StopCopy();
    Append(Entry(kBase, copied_, 0, std::string_view(md5.constData(), static_cast<size_t>(md5.size()))));
  }

  void StopCopy() {
    if (sourceFd_ >= 0) ::close(sourceFd_);
    if (copyFd_ >= 0) ::close(copyFd_);
    sourceFd_ = copyFd_ = -1;
    hash_.reset();
  }

  void CloseAll() {
    StopCopy();
    if (journalFd_ >= 0) ::close(journalFd_);
    if (lockFd_ >= 0) ::close(lockFd_);
    journalFd_ = lockFd_ = -1;
  }

  void Fail(int error) {
    std::lock_guard lock(errorMutex_);
    const QString reason = error == ENOSPC ? Tr("the disk is full") : QString::fromLocal8Bit(std::strerror(error));
    // Keyed by the wording of the reason and kept for the writer's whole life, so a disk that
    // stays full is reported once and not at every flush, even across several records.
    if (reported_.contains(reason)) return;
    reported_ << reason;
    error_ = reason;
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stop_ = false;
  QString stem_;
  int lockFd_ = -1;
  int journalFd_ = -1;
  int sourceFd_ = -1;
  int copyFd_ = -1;
  size_t copied_ = 0;
  DiskIdentity copyIdentity_;
  std::unique_ptr<QCryptographicHash> hash_;
  QStringList reported_;
  // Declared last so that everything Run uses is constructed before the thread starts.
  std::thread thread_;
};

// --- the window's side

RecoveryJournal::RecoveryJournal(QString folder) : folder_(std::move(folder)) {
  if (!folder_.isEmpty()) writer_ = std::make_unique<RecoveryWriter>();
}

// Defined here because destroying the unique_ptr needs the complete RecoveryWriter, which the
// header only declares.
RecoveryJournal::~RecoveryJournal() = default;

QString RecoveryJournal::RecordPath() const {
  return active_ ? folder_ + QLatin1Char('/') + id_ + QStringLiteral(".journal") : QString();
}

void RecoveryJournal::Begin(const QString& path) {
  path_ = path;
  // Shared by all journals in the process, so two records begun in the same millisecond still get
  // different names.
  static std::atomic<int> counter{0};
  // Started first, sorted first.
  id_ = QStringLiteral("%1-%2-%3").arg(QDateTime::currentMSecsSinceEpoch()).arg(::getpid()).arg(counter.fetch_add(1));
  active_ = true;
  generation_ = 0;
  pending_.clear();
  writer_->wantsSnapshot_ = false;
}

void RecoveryJournal::StartFromFile(const QString& path, const DiskIdentity& identity) {
  if (!Enabled()) return;
  Begin(path);
  const QString stem = folder_ + QLatin1Char('/') + id_;
  const std::string head = Head(path, identity, 0, true);
  // The identity is the caller's, from when the text was read, and is not looked up again: Create
  // compares it with the file to notice a change in between. The raw writer pointer holds because
  // the writer's destructor joins the thread before the object goes.
  writer_->Post([w = writer_.get(), stem, head, path, identity] { w->Create(stem, head, path, identity, nullptr, 0); });
}

void RecoveryJournal::StartFromBytes(const QString& path, std::string base) {
  if (!Enabled()) return;
  const DiskIdentity identity = path.isEmpty() ? DiskIdentity{} : IdentityOf(path);
  Begin(path);
  const QString stem = folder_ + QLatin1Char('/') + id_;
  // Marked "bytes", so recovery never tries the file on disk in place of the base.
  const std::string head = Head(path, identity, 0, false);
  writer_->Post(
      [w = writer_.get(), stem, head, base = std::move(base)] { w->Create(stem, head, QString(), {}, &base, 0); });
}

// The position counts bytes in the text as all earlier edits left it, so edits must be reported in
// the order they happen. Nothing is written until Flush.
void RecoveryJournal::Insert(long position, std::string_view bytes) {
  if (active_) pending_ += Entry(kInsert, static_cast<std::uint64_t>(position), bytes.size(), bytes);
}

void RecoveryJournal::Delete(long position, long length) {
  if (active_) pending_ += Entry(kDelete, static_cast<std::uint64_t>(position), static_cast<std::uint64_t>(length));
}

void RecoveryJournal::Checkpoint(std::string text) {
  if (!active_) return;
  // The new text already contains these edits; replayed over it they would be applied twice.
  // Appends already queued do no harm, as they go to the journal that this checkpoint replaces.
  pending_.clear();
  writer_->wantsSnapshot_ = false;
  ++generation_;
  const std::string head = Head(path_, path_.isEmpty() ? DiskIdentity{} : IdentityOf(path_), generation_, false);
  writer_->Post([w = writer_.get(), head, g = generation_, text = std::move(text)] { w->Checkpoint(head, g, text); });
}

bool RecoveryJournal::WantsSnapshot() const { return active_ && writer_->wantsSnapshot_; }

void RecoveryJournal::Flush(bool wait) {
  if (!Enabled()) return;
  if (active_ && !pending_.empty()) {
    writer_->Post([w = writer_.get(), bytes = std::move(pending_)] { w->Append(bytes); });
    // A moved-from string has no guaranteed content, so it is emptied explicitly; HasPending and
    // the next entries depend on that.
    pending_.clear();
  }
  if (wait) writer_->Wait();
}

void RecoveryJournal::Remove() {
  if (!active_) return;
  // Takes effect at once: further edits are ignored and RecordPath is empty, while the deletion
  // waits its turn behind queued writes.
  active_ = false;
  pending_.clear();
  writer_->Post([w = writer_.get()] { w->Remove(); });
}

std::optional<QString> RecoveryJournal::TakeError() {
  if (!Enabled()) return std::nullopt;
  std::lock_guard lock(writer_->errorMutex_);
  std::optional<QString> error = std::move(writer_->error_);
  // Moving out of an optional leaves it engaged, so without the reset the next call would report
  // an emptied message.
  writer_->error_.reset();
  return error;
}

// --- reading records back

namespace {

// Shares its name with the function Head above, which hides it; hence `struct Head` wherever the
// type is meant.
struct Head {
  QString path;
  DiskIdentity identity;
  int generation = 0;
  bool fromFile = false;
  size_t length = 0;  // bytes of the head in the journal
};

// Unknown lines are skipped and missing ones leave the defaults, but without the first line or the
// closing "end" there is no head at all.
std::optional<struct Head> ParseHead(const QByteArray& journal) {
  if (!journal.startsWith(kMagic)) return std::nullopt;
  const qsizetype end = journal.indexOf(QByteArray("\n") + kHeadEnd);
  if (end < 0) return std::nullopt;
  struct Head head;
  // `end` is the newline before "end\n": found at 100, it makes the head 100 + 1 + 4 = 105 bytes
  // long, and the first entry starts at offset 105.
  head.length = static_cast<size_t>(end + 1 + std::strlen(kHeadEnd));
  for (const QByteArray& line : journal.left(end).split('\n')) {
    const QList<QByteArray> words = line.split(' ');
    if (words.value(0) == "path" && words.size() == 2) {
      head.path = QString::fromUtf8(QByteArray::fromPercentEncoding(words[1]));
    } else if (words.value(0) == "identity" && words.size() == 6) {
      head.identity = {words[1] == "1", words[2].toLongLong(), words[3].toLongLong(), words[4].toULongLong(),
                       words[5].toULongLong()};
    } else if (words.value(0) == "base" && words.size() == 3) {
      head.generation = words[1].toInt();
      head.fromFile = words[2] == "file";
    }
  }
  return head;
}

// Text with a movable gap, so that edits near each other cost what they change.
class GapText {
 public:
  explicit GapText(std::string text) : buffer_(std::move(text)), gapStart_(buffer_.size()), gapEnd_(buffer_.size()) {}
  [[nodiscard]] size_t Size() const { return buffer_.size() - (gapEnd_ - gapStart_); }
  void Insert(size_t position, std::string_view bytes) {
    MoveGap(position);
    if (gapEnd_ - gapStart_ < bytes.size()) Grow(bytes.size());
    std::memcpy(buffer_.data() + gapStart_, bytes.data(), bytes.size());
    gapStart_ += bytes.size();
  }
  void Erase(size_t position, size_t length) {
    MoveGap(position);
    // Deleted bytes are swallowed by the gap; nothing is copied.
    gapEnd_ += length;
  }
  std::string Take() {
    MoveGap(Size());
    buffer_.resize(gapStart_);
    return std::move(buffer_);
  }

 private:
  // Only the bytes between the old and new place move. With the gap at 3 to 5 and position 1, two
  // bytes go from offset 1 to offset 3 and the gap becomes 1 to 3.
  void MoveGap(size_t position) {
    if (position < gapStart_) {
      const size_t n = gapStart_ - position;
      std::memmove(buffer_.data() + gapEnd_ - n, buffer_.data() + position, n);
      gapStart_ -= n;
      gapEnd_ -= n;
    } else if (position > gapStart_) {
      const size_t n = position - gapStart_;
      std::memmove(buffer_.data() + gapStart_, buffer_.data() + gapEnd_, n);
      gapStart_ += n;
      gapEnd_ += n;
    }
  }
  void Grow(size_t need) {
    // Growing by half the buffer keeps many small inserts from each moving the tail: a 10,000-byte
    // buffer gains 9,096 bytes even if 5 are needed.
    const size_t extra = std::max(need, buffer_.size() / 2 + 4096);
    const size_t tail = buffer_.size() - gapEnd_;
    buffer_.resize(buffer_.size() + extra);
    std::memmove(buffer_.data() + gapEnd_ + extra, buffer_.data() + gapEnd_, tail);
    gapEnd_ += extra;
  }

  std::string buffer_;
  size_t gapStart_;
  size_t gapEnd_;
};

std::optional<std::string> ReadWhole(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = f.readAll();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// A missing or unreadable count is 0, the same as no attempt yet.
int ReadTries(const QString& stem) {
  QFile f(stem + QStringLiteral(".tries"));
  return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
}

}  // namespace

QStringList OrphanedRecords(const QString& folder) {
  QStringList orphans;
  if (folder.isEmpty()) return orphans;
  const QFileInfoList journals = QDir(folder).entryInfoList({QStringLiteral("*.journal")}, QDir::Files, QDir::Name);
  for (const QFileInfo& journal : journals) {
    const QString lockPath = Base(journal.filePath()) + QStringLiteral(".lock");
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CLOEXEC);
    bool held = false;
    if (fd >= 0) {
      // A lock that cannot be had at once means a live owner. flock belongs to the open file and
      // not to the process, so this also recognises records held by this very process. If the lock
      // is granted, closing the descriptor gives it back.
      held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
      ::close(fd);
    }
    if (!held) orphans << journal.filePath();
  }
  return orphans;
}

std::optional<QString> RecordOwnerPath(const QString& record) {
  QFile f(record);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  // Reads at most 64 KiB, however long the journal; a head that does not end within that counts as
  // unreadable.
  const std::optional<struct Head> head = ParseHead(f.read(64 << 10));
  if (!head) return std::nullopt;
  return head->path;
}

void DeleteRecord(const QString& record) {
  const QString stem = Base(record);
  const QFileInfo info(record);
  // The dot in the pattern keeps a stem ending in "-1" from matching the files of one ending in
  // "-10". The lock file goes last, since a journal without one looks abandoned.
  for (const QString& name :
       QDir(info.path()).entryList({QFileInfo(stem).fileName() + QStringLiteral(".*")}, QDir::Files)) {
    if (!name.endsWith(QStringLiteral(".lock"))) QFile::remove(info.path() + QLatin1Char('/') + name);
  }
  QFile::remove(stem + QStringLiteral(".lock"));
}

void RecordReplayed(const QString& record) { QFile::remove(Base(record) + QStringLiteral(".tries")); }

std::optional<RecoveredText> RecoverRecord(const QString& record) {
  const QString stem = Base(record);
  const int tries = ReadTries(stem);
  // The count is raised below before anything is parsed, so a crash during replay leaves it
  // raised. It goes 1, 2, 3 over three calls, and the fourth moves the files away, unless
  // RecordReplayed has cleared it in between.
  if (tries >= 3) {
    // Three replays that never finished: set aside for a person to look at, never retried.
    const QString aside = QFileInfo(record).path() + QStringLiteral("/set-aside");
    QDir().mkpath(aside);
    const QString name = QFileInfo(stem).fileName();
    for (const QString& file : QDir(QFileInfo(record).path()).entryList({name + QStringLiteral(".*")}, QDir::Files)) {
      QFile::rename(QFileInfo(record).path() + QLatin1Char('/') + file, aside + QLatin1Char('/') + file);
    }
    return std::nullopt;
  }
  {
    QFile count(stem + QStringLiteral(".tries"));
    if (count.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      count.write(QByteArray::number(tries + 1));
      count.flush();
      ::fsync(count.handle());
    }
  }
  const std::optional<std::string> journalBytes = ReadWhole(record);
  if (!journalBytes) return std::nullopt;
  // Shares the bytes of journalBytes without copying, so that string must outlive it; the edits
  // below also refer to it by offset.
  const QByteArray journal =
      QByteArray::fromRawData(journalBytes->data(), static_cast<qsizetype>(journalBytes->size()));
  const std::optional<struct Head> head = ParseHead(journal);
  if (!head) return std::nullopt;

  RecoveredText result;
  result.record = record;
  result.path = head->path;
  result.modified = QFileInfo(record).lastModified();
  const QString shownName = head->path.isEmpty() ? Tr("the untitled text") : head->path;

  // First pass: find whether (and how) the base was completed.
  std::optional<std::pair<std::uint64_t, QByteArray>> baseDone;
  struct Edit {
    char tag;
    std::uint64_t position;
    std::uint64_t length;
    size_t bytes;  // offset of an insert's bytes in the journal
  };
  std::vector<Edit> edits;
  bool damaged = false;
  for (size_t at = head->length; at < journalBytes->size();) {
    if (journalBytes->size() - at < 17) break;  // cut off by the crash: the last moment is lost
    const char tag = (*journalBytes)[at];
    const std::uint64_t a = GetNumber(journalBytes->data() + at + 1);
    const std::uint64_t b = GetNumber(journalBytes->data() + at + 9);
    at += 17;
    if (tag == kInsert) {
      // Compared as what is left against b, since at + b could overflow with a damaged length. An
      // insert cut short is dropped as the unfinished end of the journal, not counted as damage.
      if (journalBytes->size() - at < b) break;
      edits.push_back({tag, a, b, at});
      at += b;
    } else if (tag == kDelete) {
      edits.push_back({tag, a, b, 0});
    } else if (tag == kBase) {
      if (journalBytes->size() - at < 16) break;
      // Can stand anywhere among the edits, because they are appended while the copy is still
      // running. It says nothing about their order.
      baseDone = std::make_pair(a, QByteArray(journalBytes->data() + at, 16));
      at += 16;
    } else {
      // Without a known tag the entry's length is unknown too, so nothing after it can be found;
      // the edits read so far are still replayed.
      damaged = true;
      break;
    }
  }

  std::optional<std::string> base;
  const DiskIdentity now = head->path.isEmpty() ? DiskIdentity{} : IdentityOf(head->path);
  const bool fileUnchanged = head->fromFile && now.exists && now == head->identity;
  // Size and MD5 must both match the entry. If they do not, a record started from a file can still
  // fall back on the original below.
  if (baseDone) {
    base = ReadWhole(BaseFile(stem, head->generation));
    if (base && (base->size() != baseDone->first ||
                 QCryptographicHash::hash(QByteArrayView(base->data(), static_cast<qsizetype>(base->size())),
                                          QCryptographicHash::Md5) != baseDone->second)) {
      base.reset();
      result.problems << Tr("The record's copy of the original text is damaged.");
    }
  }
  if (!base && head->fromFile) {
    // The copy was not complete: the original serves only if it is still the file that was read.
    if (fileUnchanged) {
      base = ReadWhole(head->path);
    } else {
      result.problems << Tr("%1 changed before the record had its own copy; the edits are applied to "
                            "the file as it is now and may not fit it.")
                             .arg(shownName);
      base = now.exists ? ReadWhole(head->path) : std::optional<std::string>(std::string());
    }
  }
  if (!base) {
    if (head->fromFile || baseDone) result.problems << Tr("The original text could not be read.");
    base = std::string();
  }
  if (head->identity.exists && !(now == head->identity)) {
    result.problems << (now.exists ? Tr("%1 was changed on disk since; the recovered text is your version.")
                                   : Tr("%1 no longer exists on disk."))
                           .arg(head->path);
  }

  // Edits replayed one by one in the window cost what they change; past this many, the text is
  // put in whole.
  constexpr size_t kMaxEditsOverFile = 20000;
  // Engaged with an empty list means the file needs no edits, unlike none at all. 20,000 edits
  // still qualify, 20,001 do not.
  if (fileUnchanged && edits.size() <= kMaxEditsOverFile) result.editsOverFile.emplace();
  GapText text(std::move(*base));
  size_t applied = 0;
  for (const Edit& edit : edits) {
    const size_t size = text.Size();
    // The position is tested first so that size - position cannot wrap. In a text of 100 bytes an
    // insert at 100 appends, and a delete at 90 may take 10 bytes but not 11. Replay stops at the
    // first misfit, since later positions build on it.
    if (edit.position > size || (edit.tag == kDelete && edit.length > size - edit.position)) {
      damaged = true;
      break;
    }
    const std::string_view bytes =
        edit.tag == kInsert ? std::string_view(journalBytes->data() + edit.bytes, edit.length) : std::string_view();
    if (edit.tag == kInsert) {
      text.Insert(edit.position, bytes);
    } else {
      text.Erase(edit.position, edit.length);
    }
    if (result.editsOverFile) {
      result.editsOverFile->push_back({edit.tag == kInsert, edit.position, edit.length, std::string(bytes)});
    }
    ++applied;
  }
  if (damaged) {
    result.problems << Tr("The record is damaged: %1 of its %2 edits were recovered.").arg(applied).arg(edits.size());
  }
  result.text = text.Take();
  return result;
}

}  // namespace ostrel
