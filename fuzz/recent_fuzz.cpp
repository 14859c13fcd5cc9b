// Fuzzes the reading and rewriting of the recent-files INI file.
// Input: a flags byte (MaxItems, Sorted, FileMustExist), a name length byte, the name, then the
// INI file's bytes. The file is read, the name added, the entries of "missing" files removed, and
// the result written and read again: nothing outside the list's keys may change on the way.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "recent/history_ini.h"

namespace {

using ostrel::HistoryIni;

constexpr std::string_view kSection = "History Files";

[[noreturn]] void Breach(const std::string& what) {
  std::fprintf(stderr, "recent-files check failed: %s\n", what.c_str());
  std::abort();
}

bool IsListKey(const std::string& key, int maxItems) {
  for (int i = 1; i <= maxItems + 1; ++i) {
    if (key == std::to_string(i)) return true;
  }
  return false;
}

// Everything the file holds besides the list's own keys, by section name.
std::map<std::string, std::vector<HistoryIni::Entry>> Others(const HistoryIni& ini, int maxItems) {
  std::map<std::string, std::vector<HistoryIni::Entry>> result;
  for (const auto& section : ini.Sections()) {
    auto& entries = result[section.name];
    for (const auto& e : section.entries) {
      if (section.name == kSection && IsListKey(e.key, maxItems)) continue;
      entries.push_back(e);
    }
    if (entries.empty()) result.erase(section.name);
  }
  return result;
}

bool SameEntries(const std::vector<HistoryIni::Entry>& a, const std::vector<HistoryIni::Entry>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].key != b[i].key || a[i].value != b[i].value) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.size() < 2) return 0;
  const auto flags = static_cast<std::uint8_t>(input[0]);
  const int maxItems = 1 + (flags & 7);
  const bool sorted = (flags & 8) != 0;
  const bool mustExist = (flags & 16) != 0;
  const size_t nameLength = std::min<size_t>(static_cast<std::uint8_t>(input[1]), input.size() - 2);
  const std::string name(input.substr(2, nameLength));
  const std::string_view bytes = input.substr(2 + nameLength);

  HistoryIni ini;
  const bool faithful = ini.Load(bytes);
  const auto before = Others(ini, maxItems);
  if (ostrel::StorableValue(name)) ostrel::AddHistoryEntry(ini, kSection, maxItems, sorted, name);
  const auto shown = ostrel::ShownHistoryEntries(ini, kSection, maxItems, mustExist, [](const std::string& v) {
    return (v.size() + static_cast<unsigned char>(v[0])) % 3 != 0;
  });
  if (static_cast<int>(shown.size()) > maxItems) Breach("more entries shown than MaxItems");
  if (!faithful) return 0;

  const std::string written = ini.Save();
  HistoryIni again;
  if (!again.Load(written)) Breach("a rewritten file no longer reads whole");
  const auto after = Others(again, maxItems);
  if (before.size() != after.size()) Breach("sections lost or gained on a rewrite");
  for (const auto& [section, entries] : before) {
    auto it = after.find(section);
    if (it == after.end() || !SameEntries(entries, it->second)) Breach("section [" + section + "] changed");
  }
  for (int i = 1; i <= maxItems + 1; ++i) {
    if (again.Read(kSection, i) != ini.Read(kSection, i)) Breach("list entry " + std::to_string(i) + " changed");
  }
  // Rewrites may tidy blank lines and move a leading comment, but the file soon settles: it
  // must not keep growing or changing.
  std::string current = again.Save();
  for (int round = 0;; ++round) {
    HistoryIni next;
    next.Load(current);
    std::string rewritten = next.Save();
    if (rewritten == current) break;
    if (round == 3) Breach("every rewrite changes the file again");
    current = std::move(rewritten);
  }
  return 0;
}
