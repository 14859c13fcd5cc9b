#include "app/document_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

#include "app/editor_control.h"
#include "app/state_folder.h"
#include "app/text_encoding.h"
#include "app/translate.h"

namespace ostrel {

namespace {

// A file descriptor that closes itself.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Close(); }
  [[nodiscard]] int get() const { return fd_; }
  void Reset(int fd) {
    Close();
    fd_ = fd;
  }
  // The error of close itself counts: some file systems report a failed write only there.
  bool Close() {
    if (fd_ < 0) return true;
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), std::min<size_t>(bytes.size(), 1 << 30), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
    offset += n;
  }
  return true;
}

bool CopyAll(int from, int to) {
  char buffer[1 << 16];
  off_t offset = 0;
  for (;;) {
    const ssize_t n = ::pread(from, buffer, sizeof buffer, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WriteAll(to, std::string_view(buffer, static_cast<size_t>(n)), offset)) return false;
    offset += n;
  }
}

// Kernel files look regular but are not documents: what they hold is made when read.
bool OnPseudoFileSystem(const QByteArray& path) {
  struct statfs fs {};
  if (::statfs(path.constData(), &fs) != 0) return false;
  return fs.f_type == PROC_SUPER_MAGIC || fs.f_type == SYSFS_MAGIC || fs.f_type == DEBUGFS_MAGIC;
}

std::optional<QString> NotRegularReason(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return Tr("it is a folder");
  if (S_ISFIFO(st.st_mode)) return Tr("it is a FIFO (named pipe), not a regular file");
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return Tr("it is a device, not a regular file");
  if (S_ISSOCK(st.st_mode)) return Tr("it is a socket, not a regular file");
  if (!S_ISREG(st.st_mode)) return Tr("it is not a regular file");
  return std::nullopt;
}

// The file a save replaces: the target of a symbolic link (followed as far as it goes, even when
// the last link is dangling), else the path itself.
QByteArray SaveTarget(const QString& path) {
  QByteArray target = QFile::encodeName(path);
  for (int depth = 0; depth < 40; ++depth) {
    char link[4096];
    const ssize_t n = ::readlink(target.constData(), link, sizeof link - 1);
    if (n <= 0) break;
    QByteArray next(link, n);
    if (!next.startsWith('/')) {
      const qsizetype slash = target.lastIndexOf('/');
      next.prepend(slash >= 0 ? target.left(slash + 1) : QByteArray());
    }
    target = next;
  }
  return target;
}

QByteArray FolderOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return ".";
  if (slash == 0) return "/";
  return path.left(slash);
}

}  // namespace

namespace {

DiskIdentity IdentityOfStat(const struct stat& st) {
  return {true, static_cast<std::int64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
          static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace

DiskIdentity IdentityOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
  return IdentityOfStat(st);
}

DiskIdentity IdentityOfOpenFile(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {};
  return IdentityOfStat(st);
}

std::optional<QString> NotADocumentReason(const QString& path) {
  struct stat st {};
  const QByteArray native = QFile::encodeName(path);
  if (::stat(native.constData(), &st) != 0) return SystemReason(errno);
  if (std::optional<QString> reason = NotRegularReason(st)) return reason;
  if (OnPseudoFileSystem(native)) return Tr("it is a system file, not a regular file");
  return std::nullopt;
}

QString SystemReason(int error, const QString& folder) {
  switch (error) {
    case ENOSPC: return Tr("the disk is full");
    case EDQUOT: return Tr("the disk quota is used up");
    case EFBIG: return Tr("the file is too large for this disk or limit");
    case EROFS: return Tr("the file system is read-only");
    case EISDIR: return Tr("it is a folder");
    case ENOENT: return Tr("no such file or folder");
    case ENOTDIR: return Tr("a part of the path is not a folder");
    case EACCES:
    case EPERM:
      if (!folder.isEmpty()) return Tr("permission denied: the folder %1 is read-only").arg(folder);
      return Tr("permission denied");
    default: return QString::fromLocal8Bit(std::strerror(error));
  }
}

void LineEndDetector::Feed(std::string_view bytes) {
  if (bytes.empty() || seen_ == Seen::Decided) return;
  if (seen_ == Seen::Cr) {
    result_ = bytes[0] == '\n' ? LineEnd::CRLF : LineEnd::CR;
    seen_ = Seen::Decided;
    return;
  }
  const size_t eol = bytes.find_first_of("\r\n");
  if (eol == std::string_view::npos) return;
  if (bytes[eol] == '\n') {
    result_ = LineEnd::LF;
  } else if (eol + 1 < bytes.size()) {
    result_ = bytes[eol + 1] == '\n' ? LineEnd::CRLF : LineEnd::CR;
  } else {
    seen_ = Seen::Cr;
    return;
  }
  seen_ = Seen::Decided;
}

LineEnd LineEndDetector::Result() const { return seen_ == Seen::Cr ? LineEnd::CR : result_; }

namespace {

// Files are read in pieces of this size straight into the control: no second copy of a large
// file in memory.
constexpr qint64 kPiece = 4 << 20;

// How much larger than the file its UTF-8 may grow, at most.
qint64 Growth(const TextEncoding& encoding) {
  switch (encoding.form) {
    case TextEncoding::Form::SingleByte: return 3;
    case TextEncoding::Form::Utf16LE:
    case TextEncoding::Form::Utf16BE: return 2;
    default: return 1;
  }
}

// What the control reserves for the UTF-8 of a file of `size` bytes (it grows when that is short).
size_t ExpectedBytes(qint64 size, const TextEncoding& encoding) {
  switch (encoding.form) {
    case TextEncoding::Form::SingleByte: return static_cast<size_t>(size + size / 2);
    case TextEncoding::Form::Utf32LE:
    case TextEncoding::Form::Utf32BE: return static_cast<size_t>(size / 2);
    default: return static_cast<size_t>(size);
  }
}

enum class Pass : std::uint8_t { Done, Invalid, ReadError, Stopped };

// One pass over the file from its start, its bytes turned into UTF-8 in `encoding`. `got` bytes
// of the first piece may already be in `piece`. With an editor the text goes into it, replacing
// its text from the first piece on; without one the pass only checks that the bytes decode. When
// the bytes stop being valid, `piece` holds the piece that failed (`failed` views it) and the
// editor may hold part of the file.
Pass ReadPass(QFile& file, QByteArray& piece, qint64 got, const TextEncoding& encoding, EditorControl* editor,
              std::string_view* failed = nullptr, const LoadHooks* hooks = nullptr) {
  qint64 done = 0;
  if (got < 0) got = file.seek(0) ? file.read(piece.data(), piece.size()) : -1;
  const std::string_view bom = BomOf(encoding);
  Utf8Validator utf8;
  TextDecoder decoder(encoding);
  std::string decoded;
  LineEndDetector lineEnd;
  bool first = true;
  bool begun = false;
  Pass result = Pass::Done;
  while (got > 0) {
    std::string_view bytes(piece.constData(), static_cast<size_t>(got));
    if (first && bytes.starts_with(bom)) bytes.remove_prefix(bom.size());
    first = false;
    std::string_view text = bytes;
    if (encoding.form == TextEncoding::Form::Utf8) {
      if (!utf8.Feed(bytes)) {
        if (failed != nullptr) *failed = bytes;
        result = Pass::Invalid;
        break;
      }
    } else if (encoding.form != TextEncoding::Form::Bytes) {
      decoded.clear();
      if (!decoder.Decode(bytes, decoded)) {
        result = Pass::Invalid;
        break;
      }
      text = decoded;
    }
    if (editor != nullptr) {
      if (!begun) editor->BeginLoad(ExpectedBytes(std::max<qint64>(file.size(), got), encoding));
      begun = true;
      lineEnd.Feed(text);
      editor->AppendLoad(text);
    }
    done += got;
    if (hooks != nullptr && hooks->progress && !hooks->progress(done, std::max(done, file.size()))) {
      result = Pass::Stopped;
      break;
    }
    got = file.read(piece.data(), piece.size());
  }
  if (got < 0 && result == Pass::Done) result = Pass::ReadError;
  if (result == Pass::Done && !(encoding.form == TextEncoding::Form::Utf8 ? utf8.Finish() : decoder.Finish())) {
    result = Pass::Invalid;
  }
  if (editor != nullptr && (begun || result == Pass::Done)) {
    if (!begun) editor->BeginLoad(0);
    editor->EndLoad(lineEnd.Result());
    if (result == Pass::Done) editor->SetFileEncoding(encoding);
  }
  return result;
}

// The bytes of the file for the editor's text, in its file encoding (`storage` holds them unless
// they are the text's own bytes). False when a character does not fit the encoding: a file is
// never written with characters silently replaced.
bool FileBytes(const EditorControl& editor, std::string& storage, std::string_view& bytes, QString* error) {
  const std::string_view text = editor.BytesView();
  const std::optional<std::string_view> encoded = EncodeText(text, editor.FileEncoding(), storage);
  if (encoded) {
    bytes = *encoded;
    return true;
  }
  if (error != nullptr) {
    *error = Tr("line %1 holds a character that %2 cannot hold")
                 .arg(FirstUnencodableLine(text, editor.FileEncoding()))
                 .arg(editor.FileEncoding().ShownName());
  }
  return false;
}

}  // namespace

qint64 MaxDocumentBytes() { return std::numeric_limits<std::int32_t>::max() - EditorControl::kMaxLoadHeadroom - 1; }

qint64 AvailableMemory() {
  QFile info(QStringLiteral("/proc/meminfo"));
  if (!info.open(QIODevice::ReadOnly)) return -1;
  while (!info.atEnd()) {
    const QByteArray line = info.readLine();
    if (line.startsWith("MemAvailable:")) {
      bool ok = false;
      const qint64 kb = line.mid(13).trimmed().split(' ').value(0).toLongLong(&ok);
      return ok ? kb * 1024 : -1;
    }
  }
  return -1;
}

bool LoadDocument(const QString& path, EditorControl& editor, QString* error, const TextEncoding* chosen,
                  const LoadHooks& hooks) {
  if (error != nullptr) error->clear();
  const auto fail = [&](const QString& message) {
    if (error != nullptr) *error = message;
    return false;
  };
  if (std::optional<QString> reason = NotADocumentReason(path)) return fail(*reason);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return fail(file.errorString());
  const qint64 maxBytes = MaxDocumentBytes();
  const auto fits = [&](const TextEncoding& encoding) { return file.size() * Growth(encoding) <= maxBytes; };
  if (file.size() > maxBytes) {
    return fail(Tr("The file is too large to open (%1 bytes; the editor holds at most %2 bytes)")
                    .arg(file.size())
                    .arg(maxBytes));
  }
  // The editor keeps about two bytes per byte of text (the text and its styles).
  const qint64 available = hooks.availableMemory >= 0 ? hooks.availableMemory : AvailableMemory();
  if (hooks.confirmLarge && available >= 0 && file.size() > available / 2 &&
      !hooks.confirmLarge(file.size(), available)) {
    return false;
  }
  QByteArray piece(static_cast<qsizetype>(std::min<qint64>(kPiece, std::max<qint64>(file.size(), 64 << 10))),
                   Qt::Uninitialized);
  // The first piece tells a byte order mark and a binary file. A read error before it leaves the
  // text as it was.
  const qint64 got = file.read(piece.data(), piece.size());
  if (got < 0) return fail(file.errorString());
  const std::string_view start(piece.constData(), static_cast<size_t>(got));
  Pass pass = Pass::Done;
  if (chosen != nullptr) {
    TextEncoding encoding = *chosen;
    if (encoding.IsUnicode()) encoding.bom = start.starts_with(BomOf({encoding.form, true}));
    if (!fits(encoding)) return fail(Tr("The file is too large to open as %1").arg(encoding.ShownName()));
    // Bytes that are not text in the chosen encoding leave the text as it was.
    pass = ReadPass(file, piece, got, encoding, nullptr);
    if (pass == Pass::Invalid) {
      return fail(Tr("its bytes are not %1 text").arg(encoding.ShownName()));
    }
    if (pass == Pass::Done) pass = ReadPass(file, piece, -1, encoding, &editor, nullptr, &hooks);
    // The file changed between the two passes.
    if (pass == Pass::Invalid) return fail(Tr("its bytes are not %1 text").arg(encoding.ShownName()));
  } else {
    TextEncoding encoding{.form = TextEncoding::Form::Utf8};
    if (const std::optional<TextEncoding> marked = EncodingOfBom(start)) {
      encoding = *marked;
    } else if (LooksBinary(start)) {
      encoding.form = TextEncoding::Form::Bytes;
    }
    if (!fits(encoding)) encoding = {.form = TextEncoding::Form::Bytes};
    std::string_view failed;
    pass = ReadPass(file, piece, got, encoding, &editor, &failed, &hooks);
    if (pass == Pass::Invalid && encoding == TextEncoding{}) {
      // Not UTF-8: an 8-bit encoding, guessed from the piece where the bytes stopped being UTF-8.
      LegacyEncodingGuess guess;
      guess.Feed(failed);
      for (const TextEncoding& candidate : guess.Candidates()) {
        if (!fits(candidate)) continue;
        pass = ReadPass(file, piece, -1, candidate, &editor, nullptr, &hooks);
        if (pass != Pass::Invalid) break;
      }
    }
    // What no encoding reads (a byte order mark followed by something else) is shown as bytes.
    if (pass == Pass::Invalid) {
      pass = ReadPass(file, piece, -1, {.form = TextEncoding::Form::Bytes}, &editor, nullptr, &hooks);
    }
  }
  if (pass == Pass::ReadError) return fail(file.errorString());
  if (pass == Pass::Stopped) {
    // Half a file must never look like the file: the text becomes empty.
    editor.SetBytes({});
    return false;
  }
  return true;
}

bool SaveDocument(const QString& path, const EditorControl& editor, QString* error, const SaveHooks& hooks) {
  std::string encoded;
  std::string_view bytes;
  if (!FileBytes(editor, encoded, bytes, error)) return false;
  return WriteFileBytes(path, bytes, error, hooks);
}

namespace {

// Saves are written in pieces of this size, so that their progress can be shown and a stop comes
// soon after it is asked for.
constexpr size_t kWritePiece = size_t{1} << 20;

// Writes the bytes of `source` (read from its start) over the file `fd` holds open, after
// copying its old bytes to a safety copy; a failure puts the old bytes back. The copy lives in the
// state folder, so a read-only folder beside the file does not stop the save.
bool WriteInPlace(int fd, const struct stat& st, int source, off_t size, QString* error) {
  QTemporaryFile copy(StateSubfolder(QStringLiteral("safety")) + QStringLiteral("/copy-XXXXXX"));
  if (!copy.open()) {
    // An unwritable state folder need not stop the save: the temporary folder holds the copy.
    copy.setFileTemplate(QDir::tempPath() + QStringLiteral("/ostrel-safety-XXXXXX"));
    if (!copy.open()) {
      *error = Tr("no safety copy could be made: ") + copy.errorString();
      return false;
    }
  }
  if (!CopyAll(fd, copy.handle())) {
    *error = Tr("no safety copy could be made: ") + SystemReason(errno);
    return false;
  }
  // Written before it shrinks: until the end the file keeps its old blocks, so a full disk is met
  // (if at all) only past the old length.
  if (CopyAll(source, fd) && ::ftruncate(fd, size) == 0 && ::fsync(fd) == 0) return true;
  *error = SystemReason(errno);
  const bool restored = CopyAll(copy.handle(), fd) && ::ftruncate(fd, st.st_size) == 0 && ::fsync(fd) == 0;
  if (!restored) {
    copy.setAutoRemove(false);
    *error += Tr("; the old text could not be put back, it is kept in %1").arg(copy.fileName());
  }
  return false;
}

}  // namespace

bool WriteFileBytes(const QString& path, std::string_view bytes, QString* errorOut, const SaveHooks& hooks) {
  QString ignored;
  QString* error = errorOut != nullptr ? errorOut : &ignored;
  error->clear();
  FileReplacement file;
  if (!file.Begin(path, error)) return false;
  const auto total = static_cast<qint64>(bytes.size());
  do {
    const std::string_view piece = bytes.substr(0, kWritePiece);
    bytes.remove_prefix(piece.size());
    if (!file.Write(piece)) break;
    if (hooks.progress && !hooks.progress(file.Written(), total, true)) {
      file.Drop();
      return false;
    }
  } while (!bytes.empty());
  if (hooks.progress) hooks.progress(file.Written(), total, false);
  return file.Finish(error);
}

struct FileReplacement::State {
  QByteArray target;  // the file replaced: a symbolic link's target, else the path
  QByteArray folder;
  struct stat st {};
  bool exists = false;
  // Written over the file in place; the pieces then wait in `staged`.
  bool inPlace = false;
  Fd file;  // in place: the file, held open since Begin
  // Beside the file: the temporary file that is renamed over it.
  QByteArray temp;
  Fd tempFd;
  std::unique_ptr<QTemporaryFile> staged;
  off_t written = 0;
  int writeError = 0;  // errno of the first write that failed

  [[nodiscard]] int Out() const { return inPlace ? staged->handle() : tempFd.get(); }
  void RemoveTemp() {
    tempFd.Close();
    if (!temp.isEmpty()) ::unlink(temp.constData());
    temp.clear();
  }
};

FileReplacement::FileReplacement() = default;

FileReplacement::~FileReplacement() { Drop(); }

void FileReplacement::Drop() {
  if (state_ != nullptr) state_->RemoveTemp();
  state_.reset();
}

qint64 FileReplacement::Written() const { return state_ != nullptr ? state_->written : 0; }

bool FileReplacement::Begin(const QString& path, QString* error) {
  Drop();
  auto s = std::make_unique<State>();
  s->target = SaveTarget(path);
  s->folder = FolderOf(s->target);
  const QString folderName = QFile::decodeName(s->folder);
  s->exists = ::stat(s->target.constData(), &s->st) == 0;
  if (!s->exists && errno != ENOENT) {
    *error = SystemReason(errno);
    return false;
  }
  if (s->exists) {
    if (std::optional<QString> reason = NotRegularReason(s->st)) {
      *error = *reason;
      return false;
    }
    if (OnPseudoFileSystem(s->target)) {
      *error = Tr("it is a system file, not a regular file");
      return false;
    }
  }
  const bool mayRename = ::access(s->folder.constData(), W_OK | X_OK) == 0;
  const int renameError = errno;
  // A rename gives the file a new inode: the other names of a hard link would keep the old text,
  // and only root can hand a new file to another owner.
  s->inPlace = s->exists && (!mayRename || s->st.st_nlink > 1 || (::geteuid() != 0 && s->st.st_uid != ::geteuid()));
  if (s->inPlace) {
    s->file.Reset(::open(s->target.constData(), O_RDWR | O_CLOEXEC));
    if (s->file.get() < 0) {
      // The file itself refuses: say so, and what else the folder would have allowed.
      *error = errno == EACCES ? Tr("permission denied: the file is read-only") : SystemReason(errno);
      return false;
    }
    // The new bytes wait beside the safety copies until they are complete.
    s->staged =
        std::make_unique<QTemporaryFile>(StateSubfolder(QStringLiteral("safety")) + QStringLiteral("/new-XXXXXX"));
    if (!s->staged->open()) {
      s->staged->setFileTemplate(QDir::tempPath() + QStringLiteral("/ostrel-new-XXXXXX"));
      if (!s->staged->open()) {
        *error = QStringLiteral("no temporary file could be made: ") + s->staged->errorString();
        return false;
      }
    }
    state_ = std::move(s);
    return true;
  }
  if (!mayRename) {
    *error = SystemReason(renameError, folderName);
    return false;
  }
  if (s->exists && ::access(s->target.constData(), W_OK) != 0) {
    // A read-only file stays read-only, even where the folder would let us replace it.
    *error = Tr("permission denied: the file is read-only");
    return false;
  }
  QByteArray temp = s->folder + "/." + s->target.mid(s->target.lastIndexOf('/') + 1) + ".ostrel-XXXXXX";
  s->tempFd.Reset(::mkostemp(temp.data(), O_CLOEXEC));
  if (s->tempFd.get() < 0) {
    *error = SystemReason(errno, errno == EACCES || errno == EPERM ? folderName : QString());
    return false;
  }
  s->temp = temp;
  state_ = std::move(s);
  return true;
}

bool FileReplacement::Write(std::string_view bytes) {
  if (state_ == nullptr) return false;
  State& s = *state_;
  if (s.writeError != 0) return false;
  if (!WriteAll(s.Out(), bytes, s.written)) {
    s.writeError = errno;
    return false;
  }
  s.written += static_cast<off_t>(bytes.size());
  return true;
}

bool FileReplacement::Finish(QString* error) {
  if (state_ == nullptr) {
    *error = QStringLiteral("nothing was written");
    return false;
  }
  State& s = *state_;
  error->clear();
  const auto fail = [&](int reason) {
    *error = SystemReason(reason);
    Drop();
    return false;
  };
  if (s.writeError != 0) return fail(s.writeError);
  if (s.inPlace) {
    const bool done = WriteInPlace(s.file.get(), s.st, s.staged->handle(), s.written, error) && s.file.Close();
    if (!done && error->isEmpty()) *error = SystemReason(errno);
    Drop();
    return done;
  }
  const int fd = s.tempFd.get();
  if (::fsync(fd) != 0) return fail(errno);
  if (s.exists) {
    // Owner and group first: changing them clears the set-user-ID and set-group-ID bits.
    if (::fchown(fd, s.st.st_uid, s.st.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), s.st.st_gid) != 0) {
      // A group we do not belong to: the file is written in place, where it keeps it.
      Fd same(::open(s.target.constData(), O_RDWR | O_CLOEXEC));
      if (same.get() < 0) return fail(errno);
      const bool done = WriteInPlace(same.get(), s.st, fd, s.written, error) && same.Close();
      if (!done && error->isEmpty()) *error = SystemReason(errno);
      Drop();
      return done;
    }
    if (::fchmod(fd, s.st.st_mode & 07777) != 0) return fail(errno);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd, 0666 & ~mask) != 0) return fail(errno);
  }
  if (!s.tempFd.Close()) return fail(errno);
  if (::rename(s.temp.constData(), s.target.constData()) != 0) return fail(errno);
  s.temp.clear();
  // The new name is on disk only when its folder is.
  Fd dir(::open(s.folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  state_.reset();
  return true;
}

}  // namespace ostrel
