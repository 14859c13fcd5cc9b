// ostrel-highlight as a user runs it: exit status, standard error and the exact bytes written.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ostrel_version.h"

namespace {

namespace fs = std::filesystem;

// Starts the built program through the shell, with its standard streams redirected to files in a
// scratch directory, and reads those files back for comparison. A test first writes its input
// files, then makes a call with given arguments and standard input, or runs a whole shell line
// when it needs a pipe, an append or a limit. Both ways reuse the same two output files, so a
// result holds copies of their contents and stays valid after the next call. The scratch directory
// belongs to one test and goes with it, so tests share no files.
struct Result {
  // The exit status, or -1 when the shell did not exit normally; no test expects -1, so that case
  // fails the comparison.
  int status;
  std::string out;
  std::string err;
};

// Binary mode keeps CR and NUL bytes as written. A file that cannot be opened gives an empty
// string, so an empty result does not prove that the file exists.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class Cli : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time apart, and the test name keeps
    // the tests of one process apart.
    dir_ = fs::temp_directory_path() / ("ostrel-cli-" + std::to_string(getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The stream is a temporary, closed at the end of its statement, so the bytes are in the file
  // before a program is started on it. A second call with the same name replaces the contents.
  fs::path Write(const std::string& name, const std::string& bytes) {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  // The arguments go into the shell command as they are, so the caller puts quotes around paths.
  // Standard input is a regular file even when no bytes are given: the program then meets the end
  // of input at once instead of waiting on a terminal.
  Result Run(const std::string& args, const std::string& stdinBytes = "") {
    fs::path in = Write("stdin.bin", stdinBytes);
    std::string cmd = std::string("'") + OSTREL_CLI + "' " + args + " <'" + in.string() + "' >'" +
                      (dir_ / "out").string() + "' 2>'" + (dir_ / "err").string() + "'";
    int raw = std::system(cmd.c_str());
    // std::system returns a wait status, not an exit code, so the code has to be taken out with
    // the wait macros.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(dir_ / "out"), Slurp(dir_ / "err")};
  }

  // A shell command line, its standard output and error caught.
  Result Shell(const std::string& line) {
    // Going through a script file lets the line hold its own quotes, pipes and redirections
    // without a second level of quoting. For a pipeline the status is that of its last command.
    const fs::path script = Write("run.sh", line + "\n");
    const std::string cmd = "bash '" + script.string() + "' >'" + (dir_ / "out").string() + "' 2>'" +
                            (dir_ / "err").string() + "'";
    int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(dir_ / "out"), Slurp(dir_ / "err")};
  }
  static std::string Program() { return std::string("'") + OSTREL_CLI + "'"; }

  fs::path dir_;
};

// The second field is a column counted from 1: after "k=" the string starts at 3 and takes three
// characters, so the tab is at 6 and x at 7. A tab inside a token is written as a backslash and t,
// which keeps it apart from the tabs between fields. The upper-case extension must select the
// language too.
TEST_F(Cli, TokensOfAFileChosenByExtension) {
  fs::path f = Write("a.INI", "[s]\r\nk=\"v\"\tx\r\n");
  Result r = Run("--format tokens '" + f.string() + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "1\t1\tSection\tSection\t[s]\n"
            "2\t1\tKey\tKey\tk\n"
            "2\t2\tSymbol\tSymbol\t=\n"
            "2\t3\tString\tString\t\"v\"\n"
            "2\t6\tSpace\tSpace\t\\t\n"
            "2\t7\tText\tText\tx\n");
}

TEST_F(Cli, NulByteRestOfLineIsOneTokenWithoutKind) {
  Result r = Run("--lang ini --format tokens -", std::string("k=a\0\\b\x01\n\n;c", 11));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "1\t1\tKey\tKey\tk\n"
            "1\t2\tSymbol\tSymbol\t=\n"
            "1\t3\tText\tText\ta\n"
            "1\t4\t-\t-\t\\x00\\\\b\\x01\n"
            "3\t1\tComment\tComment\t;c\n");
}

TEST_F(Cli, LineEndsSplitAtLfCrlfAndCrWithoutATrailingEmptyLine) {
  // This call leaves out the "-": with a language given and no file name, standard input is read
  // all the same.
  Result lf = Run("--lang ini --format tokens", "a=1\nb=2\n");
  Result crlf = Run("--lang ini --format tokens -", "a=1\r\nb=2\r\n");
  Result cr = Run("--lang ini --format tokens -", "a=1\rb=2");
  EXPECT_EQ(lf.out, crlf.out);
  EXPECT_EQ(lf.out, cr.out);
  // Without this check the two comparisons above would also pass on three empty outputs.
  EXPECT_NE(lf.out.find("2\t3\tNumber\tNumber\t2\n"), std::string::npos) << lf.out;
}

TEST_F(Cli, AttributesInListOrder) {
  Result r = Run("--lang ini --format attributes");
  EXPECT_EQ(r.status, 0);
  // The lowest byte of a colour is red: Symbol has 000000FF and is red in the HTML test below, Key
  // has 00FF0000 and is blue there. The last field holds style letters, or "-" for none.
  EXPECT_EQ(r.out,
            "Comment\t00008000\t1FFFFFFF\ti\n"
            "Key\t00FF0000\t1FFFFFFF\t-\n"
            "Number\t1FFFFFFF\t1FFFFFFF\t-\n"
            "Section\t1FFFFFFF\t1FFFFFFF\tb\n"
            "Space\t1FFFFFFF\t1FFFFFFF\t-\n"
            "String\t1FFFFFFF\t1FFFFFFF\t-\n"
            "Symbol\t000000FF\t1FFFFFFF\t-\n"
            "Text\t1FFFFFFF\t1FFFFFFF\t-\n");
}

TEST_F(Cli, WritesToTheOutputFile) {
  fs::path out = dir_ / "tokens.txt";
  Result r = Run("--lang ini --format tokens -o '" + out.string() + "' -", "[x]\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Slurp(out), "1\t1\tSection\tSection\t[x]\n");
}

// An extension without a language is no error, unlike an unknown name after --lang, which gives
// status 2.
TEST_F(Cli, UnknownExtensionHighlightsNothing) {
  fs::path f = Write("notes.txt", "k=v\n");
  Result r = Run("--format tokens '" + f.string() + "'");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
}

TEST_F(Cli, FileErrorsGiveOneLineAndStatusOne) {
  const std::string missing = (dir_ / "missing.ini").string();
  // A missing input, a directory as input, and an output in a directory that does not exist. Only
  // the last reads the standard input passed below.
  const std::string cases[] = {
      "--format tokens '" + missing + "'",
      "--lang ini --format tokens '" + dir_.string() + "'",
      "--lang ini --format tokens -o '" + (dir_ / "no" / "such" / "dir" / "out").string() + "' -",
  };
  for (const std::string& args : cases) {
    Result r = Run(args, "k=v\n");
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  if (geteuid() != 0) {  // root reads any file
    fs::path locked = Write("locked.ini", "k=v\n");
    fs::permissions(locked, fs::perms::none);
    EXPECT_EQ(Run("--format tokens '" + locked.string() + "'").status, 1);
  }
}

TEST_F(Cli, UsageErrorsGiveStatusTwoWithUsageLine) {
  // An unknown option, language and format, no way to tell the language, an option without its
  // value, and two inputs. Status 2 marks a wrong command line, status 1 a file that fails.
  const std::string cases[] = {"--bogus",         "--lang cobol -", "--format pdf --lang ini -",
                               "--format tokens", "--lang",         "--lang ini a.ini b.ini"};
  for (const std::string& args : cases) {
    Result r = Run(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.err.find("usage: ostrel-highlight"), std::string::npos) << args << ": " << r.err;
  }
}

TEST_F(Cli, HtmlIsTheDefaultFormatAndWritesTheWindowsFragment) {
  // Line breaks of the text come out as CRLF whatever the input used, while the break before the
  // closing tags is a bare LF. The bold tag closes after the break because formatting changes only
  // when the next token needs it. The double quote is not escaped.
  const std::string expected =
      "<pre><code><font  face=\"Courier New\"><b>[s]\r\n"
      "</b><font color=\"blue\">k</font><font color=\"red\">=</font>a&lt;&amp;&gt;\"\r\n"
      "\r\n"
      "</font>\n</code></pre>";
  fs::path f = Write("a.ini", "[s]\nk=a<&>\"\n\n");
  Result byExtension = Run("'" + f.string() + "'");
  EXPECT_EQ(byExtension.status, 0) << byExtension.err;
  EXPECT_EQ(byExtension.out, expected);
  EXPECT_EQ(byExtension.err, "");
  Result explicitFormat = Run("--lang ini --format html -", "[s]\r\nk=a<&>\"\r\n\r\n");
  EXPECT_EQ(explicitFormat.out, expected);
}

TEST_F(Cli, HtmlDocumentWritesAWholeDocument) {
  Result r = Run("--lang ini --html-document -", "; c\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"\n"
            "\"http://www.w3.org/TR/html4/loose.dtd\">\n"
            "<html>\n<head>\n"
            "<meta name=\"generator\" content=\"Ostrel Html Exporter\">\n"
            "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">\n"
            "<title>Без имени</title>\n"
            "</head>\n<body text=\"black\" bgcolor=\"#FFFFFF\">"
            "<pre><code><font  face=\"Courier New\"><font color=\"green\"><i>; c\r\n</i></font>"
            "</font>\n</code></pre>\n</body>\n</html>");
  // The whole-document option goes with HTML only, so together with tokens it is a usage error.
  EXPECT_EQ(Run("--lang ini --html-document --format tokens -", "a\n").status, 2);
}

TEST_F(Cli, HtmlWithNothingToExportWritesNothingAndSucceeds) {
  fs::path txt = Write("notes.txt", "k=v\n");
  const std::pair<std::string, std::string> cases[] = {
      {"--lang none -", "k=v\n"},                // no highlighter
      {"'" + txt.string() + "'", ""},            // no highlighter for the extension
      {"--lang ini -", ""},                      // no lines
      {"--lang ini -", "\n"},                    // one empty line
      {"--lang ini --html-document -", "\r\n"},  // one empty line
  };
  for (const auto& [args, input] : cases) {
    // No case may create this file, so one name serves for all of them without removal in between.
    const fs::path out = dir_ / "out.html";
    Result r = Run(args + " -o '" + out.string() + "'", input);
    EXPECT_EQ(r.status, 0) << args;
    EXPECT_FALSE(fs::exists(out)) << args;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
  }
  // Two empty lines are a text: the break of each line is written.
  Result two = Run("--lang ini -", "\n\n");
  EXPECT_EQ(two.out, "<pre><code><font  face=\"Courier New\">\r\n\r\n</font>\n</code></pre>");
}

// A large text is written in pieces as it is exported: the file holds the same bytes as standard
// output, whole, and a write that fails is an error, not a success.
TEST_F(Cli, LargeHtmlIsWrittenWholeAndWriteErrorsAreReported) {
  std::string source;
  // The source is about 1.7 million bytes; tags and escapes take the HTML past the 4 MiB checked
  // below.
  for (int i = 0; i < 60000; ++i) source += "[s" + std::to_string(i) + "]\nkey=<value & more>\n";
  fs::path f = Write("big.ini", source);
  fs::path out = dir_ / "big.html";
  Result toFile = Run("-o '" + out.string() + "' '" + f.string() + "'");
  EXPECT_EQ(toFile.status, 0) << toFile.err;
  Result toStdout = Run("'" + f.string() + "'");
  const std::string html = Slurp(out);
  EXPECT_GT(html.size(), 4u << 20);
  EXPECT_EQ(html, toStdout.out);
  // Searching backwards from position 0 can match only there, so this tests how the text begins.
  EXPECT_EQ(html.rfind("<pre><code><font  face=\"Courier New\"><b>[s0]\r\n", 0), 0u);
  const std::string tail = "value &amp; more&gt;\r\n</font>\n</code></pre>";
  EXPECT_EQ(html.substr(html.size() - tail.size()), tail);
  // Writes to this device fail as on a full disk; not every system has it.
  if (fs::exists("/dev/full")) {
    Result full = Run("-o /dev/full '" + f.string() + "'");
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(std::count(full.err.begin(), full.err.end(), '\n'), 1) << full.err;
  }
}

// A file of megabytes is read in two halves at once: every byte arrives in its place.
TEST_F(Cli, AFileReadInTwoHalvesGivesTheSameHtmlAsStandardInput) {
  std::string source;
  // The bound is 9 * 2^19 bytes, or 4.5 MiB. The running numbers make the lines differ, so bytes
  // put in the wrong place change the output.
  for (int i = 0; source.size() < (size_t{9} << 19); ++i)
    source += "[s" + std::to_string(i) + "]\nk" + std::to_string(i) + "=v\n";
  fs::path f = Write("halves.ini", source);
  Result fromFile = Run("'" + f.string() + "'");
  Result fromStdin = Run("--lang ini -", source);
  EXPECT_EQ(fromFile.status, 0) << fromFile.err;
  EXPECT_GT(fromFile.out.size(), source.size());
  // Compared inside EXPECT_TRUE so that a failure does not print megabytes of text.
  EXPECT_TRUE(fromFile.out == fromStdin.out);
}

TEST_F(Cli, FoldsOfAPascalFile) {
  fs::path f = Write("a.pas", "begin\n  x; begin end;\n\nend.\n");
  Result r = Run("--format folds '" + f.string() + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "1\t1\t0\topen:0@0-5\n"
            "2\t1\t1\topen:0@5-10 close:0@11-14\n"
            "3\t1\t1\t-\n"
            "4\t0\t0\tclose:0@0-3\n");
}

TEST_F(Cli, PascalModeSwitchesTheStartMode) {
  // The mode menu turns nested comments on for every mode, so a mode shows in what {$mode} leaves.
  Result fpc = Run("--lang pas --pascal-mode fpc --format tokens -", "{$mode tp}{ a { b } c }\n");
  EXPECT_EQ(fpc.status, 0) << fpc.err;
  // After the switch to tp the comment ends at the first closing brace; with nesting still on, the
  // token would run to the last one.
  EXPECT_NE(fpc.out.find("Comment\tComment\t{ a { b }\n"), std::string::npos) << fpc.out;
  EXPECT_EQ(Run("--lang pas --pascal-mode pascal --format tokens -", "x").status, 2);
}

TEST_F(Cli, FoldsNeedAFoldingLanguage) {
  Result r = Run("--lang ini --format folds -", "k=v\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("folding language"), std::string::npos) << r.err;
}

// Whatever name the output has, it is never the input: the input stays as it was.
TEST_F(Cli, AnOutputThatIsTheInputIsRefused) {
  const std::string text = "[s]\nk=v\n";
  const fs::path input = Write("in.ini", text);
  fs::create_symlink(input, dir_ / "link.ini");
  fs::create_hard_link(input, dir_ / "hard.ini");
  const std::string in = "'" + input.string() + "'";
  // Comparing path strings would not catch these: the names differ by a dot, a working directory
  // or a link, and the last two cases reach the file through a redirected stream. The last one
  // must append, since a plain ">" would make the shell empty the input before the program starts.
  const std::string cases[] = {
      Program() + " -o " + in + " " + in,
      Program() + " -o '" + (dir_ / "." / "in.ini").string() + "' " + in,
      "cd '" + dir_.string() + "' && " + Program() + " -o ./in.ini in.ini",
      Program() + " --format tokens -o '" + (dir_ / "link.ini").string() + "' " + in,
      Program() + " --format folds --lang js -o '" + (dir_ / "hard.ini").string() + "' " + in,
      Program() + " --lang ini -o " + in + " - <" + in,  // standard input redirected from it
      Program() + " " + in + " >>" + in,                 // standard output appended to it
  };
  for (const std::string& line : cases) {
    Result r = Shell(line);
    EXPECT_EQ(r.status, 1) << line;
    EXPECT_NE(r.err.find("is the input file"), std::string::npos) << line << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(Slurp(input), text) << line;
  }
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.ini"));
}

// An output file is replaced only when it is written whole: it keeps its permissions, a symbolic
// link to it stays a link, and a write that fails leaves the old file and no temporary file.
TEST_F(Cli, TheOutputFileIsReplacedWholeOrNotAtAll) {
  const fs::path input = Write("in.ini", "[s]\n");
  const fs::path out = Write("out.txt", "old contents\n");
  // Read and write for the owner and read for the group differ from what a new file gets under a
  // common umask, so lost permissions would show.
  fs::permissions(out, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(out, dir_ / "link.txt");
  Result r = Run("--format tokens -o '" + (dir_ / "link.txt").string() + "' '" + input.string() + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Slurp(out), "1\t1\tSection\tSection\t[s]\n");
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.txt"));
  EXPECT_EQ(fs::status(out).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // A file size limit makes writes fail part way, as a full disk does.
  std::string big;
  for (int i = 0; i < 20000; ++i) big += "[section" + std::to_string(i) + "]\n";
  const fs::path bigInput = Write("big.ini", big);
  const std::string before = Slurp(out);
  for (const char* format : {"tokens", "html"}) {
    // Passing the limit normally raises a signal that kills the process. Ignoring it, which exec
    // preserves, makes the write fail with "File too large" instead. The limit is 64 blocks of
    // 1024 bytes in bash, far below the output of 20000 sections.
    Result failed = Shell("trap '' XFSZ; ulimit -f 64; exec " + Program() + " --format " + format + " -o '" + out.string() +
                          "' '" + bigInput.string() + "'");
    EXPECT_EQ(failed.status, 1) << format;
    EXPECT_NE(failed.err.find("cannot write " + out.string() + ": File too large"), std::string::npos) << failed.err;
    EXPECT_EQ(Slurp(out), before) << format;
  }
  // A leftover temporary file is recognised by a leading dot in its name; the iterator itself
  // skips "." and "..".
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_NE(entry.path().filename().string()[0], '.') << "left behind: " << entry.path();
  }
}

// Input that is not a regular file is read as it comes, up to a limit, never until memory runs out.
TEST_F(Cli, PipesAreReadAndEndlessDevicesRefused) {
  const fs::path input = Write("in.ini", "[s]\n");
  // A real pipe needs a shell line, because the plain call redirects standard input from a regular
  // file.
  Result piped = Shell("cat '" + input.string() + "' | " + Program() + " --lang ini --format tokens -");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, "1\t1\tSection\tSection\t[s]\n");
  if (fs::exists("/dev/zero")) {
    Result zero = Run("--lang ini /dev/zero");
    EXPECT_EQ(zero.status, 1);
    // The size that follows in the message is left out, so the limit can change without breaking
    // this test.
    EXPECT_NE(zero.err.find("/dev/zero: it is not a regular file and holds more than"), std::string::npos) << zero.err;
    EXPECT_EQ(std::count(zero.err.begin(), zero.err.end(), '\n'), 1) << zero.err;
  }
}

// A file too large to be read into memory is scanned where it lies: the same output as the
// same text read from a pipe.
TEST_F(Cli, AMappedFileGivesTheSameOutputAsAPipe) {
  std::string source;
  // At least 17 MiB, since the loop stops only after the line that reaches the bound.
  for (int i = 0; source.size() < (size_t{17} << 20); ++i) {
    source += "function f" + std::to_string(i) + "(a) { if (a) { return \"x<y\"; } }\r\n";
  }
  source += "var last = { a: 1 }";  // no line end
  const fs::path f = Write("big.js", source);
  for (const char* format : {"folds", "html"}) {
    const std::string args = std::string("--format ") + format;
    Result fromFile = Run(args + " '" + f.string() + "'");
    // A pipe has no extension to go by, so the language is named here; the file above is
    // recognised by its own.
    Result fromPipe = Shell("cat '" + f.string() + "' | " + Program() + " " + args + " --lang js -");
    EXPECT_EQ(fromFile.status, 0) << fromFile.err;
    // Two outputs that are both empty or cut short would compare equal, so a minimum size is
    // required as well.
    EXPECT_GT(fromFile.out.size(), size_t{1} << 20);
    EXPECT_TRUE(fromFile.out == fromPipe.out) << format;
  }
}

TEST_F(Cli, HelpAndVersionExitZero) {
  Result r = Run("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--format"), std::string::npos);
  // The build's one version, the one the window shows.
  r = Run("--version");
  EXPECT_EQ(r.status, 0);
  // The version macro is joined to its neighbours as adjacent literals, so it must expand to a
  // string literal.
  EXPECT_EQ(r.out, "ostrel-highlight " OSTREL_VERSION "\n");
}

}  // namespace
