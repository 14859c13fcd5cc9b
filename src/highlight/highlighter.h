// The base of every highlighter: the token contract a language scanner implements, the attribute
// list, change notification, and the per-text state lists with the incremental re-scan.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "highlight/attributes.h"
#include "highlight/text_buffer.h"
#include "highlight/types.h"

namespace ostrel {

// A token as CustomHighlighter::WalkLine hands it out.
struct WalkedToken {
  const char* text;
  size_t length;
  HighlighterAttributes* attribute;
};

// Receives the tokens of a line from CustomHighlighter::WalkLine, a few dozen at a time.
class TokenReceiver {
 public:
  virtual void Tokens(const WalkedToken* tokens, size_t count) = 0;

 protected:
  ~TokenReceiver() = default;
};

enum class AttributeRole : std::uint8_t {
  RoleComment = 0,
  RoleIdentifier = 1,
  RoleKeyword = 2,
  RoleString = 3,
  RoleWhitespace = 4,
  RoleSymbol = 5,
  RoleNumber = 6,
  RoleDirective = 7,
  RoleAsm = 8,
  RoleVariable = 9,
};
using enum AttributeRole;

enum class HighlighterCapability : std::uint8_t { Registry = 1, CodeFolding = 2, UserSettings = 4 };
using HighlighterCapabilities = std::uint8_t;

using CharSet = std::bitset<256>;

// What a highlighter answers for the divider line drawn with a line: clNone means none.
struct DividerDrawSetting {
  Color color = clNone;
};

// The settings of one kind of divider line between code blocks.
class DividerDrawConfig {
 public:
  [[nodiscard]] std::int32_t MaxDrawDepth() const { return maxDrawDepth_; }
  [[nodiscard]] Color TopColor() const { return topColor_; }
  [[nodiscard]] Color NestColor() const { return nestColor_; }
  void SetMaxDrawDepth(std::int32_t value);
  void SetTopColor(Color value);
  void SetNestColor(Color value);
  // Copies the depth and the callback, as settings are copied between highlighters.
  void Assign(const DividerDrawConfig& source);

  std::function<void(DividerDrawConfig*)> OnChange;

 private:
  void Changed();
  std::int32_t maxDrawDepth_ = 0;
  Color topColor_ = clDefault;
  Color nestColor_ = clDefault;
};

// The LineState reached at the end of every line of one text, and the region still to scan.
class HighlighterRangeList : public LineStorage {
 public:
  std::int32_t RefCount = 1;
  std::int32_t RescanFirst = -1;
  std::int32_t RescanLast = -1;
  std::int32_t RescanOrigin = -1;

  void LineChanged(int line) override;
  void LinesInserted(int line, int count) override;
  void LinesDeleted(int line, int count) override;
};

class CustomHighlighter {
 public:
  using ChangeHandler = std::function<void(CustomHighlighter* sender)>;

  CustomHighlighter();
  CustomHighlighter(const CustomHighlighter&) = delete;
  CustomHighlighter& operator=(const CustomHighlighter&) = delete;
  virtual ~CustomHighlighter();

  // --- attributes
  [[nodiscard]] virtual int AttributeCount() const { return static_cast<int>(attributes_.size()); }
  // Position i of the list sorted by storage name (case-insensitive); null outside the list.
  [[nodiscard]] virtual HighlighterAttributes* AttributeAt(int i) const;
  // The attribute registered for the role (see RegisterAttribute), null when none was.
  [[nodiscard]] virtual HighlighterAttributes* StandardAttribute(AttributeRole role) const {
    return standardAttributes_[static_cast<size_t>(role)];
  }
  // Takes ownership; refuses a storage name already in the list. With a role, the attribute is
  // also the one StandardAttribute gives for it.
  HighlighterAttributes* RegisterAttribute(std::unique_ptr<HighlighterAttributes> attribute);
  HighlighterAttributes* RegisterAttribute(std::unique_ptr<HighlighterAttributes> attribute, AttributeRole role);
  void ConnectAttributes();

  // --- settings
  [[nodiscard]] virtual const std::string& DefaultFilter() const { return defaultFilter_; }
  virtual void SetDefaultFilter(const std::string& value) { defaultFilter_ = value; }
  [[nodiscard]] virtual bool IsDefaultFilterStored() const { return true; }
  [[nodiscard]] bool Enabled() const { return enabled_; }
  void SetEnabled(bool value) { enabled_ = value; }
  [[nodiscard]] virtual CharSet WordCharacters() const;
  [[nodiscard]] const CharSet& WordBreakCharacters() const { return wordBreakCharacters_; }
  virtual void SetWordBreakCharacters(const CharSet& value) { wordBreakCharacters_ = value; }
  [[nodiscard]] virtual std::string SampleText() const { return {}; }
  virtual void SetSampleText(const std::string& /*value*/) {}
  [[nodiscard]] virtual std::string LanguageTitle() const { return "<Unknown>"; }
  [[nodiscard]] virtual HighlighterCapabilities Capabilities() const;
  [[nodiscard]] virtual bool WordIsKeyword(std::string_view /*word*/) const { return false; }
  // Copies the settings of another highlighter.
  virtual void Assign(const CustomHighlighter* source);

  // --- dividers
  [[nodiscard]] virtual DividerDrawSetting DividerSetting(int /*line*/) { return {}; }
  [[nodiscard]] virtual DividerDrawConfig* DividerConfig(int /*i*/) { return nullptr; }
  [[nodiscard]] virtual int DividerConfigCount() const { return 0; }

  // --- change notification
  int AddChangeHandler(ChangeHandler handler);
  void RemoveChangeHandler(int id);
  void BeginUpdate();
  void EndUpdate();
  void NotifyHighlightChanged();
  [[nodiscard]] bool RescanOnChange() const { return rescanOnChange_; }

  // Told once when the highlighter is destroyed, so that a borrower (the exporter) can forget it.
  int AddDestroyHandler(ChangeHandler handler);
  void RemoveDestroyHandler(int id);

  // --- texts and state lists
  void AttachToText(TextBuffer& text);
  void DetachFromText(TextBuffer& text);
  [[nodiscard]] TextBuffer* CurrentText() const { return currentText_; }
  void SetCurrentText(TextBuffer* text);
  [[nodiscard]] HighlighterRangeList* CurrentRanges() const { return currentRanges_; }
  [[nodiscard]] virtual const void* StateListKey() const { return this; }

  void ScanInvalidLines();
  // One slice of at most 2501 lines; true while work remains.
  bool ScanInvalidLinesStep();
  // The first line of the current text still to scan, -1 when none. The text's hooks may leave
  // the pending region reaching past the last line (an insert at the end marks line + count), and
  // a region that starts past the end is never cleared by a scan: this brings it back inside the
  // text first, so a view that scans in slices up to a line of its own can trust it.
  int FirstPendingLine();
  // Every line of the current text pending again, none scanned yet: for a change of tokenisation
  // in a view that scans only as far as it shows.
  void InvalidateAllLines();
  [[nodiscard]] bool HasInvalidLines() const;
  void RescanAll();
  [[nodiscard]] bool Scanning() const { return scanning_; }
  // For a current text that is wholly pending (attached and not scanned yet): scans it once from
  // the first line to the last, storing each line's end state as ScanInvalidLines does, and calls
  // `walk(line)` at the start of each line, which may step through the line's tokens
  // (NextToken until AtLineEnd) before the state is stored. A caller that needs every token of
  // the text anyway (an export) so scans it once instead of twice. `walk` returns false to end
  // the scan before its line: that line and the ones after it stay pending. False, doing nothing,
  // when the text is not wholly pending.
  // Without `keepStates` no line state is stored and the whole text stays pending: for a text
  // attached for this one pass only, whose states would be dropped with the attachment.
  bool ScanPendingTextWalking(const std::function<bool(int line)>& walk, bool keepStates = true);

  // --- the token contract, for line i of CurrentText
  virtual void StartAtLine(int line);
  void NextLine();
  void SkipToLineEnd();
  virtual void StartLine(std::string_view text, int line);
  virtual void NextToken() = 0;
  [[nodiscard]] virtual bool AtLineEnd() const = 0;
  [[nodiscard]] virtual std::string TokenText() const;
  [[nodiscard]] virtual std::string_view TokenSpan() const {
    return {Line + TokenPos, static_cast<size_t>(Run - TokenPos)};
  }
  [[nodiscard]] virtual int TokenStart() const { return TokenPos; }
  [[nodiscard]] virtual int TokenKind() const = 0;
  // The name of a token kind as the language's kind table names it; empty when unknown.
  [[nodiscard]] virtual std::string_view TokenKindName(int /*kind*/) const { return {}; }
  [[nodiscard]] virtual HighlighterAttributes* TokenAttribute() const = 0;
  [[nodiscard]] virtual HighlighterAttributes* LineEndAttribute() const { return nullptr; }

  // Steps through the tokens of the line just started up to its end, handing each one's text and
  // attribute to `receiver` unless it is null; returns the column where the last token ended (the
  // rest of a line behind a NUL byte is no token). The same as AtLineEnd, TokenSpan,
  // TokenAttribute and NextToken in a loop; a language may walk its own tokens without a virtual
  // call for each step.
  virtual int WalkLine(TokenReceiver* receiver);

  [[nodiscard]] int LineIndex() const { return lineIndex_; }
  [[nodiscard]] std::string_view LineText() const { return {Line, lineLength_}; }
  [[nodiscard]] bool SkippingToLineEnd() const { return skippingToLineEnd_; }

  // --- LineState
  [[nodiscard]] virtual LineState SaveLineState() { return nullptr; }
  virtual void RestoreLineState(LineState /*state*/) {}
  virtual void ResetLineState() {}

 protected:
  [[nodiscard]] virtual std::unique_ptr<HighlighterRangeList> CreateStateList(TextBuffer& text);
  virtual void StateListAttached(HighlighterRangeList& /*list*/) {}
  virtual void StateListDetaching(HighlighterRangeList& /*list*/) {}
  virtual void CurrentTextChanged() {}
  virtual bool StoreLineState(int line);
  virtual int ScanLines(int first, int last, bool stopAtLast);
  void SetRescanOnChange() { rescanOnChange_ = true; }
  void StartLineOf(int line);

  // WalkLine for a language class H, calling its token operations directly; a class derived from
  // H, which may override any of them, is walked through the virtual calls.
  template <class H>
  static int WalkLineOf(H& h, TokenReceiver* receiver) {
    std::int8_t& exact = static_cast<CustomHighlighter&>(h).walkExact_;
    if (exact < 0) exact = typeid(h) == typeid(H) ? 1 : 0;
    if (exact == 0) return h.CustomHighlighter::WalkLine(receiver);
    int end = 0;
    if (receiver == nullptr) {
      for (; !h.H::AtLineEnd(); h.H::NextToken()) end = h.H::TokenStart() + static_cast<int>(h.H::TokenSpan().size());
      return end;
    }
    WalkedToken batch[kWalkBatch];
    size_t n = 0;
    while (!h.H::AtLineEnd()) {
      const std::string_view span = h.H::TokenSpan();
      end = h.H::TokenStart() + static_cast<int>(span.size());
      batch[n++] = {span.data(), span.size(), h.H::TokenAttribute()};
      if (n == kWalkBatch) {
        receiver->Tokens(batch, n);
        n = 0;
      }
      h.H::NextToken();
    }
    if (n > 0) receiver->Tokens(batch, n);
    return end;
  }
  static constexpr size_t kWalkBatch = 64;

  // Creates an attribute named by a shared display-name constant and registers it.
  HighlighterAttributes* AddAttribute(const TranslatableString* name, std::string storageName = {});
  HighlighterAttributes* AddAttribute(const TranslatableString* name, AttributeRole role);
  HighlighterAttributes* AddAttribute(const TranslatableString* name, std::string storageName, AttributeRole role);

  // Scanner position shared by the table-driven languages: the current line as a zero-terminated
  // sequence, the position reached and the start of the current token.
  const char* Line = "";
  int Run = 0;
  int TokenPos = 0;

 private:
  std::vector<std::unique_ptr<HighlighterAttributes>> attributes_;
  std::vector<std::pair<int, ChangeHandler>> handlers_;
  std::vector<std::pair<int, ChangeHandler>> destroyHandlers_;
  int nextHandlerId_ = 1;
  std::int32_t updateCount_ = 0;
  bool notificationPending_ = false;
  bool rescanOnChange_ = false;
  bool scanning_ = false;
  bool lastStoreChanged_ = false;  // whether ScanLines' last stored line got a new end state
  bool skippingToLineEnd_ = false;
  bool enabled_ = false;
  TextBuffer* currentText_ = nullptr;
  HighlighterRangeList* currentRanges_ = nullptr;
  int lineIndex_ = 0;
  std::string lineText_;  // copy of the current line when its buffer has no terminating 0
  size_t lineLength_ = 0;
  bool inPlaceLine_ = false;    // set by the scan loop for a line the scanner may read in place
  std::int8_t walkExact_ = -1;  // WalkLineOf: whether the object is of the class walked; -1: not known yet
  std::string defaultFilter_;
  CharSet wordBreakCharacters_;
  std::array<HighlighterAttributes*, 10> standardAttributes_{};  // by AttributeRole
};

// A letter set helper for the character tables of the languages.
[[nodiscard]] CharSet MakeCharSet(std::string_view chars);
[[nodiscard]] CharSet AlnumUnderscoreChars();
// Letters, digits, the underscore and every byte from 128 (the bytes of UTF-8 characters).
[[nodiscard]] CharSet AlnumUnderscoreHighChars();

}  // namespace ostrel
