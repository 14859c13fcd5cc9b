// ostrel-highlight: runs the editor's highlighters over a file without a display.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/text_view.h"
#include "cli/two_thread_html.h"
#include "export/html_format.h"
#include "highlight/lang/registry.h"
#include "highlight/large_pages.h"
#include "highlight/text_formats.h"
#include "ostrel_version.h"

namespace {

constexpr const char* kUsage =
    "usage: ostrel-highlight [--lang NAME] [--pascal-mode MODE] [--sql-dialect D] "
    "[--format html|tokens|folds|attributes] [--html-document] [-o OUT] [FILE|-]";

struct Options {
  std::string lang;
  std::string pascalMode;
  std::string sqlDialect;
  std::string format = "html";
  bool htmlDocument = false;
  std::string output;
  std::string input;  // empty or "-": standard input
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class IoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void PrintHelp() {
  std::string langs;
  for (const auto& l : ostrel::Languages()) langs += " " + std::string(l.name);
  std::cout << "ostrel-highlight " OSTREL_VERSION ", the editor's highlighters on the command line\n\n"
            << kUsage << "\n\n"
            << "Highlights FILE (or standard input) with the editor's highlighters and writes the result.\n\n"
            << "  --lang NAME          language:" << langs << " none\n"
            << "                       (default: chosen from FILE's extension; needed for standard input)\n"
            << "  --pascal-mode MODE   fpc objfpc tp delphi gpc macpas (default fpc)\n"
            << "  --sql-dialect D      standard mysql sybase oracle interbase6 ingres mssql2k mssql7 postgres sqlite\n"
            << "  --format F           html (default): the HTML fragment that Export to HTML writes\n"
            << "                       tokens: LINE, COL, KIND, ATTRIBUTE and TEXT of every token\n"
            << "                       folds: fold levels and nodes of every line (folding languages)\n"
            << "                       attributes: the highlighter's attributes and their styles\n"
            << "  --html-document      with --format html: a whole HTML document instead of the fragment\n"
            << "  -o OUT               write to OUT instead of standard output\n"
            << "  --version            print the version and exit\n";
}

Options ParseArgs(int argc, char** argv) {
  Options o;
  bool haveInput = false;
  auto value = [&](int& i) -> std::string {
    if (i + 1 >= argc) throw UsageError(std::string("missing value for ") + argv[i]);
    return argv[++i];
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    std::string inlineValue;
    bool hasInline = false;
    if (a.rfind("--", 0) == 0 && a.find('=') != std::string::npos) {
      inlineValue = a.substr(a.find('=') + 1);
      a = a.substr(0, a.find('='));
      hasInline = true;
    }
    auto take = [&]() { return hasInline ? inlineValue : value(i); };
    if (a == "--lang") {
      o.lang = take();
    } else if (a == "--pascal-mode") {
      o.pascalMode = take();
    } else if (a == "--sql-dialect") {
      o.sqlDialect = take();
    } else if (a == "--format") {
      o.format = take();
    } else if (a == "--html-document" && !hasInline) {
      o.htmlDocument = true;
    } else if (a == "-o") {
      o.output = value(i);
    } else if (a == "-" || a.empty() || a[0] != '-') {
      if (haveInput) throw UsageError("more than one input file");
      o.input = a;
      haveInput = true;
    } else {
      throw UsageError("unknown option " + a);
    }
  }
  if (o.format != "html" && o.format != "tokens" && o.format != "folds" && o.format != "attributes") {
    throw UsageError("unknown format " + o.format);
  }
  if (o.htmlDocument && o.format != "html") throw UsageError("--html-document needs --format html");
  return o;
}

// Files from this size on are read on two threads.
constexpr size_t kReadInTwoBytes = size_t{4} << 20;

// Reads up to `n` bytes at `offset`, fewer only at the end of the file.
size_t ReadAt(int fd, char* to, size_t n, size_t offset, const std::string& path) {
  size_t done = 0;
  while (done < n) {
    const ssize_t got = pread(fd, to + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw IoError("cannot read " + path + ": " + std::strerror(errno));
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

// Regular files up to this size are read into memory, in one or two pieces: that is the fastest
// way in for the texts people highlight (the file cache's small pages cost more to scan in place
// than the copy into huge pages). Larger ones are mapped read-only, so that the process holds
// no copy of them: its own memory is the line index and a few megabytes, whatever the file's size.
constexpr size_t kMapFrom = size_t{16} << 20;
// What a pipe, a terminal or a device may send at most. Such an input can be neither mapped nor
// read twice, so it is held in memory as it arrives; past this much it is refused with a message
// instead of growing until memory runs out (`/dev/zero` never ends). 256 MB is far more than any
// source text piped through a highlighter, and reading it costs a fraction of a second; a larger
// text can be saved to a file, which is then mapped whatever its size.
constexpr size_t kUnmappedLimit = size_t{256} << 20;

// The input: its text, the mapping that holds it when the file is mapped, and the identity of the
// file it came from (none for a pipe), which no output may have.
class Input {
 public:
  Input() = default;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;
  ~Input() {
    if (mapped_ != nullptr) munmap(mapped_, mappedSize_);
  }
  std::optional<ostrel::cli::TextView> text;
  bool regular = false;
  dev_t device = 0;
  ino_t inode = 0;

  void Map(int fd, size_t size, const std::string& name) {
    void* p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) throw IoError("cannot read " + name + ": " + std::strerror(errno));
    mapped_ = p;
    mappedSize_ = size;
    // Both export threads read their part from start to end.
    madvise(p, size, MADV_SEQUENTIAL);
    text.emplace(ostrel::cli::TextView::ReadOnly{}, std::string_view(static_cast<const char*>(p), size));
  }

 private:
  void* mapped_ = nullptr;
  size_t mappedSize_ = 0;
};

// Opens the input file (or takes standard input) and learns what it is, without reading it.
struct OpenedInput {
  int fd = -1;
  bool owned = false;
  struct stat st {};
  std::string name;
  ~OpenedInput() {
    if (owned) ::close(fd);
  }
};

void OpenInput(const std::string& path, OpenedInput& in) {
  if (path.empty() || path == "-") {
    in.fd = STDIN_FILENO;
    in.name = "standard input";
  } else {
    in.name = path;
    in.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0) {
      struct stat st {};
      if (errno == EISDIR || (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
        throw IoError("cannot read " + path + ": it is a folder");
      throw IoError("cannot read " + path + ": " + std::strerror(errno));
    }
    in.owned = true;
  }
  if (fstat(in.fd, &in.st) != 0) throw IoError("cannot read " + in.name + ": " + std::strerror(errno));
  if (S_ISDIR(in.st.st_mode)) throw IoError("cannot read " + in.name + ": it is a folder");
}

// Reads the opened input: a regular file into a buffer of its own size (a large one mapped), any
// other input as it comes, up to kUnmappedLimit.
void ReadInput(const OpenedInput& in, Input& input) {
  const std::string& path = in.name;
  const int fd = in.fd;
  const bool regular = S_ISREG(in.st.st_mode);
  input.regular = regular;
  input.device = in.st.st_dev;
  input.inode = in.st.st_ino;
  size_t capacity = regular && in.st.st_size > 0 ? static_cast<size_t>(in.st.st_size) : 0;
  if (regular && capacity > kMapFrom && lseek(fd, 0, SEEK_CUR) == 0) {
    input.Map(fd, capacity, path);
    return;
  }
  // Standard input redirected from a file may stand anywhere in it; it is read from there.
  const off_t here = regular ? lseek(fd, 0, SEEK_CUR) : 0;
  const size_t from = here > 0 ? static_cast<size_t>(here) : 0;
  capacity = capacity > from ? capacity - from : 0;
  ostrel::LargeBytes data(capacity + 1);
  size_t size = 0;
  if (capacity >= kReadInTwoBytes && std::thread::hardware_concurrency() >= 2) {
    // Most of a large read is the kernel taking fresh memory for the copy: two threads share it.
    const size_t half = capacity / 2;
    size_t second = 0;
    std::exception_ptr secondError;
    std::thread reader([&] {
      try {
        second = ReadAt(fd, data.data() + half, capacity - half, from + half, path);
      } catch (...) {
        secondError = std::current_exception();
      }
    });
    size_t first = 0;
    try {
      first = ReadAt(fd, data.data(), half, from, path);
    } catch (...) {
      reader.join();
      throw;
    }
    reader.join();
    if (secondError) std::rethrow_exception(secondError);
    // A file that shrank meanwhile ends where the first gap starts.
    size = first < half ? first : half + second;
  } else if (capacity > 0) {
    size = ReadAt(fd, data.data(), capacity, from, path);
  }
  // A file that grew meanwhile, or an input whose size is not known: read on until its end, up to
  // the limit of what is held in memory.
  if (size == capacity) {
    const size_t limit = std::max(capacity, kUnmappedLimit);
    char buf[1 << 16];
    for (;;) {
      const ssize_t got = regular ? pread(fd, buf, sizeof buf, static_cast<off_t>(from + size))
                                  : ::read(fd, buf, sizeof buf);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) throw IoError("cannot read " + path + ": " + std::strerror(errno));
      if (got == 0) break;
      const auto n = static_cast<size_t>(got);
      if (size + n > limit) {
        throw IoError("cannot read " + path + ": " + (regular ? "it keeps growing" : "it is not a regular file") +
                      " and holds more than " + std::to_string(limit >> 20) + " MB; save it to a file first");
      }
      if (size + n > capacity) {
        capacity = std::max(2 * capacity, size + n);
        ostrel::LargeBytes bigger(capacity + 1);
        std::memcpy(bigger.data(), data.data(), size);
        data = std::move(bigger);
      }
      std::memcpy(data.data() + size, buf, n);
      size += n;
    }
  }
  input.text.emplace(std::move(data), size);
}

bool SameFile(const struct stat& st, const Input& input) {
  return input.regular && st.st_dev == input.device && st.st_ino == input.inode;
}

// Standard output, or the file of -o. A file is written as a temporary file beside it, created
// with the first write and renamed over it only when everything is written, so a write that
// fails (a full disk) leaves the file as it was. A device or a pipe named by -o is written as it
// is (nothing can be renamed over /dev/null).
class Output {
 public:
  explicit Output(std::string path) : path_(std::move(path)) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output() {
    if (fd_ >= 0 && fd_ != STDOUT_FILENO) ::close(fd_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
  }
  bool ToStdout() const { return path_.empty() || path_ == "-"; }

  // Refuses an output that is the input itself, by whatever name.
  void CheckNotInput(const Input& input) const {
    struct stat st {};
    if (ToStdout()) {
      if (fstat(STDOUT_FILENO, &st) == 0 && SameFile(st, input)) {
        throw IoError("cannot write standard output: it is the input file");
      }
    } else if (stat(path_.c_str(), &st) == 0 && SameFile(st, input)) {
      throw IoError("cannot write " + path_ + ": it is the input file (by this or another name)");
    }
  }

  void Write(std::string_view data) {
    if (fd_ < 0) Open();
    if (used_ + data.size() <= sizeof buffer_) {
      std::memcpy(buffer_ + used_, data.data(), data.size());
      used_ += data.size();
      return;
    }
    Flush();
    if (data.size() < sizeof buffer_) {
      std::memcpy(buffer_, data.data(), data.size());
      used_ = data.size();
      return;
    }
    // Large pieces go out in one call each.
    WriteAll(data);
  }

  void Close() {
    if (fd_ < 0) Open();
    Flush();
    if (fd_ == STDOUT_FILENO) return;
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) Fail();
    if (temp_.empty()) return;
    if (::rename(temp_.c_str(), target_.c_str()) != 0) Fail();
    temp_.clear();
  }

 private:
  void Open() {
    if (ToStdout()) {
      fd_ = STDOUT_FILENO;
      return;
    }
    struct stat st {};
    const bool exists = stat(path_.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
      if (S_ISDIR(st.st_mode)) throw IoError("cannot write " + path_ + ": it is a folder");
      fd_ = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      if (fd_ < 0) Fail();
      return;
    }
    // The file a symbolic link points to is replaced, not the link.
    target_ = path_;
    if (exists) {
      if (char* real = realpath(path_.c_str(), nullptr)) {
        target_ = real;
        std::free(real);
      }
    }
    const size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    std::string temp = folder + "." + name + ".XXXXXX";
    fd_ = mkostemp(temp.data(), O_CLOEXEC);
    if (fd_ < 0) Fail();
    temp_ = temp;
    if (exists) {
      // The new file keeps the old one's permissions, and its owner where we may give it.
      if (st.st_uid != geteuid() || st.st_gid != getegid()) (void)fchown(fd_, st.st_uid, st.st_gid);
      if (fchmod(fd_, st.st_mode & 07777) != 0) Fail();
    } else {
      const mode_t mask = umask(0);
      umask(mask);
      if (fchmod(fd_, 0666 & ~mask) != 0) Fail();
    }
  }
  void Flush() {
    if (used_ == 0) return;
    const size_t n = std::exchange(used_, 0);
    WriteAll(std::string_view(buffer_, n));
  }
  void WriteAll(std::string_view data) {
    while (!data.empty()) {
      const ssize_t n = ::write(fd_, data.data(), data.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        Fail();
      }
      data.remove_prefix(static_cast<size_t>(n));
    }
  }
  [[noreturn]] void Fail() const {
    throw IoError((ToStdout() ? std::string("cannot write standard output") : "cannot write " + path_) + ": " +
                  std::strerror(errno));
  }
  std::string path_;
  std::string target_;  // the file the temporary one replaces
  std::string temp_;    // the temporary file, while it is not yet renamed
  int fd_ = -1;
  size_t used_ = 0;
  char buffer_[size_t{64} << 10];
};

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      PrintHelp();
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::cout << "ostrel-highlight " OSTREL_VERSION "\n";
      return 0;
    }
  }
  try {
    Options o = ParseArgs(argc, argv);
    const ostrel::Language* language = nullptr;
    if (!o.lang.empty()) {
      if (o.lang != "none") {
        language = ostrel::FindLanguage(o.lang);
        if (language == nullptr) throw UsageError("unknown language " + o.lang);
      }
    } else if (o.input.empty() || o.input == "-") {
      throw UsageError("reading standard input needs --lang");
    } else {
      language = ostrel::LanguageForFileName(o.input);
    }

    // Every highlighter of the run is made the same way (the HTML export of a large text uses two).
    auto makeHighlighter = [&]() -> std::unique_ptr<ostrel::CustomHighlighter> {
      if (language == nullptr) return nullptr;
      if (language->create == nullptr) throw UsageError("no highlighter for " + std::string(language->name) + " yet");
      std::unique_ptr<ostrel::CustomHighlighter> made = language->create();
      auto applyVariant = [&](const std::string& value, std::string_view forLang, const char* option) {
        if (value.empty()) return;
        const ostrel::Language* target = ostrel::FindLanguage(forLang);
        if (language != target) return;  // the option only concerns its own language
        if (target->setVariant == nullptr || !target->setVariant(*made, value)) {
          throw UsageError(std::string("unknown ") + option + " " + value);
        }
      };
      applyVariant(o.pascalMode, "pas", "--pascal-mode");
      applyVariant(o.sqlDialect, "sql", "--sql-dialect");
      return made;
    };
    std::unique_ptr<ostrel::CustomHighlighter> highlighter = makeHighlighter();

    Output output(o.output);
    const auto write = [&](std::string_view piece) { output.Write(piece); };
    if (o.format == "attributes") {
      if (highlighter) output.Write(ostrel::FormatAttributes(*highlighter));
      output.Close();
      return 0;
    }
    OpenedInput opened;
    OpenInput(o.input, opened);
    Input input;
    input.regular = S_ISREG(opened.st.st_mode);
    input.device = opened.st.st_dev;
    input.inode = opened.st.st_ino;
    // Before anything is read or written: writing the input while reading it would destroy it.
    output.CheckNotInput(input);
    ReadInput(opened, input);
    ostrel::cli::TextView& text = *input.text;
    if (o.format == "tokens") {
      if (highlighter) ostrel::WriteTokens(*highlighter, text, write);
    } else if (o.format == "folds") {
      auto* folding = dynamic_cast<ostrel::CustomFoldHighlighter*>(highlighter.get());
      if (folding == nullptr) {
        throw UsageError("--format folds needs a folding language (" +
                         std::string(language != nullptr ? language->name : "none") + " has no folds)");
      }
      ostrel::WriteFolds(*folding, text, write);
    } else if (o.format == "html") {
      // The output file is created with the first piece, so an export that stops creates none.
      highlighter.reset();  // the export makes its own
      if (!ostrel::cli::StreamHtmlInTwo(makeHighlighter, text, o.htmlDocument, write)) {
        // The window's export stops here without a file; so does the command line.
        std::cerr << "ostrel-highlight: nothing exported ("
                  << (language != nullptr ? "the text is empty" : "no highlighter") << ")\n";
        return 0;
      }
    } else {
      throw UsageError("--format " + o.format + " is not available yet");
    }
    output.Close();
    return 0;
  } catch (const UsageError& e) {
    std::cerr << "ostrel-highlight: " << e.what() << "\n" << kUsage << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "ostrel-highlight: " << e.what() << "\n";
    return 1;
  }
}
