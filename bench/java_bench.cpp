// Java: the java.util sources of an installed JDK (read from its src.zip through unzip), else a
// generated text built from typical class, method and comment shapes.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "corpus.h"

namespace {

namespace fs = std::filesystem;

// Runs `unzip -p zip pattern` without a shell and returns what it writes.
std::string UnzipToString(const std::string& zip, const std::string& pattern) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return {};
  }
  // The child makes the pipe its standard output and then closes both original descriptors, since
  // the duplicate is all that unzip needs.
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    execlp("unzip", "unzip", "-p", zip.c_str(), pattern.c_str(), static_cast<char*>(nullptr));
    // Reached only when execlp fails. `_exit` leaves without running the exit handlers or flushing
    // the stdio buffers copied from the parent.
    _exit(127);
  }
  // The parent must close its write end before reading; while it stays open, `read` never reports
  // the end of the data.
  close(fds[1]);
  std::string out;
  char buf[1 << 16];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  // Waits only after the pipe is drained. Waiting first could block for ever, with unzip stuck on
  // a full pipe. The exit status is not examined, so a failed run shows up only as short or empty
  // text.
  waitpid(pid, &status, 0);
  return out;
}

// Tries the installed JDKs in directory order and returns the first usable result. A missing
// directory gives an empty iteration, not an exception, because of `ec`.
std::string JdkSources() {
  std::error_code ec;
  for (const auto& jdk : fs::directory_iterator("/usr/lib/jvm", ec)) {
    const fs::path zip = jdk.path() / "lib" / "src.zip";
    if (!fs::is_regular_file(zip, ec)) continue;
    std::string text = UnzipToString(zip.string(), "java.base/java/util/*.java");
    // Output of 1 MiB or less is passed over and the next JDK is tried, which also covers an unzip
    // that failed or is not installed.
    if (text.size() > (1u << 20)) return text;
  }
  return {};
}

std::string GeneratedJava() {
  std::mt19937 rng(42);
  auto pick = [&](std::initializer_list<const char*> words) {
    return std::string(*(words.begin() + rng() % words.size()));
  };
  std::string text = "package org.example.generated;\n\nimport java.util.*;\n\n";
  int n = 0;
  while (text.size() < 8u << 20) {
    text += "/**\n * " + pick({"Holds the state of one request.", "A small value type.", "See the manual."}) +
            "\n * @author nobody\n */\n@SuppressWarnings(\"unchecked\")\npublic final class C" + std::to_string(n++) +
            " extends " + pick({"Object", "AbstractList<String>", "Base"}) + " {\n";
    for (int m = 0; m < 8; ++m) {
      // The decimal digits after "0x" are valid hexadecimal digits, so the literal is well formed.
      text += "  private static final long F" + std::to_string(m) + " = 0x" + std::to_string(rng() % 100000) + "L;\n";
      text += "  /* " + pick({"cached", "lazy", "guarded by this"}) + " */\n";
      text += "  public " + pick({"int", "String", "void", "double"}) + " m" + std::to_string(m) +
              "(final String s, int[] a) throws Exception {\n";
      text += "    for (int i = 0; i < a.length; i++) { total += a[i] * 1.5e3 >>> 2; } // sum\n";
      text += "    if (s != null && !s.isEmpty()) return \"value: \\\"\" + s + '\\n';\n";
      text += "  }\n";
    }
    text += "}\n\n";
  }
  return text;
}

std::string JavaCorpus() {
  std::string text = JdkSources();
  if (text.empty()) text = GeneratedJava();
  // Generated text already reaches the target and stays a single copy. JDK sources of 3 MiB would
  // be repeated three times, to 9 MiB.
  return ostrel::bench::Repeat(text, 8u << 20);
}

const bool registered = [] {
  ostrel::bench::RegisterLanguage("java", "", JavaCorpus);
  return true;
}();

}  // namespace
