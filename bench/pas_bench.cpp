// Pascal: the run-time library sources of the installed Pascal compiler when they are installed (real
// units with classes, conditional directives, asm blocks and comments), else a generated unit of
// about 8 MB built from the same constructs as the golden examples.
#include <filesystem>
#include <random>

#include "corpus.h"

namespace {

// Writes declarations until 2 MiB, then method bodies until 8 MiB. The bodies pick their class at
// random, so a method can be implemented more than once: the text is meant to be highlighted, not
// compiled.
std::string GeneratedUnit() {
  std::mt19937 rng(7);
  auto pick = [&](std::initializer_list<const char*> words) {
    return std::string(*(words.begin() + rng() % words.size()));
  };
  std::string text = "unit Generated;\n\n{$mode objfpc}{$H+}\n\ninterface\n\nuses\n  Classes, SysUtils;\n\n";
  int n = 0;
  text += "type\n";
  while (text.size() < 2u << 20) {
    // The counter moves on here, so the record below takes the next number: TThing0 is followed by
    // TRec1.
    const std::string name = "TThing" + std::to_string(n++);
    text += "  { " + pick({"A thing that counts", "Keeps the (* state *) of a widget", "See the notes"}) + " }\n";
    text += "  " + name + " = class(" + pick({"TObject", "TComponent", "TPersistent"}) + ")\n  strict private\n";
    text += "    FCount: Integer;\n    FName: string;\n  protected\n    function GetCount: Integer; virtual;\n";
    text += "  public\n    constructor Create(const AName: string); overload;\n";
    text += "    property Count: Integer read GetCount write FCount default 0;\n";
    text += "    property Name: string read FName;\n  end;\n\n";
    text += "  TRec" + std::to_string(n) + " = packed record\n    X, Y: " + pick({"Integer", "Double", "Byte"}) +
            ";\n  end;\n\n";
  }
  text += "implementation\n\n";
  while (text.size() < 8u << 20) {
    // Picks from 0 to n - 1, so the class has always been declared. `n` is at least 1, because the
    // first loop starts well below its limit and runs at least once.
    const std::string name = "TThing" + std::to_string(rng() % static_cast<unsigned>(n));
    text += "function " + name + ".GetCount: Integer;\nvar\n  i, j: Integer;\n  s: string;\nbegin\n";
    text += "  // " + pick({"walk the list once", "TODO: cache this", "the count never goes below zero"}) + "\n";
    text += "  Result := 0;\n  for i := 0 to FCount - 1 do\n  begin\n";
    // The remainder plus 10 gives two digits, 10 to 99, which after `$` read as a hexadecimal
    // number.
    text += "    if (i mod 2 = 0) and (FName <> '') then\n      Inc(Result)\n    else\n      Dec(Result, $" +
            std::to_string(rng() % 90 + 10) + ");\n";
    text +=
        "    case i of\n      0: s := 'zero';\n      1, 2: s := #39'one or two'#39;\n    else\n      s := "
        "IntToStr(i);\n    end;\n";
    text += "  end;\n{$ifdef DEBUG}\n  Writeln('count: ', Result, ' ', 1.5e-3);\n{$endif}\n";
    text +=
        "  try\n    j := Result div (FCount + 1);\n  except\n    on E: Exception do\n      raise;\n  end;\nend;\n\n";
    text += "constructor " + name + ".Create(const AName: string);\nbegin\n  inherited Create;\n  FName := AName;\n";
    text += "  (* remember\n     the name *)\n  FCount := Length(AName) shl 1;\nend;\n\n";
  }
  text += "end.\n";
  return text;
}

// Collects the `rtl` directory of each installed version. With no source directory `roots` stays
// empty, CorpusFromFiles then returns an empty text, and the generated unit is used.
std::string RealOrGenerated() {
  std::vector<std::string> roots;
  std::error_code ec;
  if (std::filesystem::is_directory("/usr/share/fpcsrc", ec)) {
    for (const auto& version : std::filesystem::directory_iterator("/usr/share/fpcsrc", ec)) {
      // Added without a check, as CorpusFromFiles skips roots that do not exist.
      roots.push_back((version.path() / "rtl").string());
    }
  }
  std::string real = ostrel::bench::CorpusFromFiles(roots, {".pas", ".pp", ".inc"}, 8u << 20);
  return real.empty() ? GeneratedUnit() : real;
}

const bool registered = [] {
  ostrel::bench::RegisterLanguage("pas", "", RealOrGenerated);
  // The variant has its own label, "pas/delphi", and so its own cached input. It goes straight to
  // the generated unit instead of the installed sources, but an assembled corpus for "pas" still
  // takes precedence over both functions.
  ostrel::bench::RegisterLanguage("pas", "delphi", GeneratedUnit);
  return true;
}();

}  // namespace
