// UNIX shell: real scripts installed on this machine (the *.sh files under /usr/share and /etc, and the
// programs in /usr/bin, /usr/sbin, /etc and /usr/share that start with a #!/bin/sh or #!/bin/bash
// line), repeated to about 8 MB; a generated script when there are none.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "corpus.h"

namespace {

namespace fs = std::filesystem;

bool IsShellScript(const fs::directory_entry& entry) {
  const fs::path& p = entry.path();
  if (p.extension() == ".sh") return true;
  // Only executables can be scripts without the suffix; this keeps the walk from opening every file.
  std::error_code ec;
  if ((entry.status(ec).permissions() & fs::perms::owner_exec) == fs::perms::none) return false;
  std::ifstream in(p, std::ios::binary);
  char head[24] = {};
  in.read(head, sizeof head - 1);
  const std::string s(head, static_cast<size_t>(in.gcount()));
  return s.rfind("#!/bin/sh", 0) == 0 || s.rfind("#!/bin/bash", 0) == 0 || s.rfind("#! /bin/sh", 0) == 0 ||
         s.rfind("#!/usr/bin/env bash", 0) == 0;
}

std::string ShellCorpus() {
  std::vector<fs::path> files;
  for (const char* root : {"/usr/bin", "/usr/sbin", "/etc", "/usr/share"}) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (ec) break;
      if (!it->is_regular_file(ec) || it->file_size(ec) > (4u << 20)) continue;
      if (IsShellScript(*it)) files.push_back(it->path());
    }
  }
  std::sort(files.begin(), files.end());
  std::string text;
  for (const fs::path& f : files) {
    if (text.size() >= (8u << 20)) break;
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    text += ss.str();
    if (!text.empty() && text.back() != '\n') text += '\n';
  }
  if (text.empty()) {
    text =
        "#!/bin/sh\n# Rotate the logs in $LOGDIR.\nset -e\nLOGDIR=${1:-/var/log/app}\n"
        "for f in \"$LOGDIR\"/*.log; do\n    case \"$f\" in\n        *debug*) echo 'skip' ;;\n"
        "        *) gzip -c \"$f\" > \"$f.1.gz\" && : > \"$f\" ;;\n    esac\ndone\nexit 0\n";
  }
  return ostrel::bench::Repeat(text, 8u << 20);
}

const bool registered = [] {
  ostrel::bench::RegisterLanguage("sh", "", ShellCorpus);
  return true;
}();

}  // namespace
