// Perl: the modules of the installed Perl (about 8 MB of real .pm and .pl sources), or a generated
// module when none is installed.
#include "corpus.h"

namespace {

std::string PerlCorpus() {
  std::string text = ostrel::bench::CorpusFromFiles(
      {"/usr/share/perl", "/usr/share/perl5", "/usr/lib/x86_64-linux-gnu/perl5"}, {".pm", ".pl"}, 8u << 20);
  if (!text.empty()) return text;
  return ostrel::bench::Repeat(
      "package Foo::Bar;\nuse strict;\n# count the lines of a file\nsub count {\n"
      "    my ($self, %args) = @_;\n    open(my $fh, '<', $args{file}) or die \"Cannot open $args{file}: $!\";\n"
      "    my $n = 0;\n    while (my $line = <$fh>) { $n++ if $line =~ m/^\\s*\\w/ && length($line) > 0x1F; }\n"
      "    return $n * 1.5e3;\n}\n1;\n",
      8u << 20);
}

const bool registered = [] {
  ostrel::bench::RegisterLanguage("perl", "", PerlCorpus);
  return true;
}();

}  // namespace
