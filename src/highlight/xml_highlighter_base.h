// The base of the markup highlighters (XML and HTML): folding by element name. An opening tag
// opens a block and records the element's name; a closing tag closes blocks down to the innermost
// open element of its name. Every line keeps the names it opened that are still open at its end and
// how many blocks each of its closing tags closed, so a later pass over the line (painting, export,
// fold nodes) reproduces the fold structure without searching.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "highlight/fold_highlighter.h"
#include "highlight/line_values.h"

namespace ostrel {

// What one line records about its elements.
struct XmlRangeInfo {
  // Lower-case names of the elements opened on the line and still open at its end, in order.
  std::vector<std::string> OpenedNames;
  // One entry per closing tag on the line: the number of fold blocks it closed.
  std::vector<std::int16_t> CloseCounts;
  friend bool operator==(const XmlRangeInfo&, const XmlRangeInfo&) = default;
};

// The per-line state list plus one XmlRangeInfo per line, kept in step with inserted and deleted
// lines. The infos are kept packed into a few bytes each: most lines record one or two short names
// and counts, which then fit in the string's own buffer without a heap block.
class XmlRangeList : public HighlighterRangeList {
 public:
  // A copy of the line's info; two empty sequences outside the list.
  [[nodiscard]] XmlRangeInfo Info(int line) const;
  // Unpacks the line's info into `into`, reusing its buffers.
  void LoadInfo(int line, XmlRangeInfo& into) const;
  void SetInfo(int line, const XmlRangeInfo& info);
  void InsertSlots(int line, int count) override;
  void DeleteSlots(int line, int count) override;

 private:
  LineValues<std::string> infos_;
};

// One entry of the interned stacks of open element names (see XmlHighlighterRange).
class XmlOpenElement {
 public:
  XmlOpenElement(const XmlOpenElement* parent, std::string name, int depth);
  XmlOpenElement(const XmlOpenElement&) = delete;
  XmlOpenElement& operator=(const XmlOpenElement&) = delete;
  ~XmlOpenElement();

  [[nodiscard]] const XmlOpenElement* Parent() const { return parent_; }
  [[nodiscard]] const std::string& Name() const { return name_; }
  // The fold level of the element's block.
  [[nodiscard]] int Depth() const { return depth_; }
  // The unique entry for `name` at fold level `depth` opened inside this one, created on first use.
  [[nodiscard]] const XmlOpenElement* Child(const std::string& name, int depth) const;

 private:
  struct Children;
  const XmlOpenElement* parent_;
  std::string name_;
  int depth_;
  mutable std::unique_ptr<Children> children_;
};

// The LineState of the markup highlighters: the fold range plus the names of the open elements.
// A closing tag's count depends on the names opened on earlier lines, so those names must be part
// of the state: otherwise renaming an opening tag would leave stale counts on the lines below it
// that the incremental re-scan never reaches.
class XmlHighlighterRange : public CustomHighlighterRange {
 public:
  [[nodiscard]] std::unique_ptr<CustomHighlighterRange> Clone() const override;
  [[nodiscard]] int Compare(const CustomHighlighterRange& other) const override;
  [[nodiscard]] std::size_t Hash() const override;
  void Clear() override;
  void Assign(const CustomHighlighterRange* source) override;

  // Innermost open element (interned, so equal stacks are the same pointer); null: none.
  const XmlOpenElement* OpenElements = nullptr;
};

class CustomXmlHighlighter : public CustomFoldHighlighter {
 public:
  // Kind 0 is the element block in every markup language; the root block has type 5.
  static constexpr FoldBlockType kElementBlock = 0;
  static constexpr FoldBlockType kRootBlock = 5;

  CustomXmlHighlighter();
  ~CustomXmlHighlighter() override;

  [[nodiscard]] int FoldConfigCount() const override { return 5; }
  [[nodiscard]] int FoldConfigInternalCount() const override { return 6; }

  void StartLine(std::string_view text, int line) override;
  // Stores the language's own part of the state (LanguageStateNow) in the range first.
  [[nodiscard]] LineState SaveLineState() override {
    CurrentRange()->LanguageState = LanguageStateNow();
    return CustomFoldHighlighter::SaveLineState();
  }

  // The info stored for `line` of the current text; empty without one.
  [[nodiscard]] XmlRangeInfo LineInfo(int line) const;

 protected:
  // Every kind folds; elements also take part in the markup.
  [[nodiscard]] std::unique_ptr<CustomFoldConfig> SetUpFoldConfig(int i) override;
  [[nodiscard]] std::unique_ptr<CustomCodeFoldBlock> CreateRootFoldBlock() override;
  // Whether tags record names and open and close element blocks.
  [[nodiscard]] bool ElementsFold() const;
  // The language's own part of the state the scan stands in, which SaveLineState puts into the
  // range (LanguageState).
  [[nodiscard]] virtual std::intptr_t LanguageStateNow() const { return CurrentRange()->LanguageState; }
  [[nodiscard]] std::unique_ptr<HighlighterRangeList> CreateStateList(TextBuffer& text) override;
  [[nodiscard]] std::unique_ptr<CustomHighlighterRange> CreateRange() const override;
  bool StoreLineState(int line) override;

  // Opens a block of fold kind `kind`; a disabled kind is kept on the stack as kind +
  // FoldConfigInternalCount without raising the level.
  CustomCodeFoldBlock* OpenXmlBlock(FoldBlockType kind);
  // Records `name` (while scanning) and opens a block of `kind` for it.
  CustomCodeFoldBlock* OpenXmlElementBlock(FoldBlockType kind, std::string_view name);
  void CloseXmlBlock();
  // Closes blocks down to the innermost open element called `name`; an empty name closes the
  // innermost block.
  void CloseXmlElementBlock(std::string_view name);

 private:
  [[nodiscard]] XmlHighlighterRange* Range() const { return static_cast<XmlHighlighterRange*>(CurrentRange()); }
  [[nodiscard]] int CountToOpenElement(int n);
  void SetLowerName(std::string_view name);

  XmlOpenElement openElementRoot_{nullptr, {}, 0};
  XmlRangeInfo current_;
  int openPos_ = 0;
  int closePos_ = 0;
  bool changed_ = false;
  std::string lowerName_;
};

}  // namespace ostrel
