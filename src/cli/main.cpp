// ostrel-highlight: runs the editor's highlighters over a file without a display.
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
  std::cout << kUsage << "\n\n"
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

// The input file (or standard input), read into a buffer of its own size when it is a regular
// file.
ostrel::cli::TextView ReadInput(const std::string& path) {
  if (path.empty() || path == "-") {
    std::ios::sync_with_stdio(false);
    return ostrel::cli::TextView(
        std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()));
  }
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) throw IoError("cannot read " + path + ": " + std::strerror(errno));
  if (S_ISDIR(st.st_mode)) throw IoError("cannot read " + path + ": it is a folder");
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) throw IoError("cannot read " + path + ": " + std::strerror(errno));
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(f, &std::fclose);
  size_t capacity = S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  ostrel::LargeBytes data(capacity + 1);
  size_t size = 0;
  if (capacity >= kReadInTwoBytes && std::thread::hardware_concurrency() >= 2) {
    // Most of a large read is the kernel taking fresh memory for the copy: two threads share it.
    const int fd = fileno(f);
    const size_t half = capacity / 2;
    size_t second = 0;
    std::exception_ptr secondError;
    std::thread reader([&] {
      try {
        second = ReadAt(fd, data.data() + half, capacity - half, half, path);
      } catch (...) {
        secondError = std::current_exception();
      }
    });
    size_t first = 0;
    try {
      first = ReadAt(fd, data.data(), half, 0, path);
    } catch (...) {
      reader.join();
      throw;
    }
    reader.join();
    if (secondError) std::rethrow_exception(secondError);
    // A file that shrank meanwhile ends where the first gap starts.
    size = first < half ? first : half + second;
    if (std::fseek(f, static_cast<long>(size), SEEK_SET) != 0) {
      throw IoError("cannot read " + path + ": " + std::strerror(errno));
    }
  } else if (capacity > 0) {
    size = std::fread(data.data(), 1, capacity, f);
  }
  // A file that grew meanwhile, or one whose size is not known: read on until its end.
  if (size == capacity) {
    char buf[1 << 16];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) {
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
  if (std::ferror(f) != 0) throw IoError("cannot read " + path + ": read error");
  return ostrel::cli::TextView(std::move(data), size);
}

// Standard output or a file, opened with the first write.
class Output {
 public:
  explicit Output(std::string path) : path_(std::move(path)) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output() {
    if (file_ != nullptr && file_ != stdout) std::fclose(file_);
  }
  void Write(std::string_view data) {
    if (file_ == nullptr) Open();
    if (data.size() < kDirect) {
      if (std::fwrite(data.data(), 1, data.size(), file_) != data.size()) Fail();
      return;
    }
    // The export hands over large pieces: each goes out in one call, where the stream would
    // first top up its small buffer and so make two of them.
    if (std::fflush(file_) != 0) Fail();
    const int fd = fileno(file_);
    while (!data.empty()) {
      const ssize_t n = ::write(fd, data.data(), data.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        Fail();
      }
      data.remove_prefix(static_cast<size_t>(n));
    }
  }
  void Close() {
    if (file_ == nullptr) Open();
    if (file_ == stdout) {
      if (std::fflush(stdout) != 0) Fail();
      return;
    }
    std::FILE* f = std::exchange(file_, nullptr);
    if (std::fclose(f) != 0) Fail();
  }

 private:
  void Open() {
    if (path_.empty() || path_ == "-") {
      file_ = stdout;
      return;
    }
    file_ = std::fopen(path_.c_str(), "wb");
    if (file_ == nullptr) throw IoError("cannot write " + path_ + ": " + std::strerror(errno));
  }
  [[noreturn]] void Fail() const {
    const bool toStdout = path_.empty() || path_ == "-";
    throw IoError((toStdout ? std::string("cannot write standard output") : "cannot write " + path_) + ": " +
                  std::strerror(errno));
  }
  static constexpr size_t kDirect = size_t{64} << 10;
  std::string path_;
  std::FILE* file_ = nullptr;
};

void WriteOutput(const std::string& path, const std::string& data) {
  if (path.empty() || path == "-") {
    if (std::fwrite(data.data(), 1, data.size(), stdout) != data.size() || std::fflush(stdout) != 0) {
      throw IoError(std::string("cannot write standard output: ") + std::strerror(errno));
    }
    return;
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) throw IoError("cannot write " + path + ": " + std::strerror(errno));
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) throw IoError("cannot write " + path + ": " + std::strerror(errno));
}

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

    std::string out;
    if (o.format == "attributes") {
      if (highlighter) out = ostrel::FormatAttributes(*highlighter);
    } else {
      ostrel::cli::TextView text = ReadInput(o.input);
      if (o.format == "tokens") {
        if (highlighter) out = ostrel::FormatTokens(*highlighter, text);
      } else if (o.format == "folds") {
        auto* folding = dynamic_cast<ostrel::CustomFoldHighlighter*>(highlighter.get());
        if (folding == nullptr) {
          throw UsageError("--format folds needs a folding language (" +
                           std::string(language != nullptr ? language->name : "none") + " has no folds)");
        }
        out = ostrel::FormatFolds(*folding, text);
      } else if (o.format == "html") {
        // The output file is created with the first piece, so an export that stops creates none.
        Output output(o.output);
        highlighter.reset();  // the export makes its own
        if (!ostrel::cli::StreamHtmlInTwo(makeHighlighter, text, o.htmlDocument,
                                          [&](std::string_view piece) { output.Write(piece); })) {
          // The window's export stops here without a file; so does the command line.
          std::cerr << "ostrel-highlight: nothing exported ("
                    << (language != nullptr ? "the text is empty" : "no highlighter") << ")\n";
          return 0;
        }
        output.Close();
        return 0;
      } else {
        throw UsageError("--format " + o.format + " is not available yet");
      }
    }
    WriteOutput(o.output, out);
    return 0;
  } catch (const UsageError& e) {
    std::cerr << "ostrel-highlight: " << e.what() << "\n" << kUsage << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "ostrel-highlight: " << e.what() << "\n";
    return 1;
  }
}
