// ostrel-highlight as a user runs it: exit status, standard error and the exact bytes written.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct Result {
  int status;
  std::string out;
  std::string err;
};

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class Cli : public testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ostrel-cli-" + std::to_string(getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Write(const std::string& name, const std::string& bytes) {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  Result Run(const std::string& args, const std::string& stdinBytes = "") {
    fs::path in = Write("stdin.bin", stdinBytes);
    std::string cmd = std::string("'") + OSTREL_CLI + "' " + args + " <'" + in.string() + "' >'" +
                      (dir_ / "out").string() + "' 2>'" + (dir_ / "err").string() + "'";
    int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(dir_ / "out"), Slurp(dir_ / "err")};
  }

  fs::path dir_;
};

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
  Result lf = Run("--lang ini --format tokens", "a=1\nb=2\n");
  Result crlf = Run("--lang ini --format tokens -", "a=1\r\nb=2\r\n");
  Result cr = Run("--lang ini --format tokens -", "a=1\rb=2");
  EXPECT_EQ(lf.out, crlf.out);
  EXPECT_EQ(lf.out, cr.out);
  EXPECT_NE(lf.out.find("2\t3\tNumber\tNumber\t2\n"), std::string::npos) << lf.out;
}

TEST_F(Cli, AttributesInListOrder) {
  Result r = Run("--lang ini --format attributes");
  EXPECT_EQ(r.status, 0);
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

TEST_F(Cli, UnknownExtensionHighlightsNothing) {
  fs::path f = Write("notes.txt", "k=v\n");
  Result r = Run("--format tokens '" + f.string() + "'");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
}

TEST_F(Cli, FileErrorsGiveOneLineAndStatusOne) {
  const std::string missing = (dir_ / "missing.ini").string();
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
  const std::string cases[] = {"--bogus", "--lang cobol -", "--format pdf --lang ini -", "--format tokens",
                               "--lang", "--lang ini a.ini b.ini"};
  for (const std::string& args : cases) {
    Result r = Run(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.err.find("usage: ostrel-highlight"), std::string::npos) << args << ": " << r.err;
  }
}

TEST_F(Cli, HelpExitsZero) {
  Result r = Run("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--format"), std::string::npos);
}

}  // namespace
