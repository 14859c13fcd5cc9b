#include "recent/history_ini.h"

// Debian ships the template bodies behind SI_IMPLEMENTATION; this one file instantiates them.
#define SI_IMPLEMENTATION
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <algorithm>
#include <cctype>

namespace ostrel {

// Case-sensitive names, so that sections and keys of other programs keep their spelling; repeated
// keys are kept (a plain map would drop all but one).
struct HistoryIni::Impl {
  CSimpleIniCaseA ini;
  Impl() {
    ini.SetMultiKey(true);
    ini.SetMultiLine(false);
    ini.SetSpaces(false);
  }
};

namespace {

using Names = CSimpleIniCaseA::TNamesDepend;

void SortByLoadOrder(Names& names) { names.sort(CSimpleIniCaseA::Entry::LoadOrder()); }

bool IsIniSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool LessIgnoringAsciiCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return FoldAscii(x) < FoldAscii(y); });
}

// The parser drops some lines it cannot read, and one kind of them (a "[" without its "]") even
// leaves the entries after it in a garbled section. Such lines are made readable first, so that a
// rewrite keeps them: a key line without "=" becomes a key with an empty value, written back with
// its "="; a broken section line or a line with an empty key becomes a comment.
std::string Prepared(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 16);
  size_t pos = 0;
  // The parser takes a UTF-8 signature off before it looks at the first line.
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    out.append(bytes.substr(0, 3));
    pos = 3;
  }
  while (pos < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = bytes.substr(pos, end - pos);
    const size_t first = line.find_first_not_of(" \t");
    const char lead = first != std::string_view::npos ? line[first] : '\0';
    if ((lead == '[' && line.find(']') == std::string_view::npos) || lead == '=') out.push_back(';');
    out.append(line);
    if (lead != '\0' && lead != ';' && lead != '#' && lead != '[' && lead != '=' &&
        line.find('=') == std::string_view::npos) {
      out.push_back('=');
    }
    // The line end as it was: CR LF, LF or CR.
    if (end < bytes.size()) {
      const size_t next = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? end + 2 : end + 1;
      out.append(bytes.substr(end, next - end));
      end = next;
    }
    pos = end;
  }
  return out;
}

}  // namespace

HistoryIni::HistoryIni() : impl_(std::make_unique<Impl>()) {}
HistoryIni::~HistoryIni() = default;

bool HistoryIni::Load(std::string_view bytes) {
  impl_ = std::make_unique<Impl>();
  changed_ = false;
  faithful_ = bytes.find('\0') == std::string_view::npos;
  const std::string prepared = Prepared(bytes);
  if (impl_->ini.LoadData(prepared.data(), prepared.size()) < 0) faithful_ = false;
  return faithful_;
}

std::string HistoryIni::Save() const {
  std::string out;
  impl_->ini.Save(out, impl_->ini.IsUnicode());
  // A first key that begins with the bytes of a UTF-8 signature would lose them on the next
  // read; a blank line in front keeps them part of the key.
  if (!impl_->ini.IsUnicode() && out.starts_with("\xEF\xBB\xBF")) return std::string(1, '\n') + out;
  return out;
}

std::string HistoryIni::Read(std::string_view section, int key) const {
  return Read(section, std::string_view(std::to_string(key)));
}

std::string HistoryIni::Read(std::string_view section, std::string_view key) const {
  const std::string s(section);
  const std::string k(key);
  const char* value = impl_->ini.GetValue(s.c_str(), k.c_str(), nullptr);
  return value != nullptr ? std::string(value) : std::string();
}

void HistoryIni::Write(std::string_view section, int key, std::string_view value) {
  Write(section, std::string_view(std::to_string(key)), value);
}

void HistoryIni::Write(std::string_view section, std::string_view key, std::string_view value) {
  const std::string s(section);
  const std::string k(key);
  const std::string v(value);
  const char* old = impl_->ini.GetValue(s.c_str(), k.c_str(), nullptr);
  if (old != nullptr && v == old) {
    // Repeated keys still collapse to one, as a rewrite of the key would.
    Names values;
    impl_->ini.GetAllValues(s.c_str(), k.c_str(), values);
    if (values.size() == 1) return;
  }
  impl_->ini.SetValue(s.c_str(), k.c_str(), v.c_str(), nullptr, true);
  changed_ = true;
}

std::vector<HistoryIni::Section> HistoryIni::Sections() const {
  std::vector<Section> result;
  Names sections;
  impl_->ini.GetAllSections(sections);
  SortByLoadOrder(sections);
  for (const auto& section : sections) {
    Section out{section.pItem, {}};
    Names keys;
    impl_->ini.GetAllKeys(section.pItem, keys);
    SortByLoadOrder(keys);
    for (const auto& key : keys) {
      Names values;
      impl_->ini.GetAllValues(section.pItem, key.pItem, values);
      SortByLoadOrder(values);
      for (const auto& value : values) out.entries.push_back({key.pItem, value.pItem});
    }
    result.push_back(std::move(out));
  }
  return result;
}

bool StorableValue(std::string_view value) {
  if (value.find_first_of("\r\n") != std::string_view::npos) return false;
  if (value.find('\0') != std::string_view::npos) return false;
  return value.empty() || (!IsIniSpace(value.front()) && !IsIniSpace(value.back()));
}

bool BlankValue(std::string_view value) {
  return std::all_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

void AddHistoryEntry(HistoryIni& ini, std::string_view section, int maxItems, bool sorted, const std::string& name,
                     const NameLess& less) {
  std::vector<std::string> list{name};
  for (int i = 1; i <= maxItems; ++i) {
    std::string value = ini.Read(section, i);
    if (value == name) continue;
    if (static_cast<int>(list.size()) <= maxItems && !BlankValue(value)) list.push_back(std::move(value));
  }
  if (sorted) std::stable_sort(list.begin(), list.end(), less ? less : NameLess(LessIgnoringAsciiCase));
  while (static_cast<int>(list.size()) < maxItems) list.emplace_back();
  for (size_t k = 0; k < list.size(); ++k) ini.Write(section, static_cast<int>(k) + 1, list[k]);
}

std::vector<std::pair<int, std::string>> ShownHistoryEntries(HistoryIni& ini, std::string_view section, int maxItems,
                                                             bool fileMustExist,
                                                             const std::function<bool(const std::string&)>& exists) {
  std::vector<std::pair<int, std::string>> shown;
  for (int i = 1; i <= maxItems; ++i) {
    std::string value = ini.Read(section, i);
    // Each pass empties one more key from the end, so this ends after at most maxItems passes.
    while (!value.empty() && fileMustExist && !exists(value)) {
      for (int j = i; j <= maxItems; ++j) ini.Write(section, j, ini.Read(section, j + 1));
      ini.Write(section, maxItems + 1, "");
      value = ini.Read(section, i);
    }
    if (value.empty()) continue;
    shown.emplace_back(i, std::move(value));
  }
  return shown;
}

}  // namespace ostrel
