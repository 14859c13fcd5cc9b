// INI: a generated configuration file of about 8 MB with sections, comments, keys, quoted strings
// and numbers in the proportions of real desktop and service configuration files.
#include <random>

#include "corpus.h"

namespace {

// Always generates its text and never looks at installed files. It is called only when no
// assembled corpus for "ini" is found.
std::string IniCorpus() {
  std::mt19937 rng(42);
  auto pick = [&](std::initializer_list<const char*> words) {
    return std::string(*(words.begin() + rng() % words.size()));
  };
  std::string text;
  // The size is tested between sections, so the text ends with a complete section and runs past
  // 8388608 bytes by less than one section.
  while (text.size() < 8u << 20) {
    text += "[" + pick({"Desktop Entry", "General", "Network", "database", "Install", "Service", "Unit"}) + "]\n";
    // Gives 4 to 23 entries: the remainder is 0 to 19. Comments and blank lines count as entries
    // too, so a section may hold fewer real keys.
    int keys = 4 + static_cast<int>(rng() % 20);
    for (int k = 0; k < keys; ++k) {
      switch (rng() % 6) {
        case 0: text += "; " + pick({"the following applies to all users", "see the manual", "TODO: tune"}) + "\n"; break;
        case 1: text += pick({"Name", "host", "ExecStart", "Comment"}) + "=\"" + pick({"Text Editor", "/usr/bin/x %F", "db.example.org"}) + "\"\n"; break;
        case 2: text += pick({"port", "Timeout", "MaxConnections", "ratio"}) + " = " + std::to_string(rng() % 100000) + "\n"; break;
        case 3: text += pick({"Categories", "MimeType", "Keywords"}) + "=" + pick({"Utility;TextEditor;", "text/plain;text/x-c;", "edit;text;code;"}) + "\n"; break;
        case 4: text += "\n"; break;
        default: text += pick({"Enabled", "Terminal", "NoDisplay", "Restart"}) + "=" + pick({"true", "false", "on-failure", "1.5e3"}) + "\n"; break;
      }
    }
  }
  return text;
}

// Registers during static initialization; the value itself carries no information.
const bool registered = [] {
  ostrel::bench::RegisterLanguage("ini", "", IniCorpus);
  return true;
}();

}  // namespace
