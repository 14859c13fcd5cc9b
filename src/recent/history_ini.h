// The recent-files entries inside an INI text: numbered keys of one section, read and written
// with SimpleIni so that every other section, key and comment of the file stays as it was. No Qt,
// so the same code runs under the fuzzer.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class HistoryIni {
 public:
  HistoryIni();
  ~HistoryIni();
  HistoryIni(const HistoryIni&) = delete;
  HistoryIni& operator=(const HistoryIni&) = delete;

  // Replaces the contents by the parsed `bytes`. False when they hold something that a rewrite
  // would not keep (a NUL byte ends the parser's view), so the caller must not write them back.
  bool Load(std::string_view bytes);
  [[nodiscard]] bool Faithful() const { return faithful_; }
  [[nodiscard]] std::string Save() const;

  // Value of `key` in `section`; empty when either is missing.
  [[nodiscard]] std::string Read(std::string_view section, int key) const;
  void Write(std::string_view section, int key, std::string_view value);
  // The same for a key with a name of its own.
  [[nodiscard]] std::string Read(std::string_view section, std::string_view key) const;
  void Write(std::string_view section, std::string_view key, std::string_view value);
  [[nodiscard]] bool Changed() const { return changed_; }

  // Every section with its key/value pairs in file order (for checks of what a rewrite keeps).
  struct Entry {
    std::string key;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  [[nodiscard]] std::vector<Section> Sections() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool faithful_ = true;
  bool changed_ = false;
};

// Whether `value` reads back unchanged once written as an INI value: no line break inside and no
// blank or tab at either end (the parser trims those).
[[nodiscard]] bool StorableValue(std::string_view value);

// True when `value` is empty once every leading and trailing byte up to and including the blank
// (code 32 and below) is removed.
[[nodiscard]] bool BlankValue(std::string_view value);

using NameLess = std::function<bool(const std::string&, const std::string&)>;

// Records `name` as entry 1 of `section`: the entries 1 to `maxItems` that differ from it follow
// (blank ones dropped), sorted with `less` when `sorted` (ASCII letter case ignored when `less` is
// empty), padded with empty entries up to `maxItems`, and written under keys 1, 2, 3, ...
void AddHistoryEntry(HistoryIni& ini, std::string_view section, int maxItems, bool sorted, const std::string& name,
                     const NameLess& less = {});

// The entries 1 to `maxItems` to show, as (key, value) pairs without the empty ones. When
// `fileMustExist`, an entry for which `exists` answers false is removed and the entries below it
// (up to key `maxItems` + 1) move up one key.
[[nodiscard]] std::vector<std::pair<int, std::string>> ShownHistoryEntries(
    HistoryIni& ini, std::string_view section, int maxItems, bool fileMustExist,
    const std::function<bool(const std::string&)>& exists);

}  // namespace ostrel
