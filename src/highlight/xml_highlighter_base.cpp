#include "highlight/xml_highlighter_base.h"

#include <algorithm>

namespace ostrel {

namespace {

constexpr char ToLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Stores `value` at `pos` of `list` as the scan records it: a differing entry is replaced and
// reported; past the end the list grows, which also counts as a change.
template <typename T>
void Record(std::vector<T>& list, int pos, const T& value, bool& changed) {
  const auto p = static_cast<size_t>(pos);
  if (p >= list.size()) {
    list.resize(p);
    list.push_back(value);
    changed = true;
  } else if (!(list[p] == value)) {
    list[p] = value;
    changed = true;
  }
}

}  // namespace

// --- XmlRangeList

namespace {

// Packing: the number of names and of counts, the counts (two bytes each), then each name's length
// and bytes; numbers as 7-bit groups, low group first.
void PutNumber(std::string& out, size_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

size_t GetNumber(const std::string& in, size_t& pos) {
  size_t v = 0;
  for (int shift = 0; pos < in.size(); shift += 7) {
    const auto b = static_cast<unsigned char>(in[pos++]);
    v |= static_cast<size_t>(b & 0x7F) << shift;
    if ((b & 0x80) == 0) break;
  }
  return v;
}

}  // namespace

XmlRangeInfo XmlRangeList::Info(int line) const {
  XmlRangeInfo info;
  LoadInfo(line, info);
  return info;
}

void XmlRangeList::LoadInfo(int line, XmlRangeInfo& into) const {
  const std::string* held = line >= 0 ? infos_.Find(static_cast<size_t>(line)) : nullptr;
  if (held == nullptr || held->empty()) {
    into.OpenedNames.clear();
    into.CloseCounts.clear();
    return;
  }
  const std::string& packed = *held;
  size_t pos = 0;
  into.OpenedNames.resize(GetNumber(packed, pos));
  into.CloseCounts.resize(GetNumber(packed, pos));
  for (std::int16_t& c : into.CloseCounts) {
    c = static_cast<std::int16_t>(static_cast<unsigned char>(packed[pos]) | static_cast<unsigned char>(packed[pos + 1])
                                                                                << 8);
    pos += 2;
  }
  for (std::string& name : into.OpenedNames) {
    const size_t length = GetNumber(packed, pos);
    name.assign(packed, pos, length);
    pos += length;
  }
}

void XmlRangeList::SetInfo(int line, const XmlRangeInfo& info) {
  if (line < 0) return;
  const auto i = static_cast<size_t>(line);
  if (info.OpenedNames.empty() && info.CloseCounts.empty()) {
    if (infos_.Find(i) != nullptr) std::string().swap(infos_.At(i));
    return;
  }
  std::string& packed = infos_.At(i);
  packed.clear();
  PutNumber(packed, info.OpenedNames.size());
  PutNumber(packed, info.CloseCounts.size());
  for (std::int16_t c : info.CloseCounts) {
    const auto u = static_cast<std::uint16_t>(c);
    packed.push_back(static_cast<char>(u & 0xFF));
    packed.push_back(static_cast<char>(u >> 8));
  }
  for (const std::string& name : info.OpenedNames) {
    PutNumber(packed, name.size());
    packed += name;
  }
  packed.shrink_to_fit();
}

void XmlRangeList::InsertSlots(int line, int count) {
  HighlighterRangeList::InsertSlots(line, count);
  infos_.Insert(static_cast<size_t>(line), static_cast<size_t>(count));
}

void XmlRangeList::DeleteSlots(int line, int count) {
  HighlighterRangeList::DeleteSlots(line, count);
  infos_.Erase(static_cast<size_t>(line), static_cast<size_t>(count));
}

// --- XmlOpenElement

struct XmlOpenElement::Children {
  // Few per element in real documents, so a linear search beats hashing the name.
  std::vector<std::unique_ptr<XmlOpenElement>> list;
};

XmlOpenElement::XmlOpenElement(const XmlOpenElement* parent, std::string name, int depth)
    : parent_(parent), name_(std::move(name)), depth_(depth) {}

XmlOpenElement::~XmlOpenElement() {
  // Deeply nested documents make long chains; taking them apart one entry at a time keeps the
  // destruction from recursing once per level.
  if (!children_) return;
  std::vector<std::unique_ptr<XmlOpenElement>> pending = std::move(children_->list);
  while (!pending.empty()) {
    std::unique_ptr<XmlOpenElement> e = std::move(pending.back());
    pending.pop_back();
    if (e->children_) {
      for (auto& c : e->children_->list) pending.push_back(std::move(c));
      e->children_->list.clear();
    }
  }
}

const XmlOpenElement* XmlOpenElement::Child(const std::string& name, int depth) const {
  if (!children_) children_ = std::make_unique<Children>();
  for (const auto& c : children_->list) {
    if (c->depth_ == depth && c->name_ == name) return c.get();
  }
  children_->list.push_back(std::make_unique<XmlOpenElement>(this, name, depth));
  return children_->list.back().get();
}

// --- XmlHighlighterRange

std::unique_ptr<CustomHighlighterRange> XmlHighlighterRange::Clone() const {
  auto r = std::make_unique<XmlHighlighterRange>();
  r->Assign(this);
  return r;
}

int XmlHighlighterRange::Compare(const CustomHighlighterRange& other) const {
  if (int c = CustomHighlighterRange::Compare(other)) return c;
  const auto a = reinterpret_cast<std::uintptr_t>(OpenElements);
  const auto b = reinterpret_cast<std::uintptr_t>(static_cast<const XmlHighlighterRange&>(other).OpenElements);
  return a < b ? -1 : a > b ? 1 : 0;
}

std::size_t XmlHighlighterRange::Hash() const {
  return CustomHighlighterRange::Hash() ^
         ((reinterpret_cast<std::uintptr_t>(OpenElements) >> 4) * 0x9E3779B97F4A7C15ull);
}

void XmlHighlighterRange::Clear() {
  CustomHighlighterRange::Clear();
  OpenElements = nullptr;
}

void XmlHighlighterRange::Assign(const CustomHighlighterRange* source) {
  CustomHighlighterRange::Assign(source);
  OpenElements = source != nullptr ? static_cast<const XmlHighlighterRange*>(source)->OpenElements : nullptr;
}

// --- CustomXmlHighlighter

CustomXmlHighlighter::CustomXmlHighlighter() = default;

CustomXmlHighlighter::~CustomXmlHighlighter() = default;

std::unique_ptr<CustomFoldConfig> CustomXmlHighlighter::SetUpFoldConfig(int i) {
  auto config = CustomFoldHighlighter::SetUpFoldConfig(i);
  config->SetEnabled(true);
  if (i == kElementBlock) {
    config->SetAllowedModes(config->AllowedModes() + FoldConfigModes{fmMarkup});
    config->SetModes(config->Modes() + FoldConfigModes{fmMarkup});
  }
  return config;
}

std::unique_ptr<CustomCodeFoldBlock> CustomXmlHighlighter::CreateRootFoldBlock() {
  auto root = CustomFoldHighlighter::CreateRootFoldBlock();
  root->SetBlockType(kRootBlock);
  return root;
}

bool CustomXmlHighlighter::ElementsFold() const { return FoldConfigAt(kElementBlock)->Enabled(); }

std::unique_ptr<HighlighterRangeList> CustomXmlHighlighter::CreateStateList(TextBuffer& /*text*/) {
  return std::make_unique<XmlRangeList>();
}

std::unique_ptr<CustomHighlighterRange> CustomXmlHighlighter::CreateRange() const {
  return std::make_unique<XmlHighlighterRange>();
}

XmlRangeInfo CustomXmlHighlighter::LineInfo(int line) const {
  const auto* list = static_cast<const XmlRangeList*>(CurrentRanges());
  return list != nullptr ? list->Info(line) : XmlRangeInfo{};
}

void CustomXmlHighlighter::StartLine(std::string_view text, int line) {
  CustomFoldHighlighter::StartLine(text, line);
  const auto* list = static_cast<const XmlRangeList*>(CurrentRanges());
  // Loading reuses the buffers of the previous line.
  if (list != nullptr) {
    list->LoadInfo(LineIndex(), current_);
  } else {
    current_.OpenedNames.clear();
    current_.CloseCounts.clear();
  }
  changed_ = false;
  openPos_ = 0;
  closePos_ = 0;
}

bool CustomXmlHighlighter::StoreLineState(int line) {
  bool result = CustomFoldHighlighter::StoreLineState(line);
  if (changed_ || static_cast<int>(current_.OpenedNames.size()) != openPos_ ||
      static_cast<int>(current_.CloseCounts.size()) != closePos_) {
    result = true;
    current_.OpenedNames.resize(static_cast<size_t>(openPos_));
    current_.CloseCounts.resize(static_cast<size_t>(closePos_));
    // A right-sized copy: the working lists keep their headroom for the next line, and most
    // lines store nothing at all.
    if (auto* list = static_cast<XmlRangeList*>(CurrentRanges())) list->SetInfo(line, current_);
    changed_ = false;
  }
  return result;
}

CustomCodeFoldBlock* CustomXmlHighlighter::OpenXmlBlock(FoldBlockType kind) {
  const CustomFoldConfig* config = FoldConfigAt(static_cast<int>(kind));
  if (config != nullptr && config->Enabled()) return OpenFoldBlock(kind, true);
  return OpenFoldBlock(kind + FoldConfigInternalCount(), false);
}

void CustomXmlHighlighter::SetLowerName(std::string_view name) {
  lowerName_.assign(name);
  for (char& c : lowerName_) c = ToLowerAscii(c);
}

CustomCodeFoldBlock* CustomXmlHighlighter::OpenXmlElementBlock(FoldBlockType kind, std::string_view name) {
  SetLowerName(name);
  if (Scanning()) Record(current_.OpenedNames, openPos_, lowerName_, changed_);
  ++openPos_;
  CustomCodeFoldBlock* block = OpenXmlBlock(kind);
  XmlHighlighterRange* r = Range();
  const XmlOpenElement* parent = r->OpenElements != nullptr ? r->OpenElements : &openElementRoot_;
  r->OpenElements = parent->Child(lowerName_, CurrentFoldDepth());
  return block;
}

void CustomXmlHighlighter::CloseXmlBlock() {
  XmlHighlighterRange* r = Range();
  const FoldBlockType top = TopFoldBlockType(0);
  const bool element = top == 0 || top == FoldConfigInternalCount();
  if (element) {
    // Only names recorded on this line count in openPos_; a block opened on an earlier line is
    // below every block opened on this one.
    if (openPos_ > 0 && r->NestDepth > r->NestMinDepth) --openPos_;
    if (r->OpenElements != nullptr) {
      const XmlOpenElement* parent = r->OpenElements->Parent();
      r->OpenElements = parent == &openElementRoot_ ? nullptr : parent;
    }
  }
  CloseFoldBlock(top < FoldConfigInternalCount());
}

int CustomXmlHighlighter::CountToOpenElement(int n) {
  // The blocks still open from earlier lines lie below the ones this line opened: the block at
  // depth d was opened on the last line L before this one whose minimum level is below d, where it
  // is the (d - min(L) - 1)-th recorded name (past the list: a block without a name, such as a
  // comment left open at the line's end). The range's stack of open element names holds the
  // same names with their levels, so it is searched instead of walking back over the lines; the
  // count runs from the innermost block down to the element's level, unnamed blocks included.
  const XmlOpenElement* e = Range()->OpenElements;
  for (int skip = openPos_; skip > 0 && e != nullptr; --skip) e = e->Parent();
  for (; e != nullptr && e != &openElementRoot_; e = e->Parent()) {
    if (e->Name() == lowerName_) {
      const int count = CurrentFoldDepth() - e->Depth() + 1;
      return count >= n && count <= CurrentFoldDepth() ? count : 0;
    }
  }
  return 0;
}

void CustomXmlHighlighter::CloseXmlElementBlock(std::string_view name) {
  SetLowerName(name);
  int n = 0;
  if (!Scanning()) {
    if (closePos_ < static_cast<int>(current_.CloseCounts.size()))
      n = current_.CloseCounts[static_cast<size_t>(closePos_)];
  } else {
    if (lowerName_.empty() && CurrentFoldDepth() >= 1) {
      n = 1;
    } else {
      n = 1;
      int i = openPos_;
      while (i > 0 && current_.OpenedNames[static_cast<size_t>(i - 1)] != lowerName_) {
        --i;
        ++n;
      }
      if (i == 0) n = CountToOpenElement(n);
    }
    // The count is stored in 16 bits; a later pass over the line must close as many blocks.
    n = std::min(n, 32767);
    Record(current_.CloseCounts, closePos_, static_cast<std::int16_t>(n), changed_);
  }
  ++closePos_;
  for (; n > 0; --n) CloseXmlBlock();
}

}  // namespace ostrel
