// Object Pascal: programs, units, packages and include files in six compiler modes. Besides the
// tokens the scanner follows the declaration structure (routines, classes, sections, statement
// blocks, comments, conditional directives) on the fold block stack, because many words are
// keywords only in certain places; folding, keyword-pair markup and divider lines come from it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "highlight/fold_highlighter.h"
#include "highlight/line_values.h"

namespace ostrel {

enum class PasTokenKind : std::uint8_t {
  Asm,
  Comment,
  Identifier,
  Key,
  Null,
  Number,
  Space,
  String,
  Symbol,
  Directive,
  IdeDirective,
  Unknown
};

enum class PascalCompilerMode : std::uint8_t { pcmObjFPC, pcmDelphi, pcmFPC, pcmTP, pcmGPC, pcmMacPas };
using enum PascalCompilerMode;

enum class PasStringMode : std::uint8_t { spsmDefault, spsmStringOnly, spsmNone };
using enum PasStringMode;

// The block types pushed on the fold stack. A block whose configuration does not fold is pushed
// as type + 31; readers reduce the pushed type modulo 31.
enum PascalBlockType : int {
  BlkBegin = 0,
  BlkRoutineBegin = 1,
  BlkNestedComment = 2,
  BlkRoutine = 3,
  BlkUses = 4,
  BlkSection = 5,
  BlkLocalSection = 6,
  BlkClass = 7,
  BlkClassSection = 8,
  BlkUnitPart = 9,
  BlkProgram = 10,
  BlkUnit = 11,
  BlkRecord = 12,
  BlkTry = 13,
  BlkExcept = 14,
  BlkRepeat = 15,
  BlkAsm = 16,
  BlkCase = 17,
  BlkIfDef = 18,
  BlkRegion = 19,
  BlkAnsiComment = 20,
  BlkBraceComment = 21,
  BlkSlashComment = 22,
  BlkIfThen = 23,
  BlkFor = 24,
  BlkWhile = 25,
  BlkWith = 26,
  BlkIfElse = 27,
  BlkCaseElse = 28,
  BlkPackage = 29,
  BlkFile = 30,
};
inline constexpr int kPasBlockTypeCount = 31;

// The structure flags carried in LanguageState (bit n = flag n).
namespace pasflag {
inline constexpr std::uint32_t InAnsiComment = 1u << 0;
inline constexpr std::uint32_t InBraceComment = 1u << 1;
inline constexpr std::uint32_t InSlashComment = 1u << 2;
inline constexpr std::uint32_t InIdeDirective = 1u << 3;
inline constexpr std::uint32_t InDirective = 1u << 4;
inline constexpr std::uint32_t InAsm = 1u << 5;
inline constexpr std::uint32_t InProperty = 1u << 6;
inline constexpr std::uint32_t AfterPropertyAccess = 1u << 7;
inline constexpr std::uint32_t InInterfacePart = 1u << 8;
inline constexpr std::uint32_t InImplementationPart = 1u << 9;
inline constexpr std::uint32_t AfterEqualOrColon = 1u << 10;
inline constexpr std::uint32_t AfterEqual = 1u << 11;
inline constexpr std::uint32_t AtClassHeader = 1u << 12;
inline constexpr std::uint32_t AfterClassHeader = 1u << 13;
inline constexpr std::uint32_t AfterIdentifier = 1u << 14;
inline constexpr std::uint32_t AfterCloseBracket = 1u << 15;
inline constexpr std::uint32_t AfterClassParameters = 1u << 16;
inline constexpr std::uint32_t AtCaseLabel = 1u << 17;
inline constexpr std::uint32_t InRoutineHeader = 1u << 18;
inline constexpr std::uint32_t InClassMember = 1u << 19;
inline constexpr std::uint32_t AfterClassMemberEnd = 1u << 20;
inline constexpr std::uint32_t InDeclaration = 1u << 21;
inline constexpr std::uint32_t InTypeSection = 1u << 22;
}  // namespace pasflag

// The LineState: the fold range plus the compiler mode in force (and whether comments nest in
// it), the bracket nesting, and the fixes of blocks the line closes for the line before it.
class PasHighlighterRange : public CustomHighlighterRange {
 public:
  [[nodiscard]] std::unique_ptr<CustomHighlighterRange> Clone() const override;
  [[nodiscard]] int Compare(const CustomHighlighterRange& other) const override;
  [[nodiscard]] std::size_t Hash() const override;
  [[nodiscard]] int MaxFoldDepth() const override { return 100; }
  void Clear() override;  // keeps Mode and NestedComments
  void Assign(const CustomHighlighterRange* source) override;

  std::int32_t Mode = static_cast<std::int32_t>(pcmDelphi);
  std::int32_t BracketLevel = 0;
  std::int32_t LastLineNestFix = 0;
  std::int16_t LastLineFoldFix = 0;
  bool NestedComments = false;
};

// Per line, beside the range: the conditional-directive and region counters and their minima.
struct PasLineCounters {
  std::int16_t IfDefDepth = 0;
  std::int16_t IfDefMin = 0;
  std::int16_t RegionDepth = 0;
  std::int16_t RegionMin = 0;
  friend bool operator==(const PasLineCounters&, const PasLineCounters&) = default;
};

class PasRangeList : public HighlighterRangeList {
 public:
  [[nodiscard]] PasLineCounters Counters(int line) const {
    return line >= 0 ? counters_.Get(static_cast<size_t>(line)) : PasLineCounters{};
  }
  void SetCounters(int line, PasLineCounters c) { counters_.Set(static_cast<size_t>(line), c); }
  void InsertSlots(int line, int count) override;
  void DeleteSlots(int line, int count) override;

 private:
  LineValues<PasLineCounters> counters_;
};

class PasHighlighter : public CustomFoldHighlighter {
 public:
  PasHighlighter();
  ~PasHighlighter() override;

  // What a keyword does to the structure (defined with the keyword table).
  enum class KeywordId : std::uint8_t;

  [[nodiscard]] HighlighterAttributes* AsmAttri() const { return asmAttri_; }
  [[nodiscard]] HighlighterAttributes* CommentAttri() const { return commentAttri_; }
  [[nodiscard]] HighlighterAttributesModifier* IDEDirectiveAttri() const { return ideDirectiveAttri_; }
  [[nodiscard]] HighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
  [[nodiscard]] HighlighterAttributes* KeyAttri() const { return keyAttri_; }
  [[nodiscard]] HighlighterAttributes* NumberAttri() const { return numberAttri_; }
  [[nodiscard]] HighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
  [[nodiscard]] HighlighterAttributes* StringAttri() const { return stringAttri_; }
  [[nodiscard]] HighlighterAttributes* SymbolAttri() const { return symbolAttri_; }
  [[nodiscard]] HighlighterAttributesModifier* CaseLabelAttri() const { return caseLabelAttri_; }
  [[nodiscard]] HighlighterAttributes* DirectiveAttri() const { return directiveAttri_; }

  // The configured mode: a scan from the first line starts in it. Setting it also sets
  // NestedComments (on for pcmObjFPC and pcmFPC) and asks for a full re-scan.
  [[nodiscard]] PascalCompilerMode CompilerMode() const { return compilerMode_; }
  void SetCompilerMode(PascalCompilerMode value);
  [[nodiscard]] bool NestedComments() const { return nestedComments_; }
  void SetNestedComments(bool value);
  [[nodiscard]] bool D4syntax() const { return d4syntax_; }
  void SetD4syntax(bool value);
  [[nodiscard]] bool ExtendedKeywordsMode() const { return extendedKeywordsMode_; }
  void SetExtendedKeywordsMode(bool value);
  [[nodiscard]] PasStringMode StringKeywordMode() const { return stringKeywordMode_; }
  void SetStringKeywordMode(PasStringMode value);
  // The mode and comment nesting in force at the scanner's position ({$mode} switches them).
  [[nodiscard]] PascalCompilerMode ScanCompilerMode() const { return scanMode_; }
  [[nodiscard]] bool ScanNestedComments() const { return scanNested_; }

  [[nodiscard]] CharSet WordCharacters() const override;
  [[nodiscard]] std::string LanguageTitle() const override { return "ObjectPascal"; }
  [[nodiscard]] HighlighterCapabilities Capabilities() const override;
  [[nodiscard]] bool WordIsKeyword(std::string_view word) const override;

  void StartLine(std::string_view text, int line) override;
  void NextToken() override;
  [[nodiscard]] bool AtLineEnd() const override { return kind_ == PasTokenKind::Null && Run >= lineLen_; }
  int WalkLine(TokenReceiver* receiver) override;
  [[nodiscard]] int TokenKind() const override { return static_cast<int>(ReportedKind()); }
  [[nodiscard]] std::string_view TokenKindName(int kind) const override;
  [[nodiscard]] HighlighterAttributes* TokenAttribute() const override;
  [[nodiscard]] HighlighterAttributes* LineEndAttribute() const override;
  // Whether the current token is part of a case label.
  [[nodiscard]] bool TokenIsCaseLabel() const { return isCaseLabel_; }

  [[nodiscard]] LineState SaveLineState() override;
  void RestoreLineState(LineState state) override;
  void ResetLineState() override;
  [[nodiscard]] std::uint32_t RangeFlags() const { return flags_; }

  // --- folding
  [[nodiscard]] int FoldConfigCount() const override { return 29; }
  [[nodiscard]] int FoldConfigInternalCount() const override { return kPasBlockTypeCount; }
  [[nodiscard]] int FoldGroupCount() const override { return 3; }
  [[nodiscard]] int FoldEndLevel(int line, FoldFilter filter = {}) override;
  [[nodiscard]] int FoldMinLevel(int line, FoldFilter filter = {}) override;
  [[nodiscard]] std::optional<FoldBlockType> NestedFoldType(int line, int index, FoldFilter filter = {}) override;
  [[nodiscard]] int FoldLastLine(int line, int index, FoldFilter filter = {}) override;
  [[nodiscard]] int FoldSpanLines(int line, int index) override;
  // The group (1 code, 2 regions, 3 conditional directives) of the index-th fold opened (or,
  // with `closing`, closed) on the line; 0 when there is none.
  [[nodiscard]] int FoldNodeGroup(int line, int index, bool closing);

  // --- dividers
  [[nodiscard]] DividerDrawSetting DividerSetting(int line) override;
  [[nodiscard]] DividerDrawConfig* DividerConfig(int i) override;
  [[nodiscard]] int DividerConfigCount() const override { return 9; }

 protected:
  [[nodiscard]] std::unique_ptr<CustomFoldConfig> NewFoldConfig(int i) override;
  [[nodiscard]] std::unique_ptr<CustomFoldConfig> SetUpFoldConfig(int i) override;
  [[nodiscard]] std::unique_ptr<CustomHighlighterRange> CreateRange() const override;
  [[nodiscard]] std::unique_ptr<CustomCodeFoldBlock> CreateRootFoldBlock() override;
  void CollectNode(bool isClose, FoldBlockType type, bool levelFlag) override;
  [[nodiscard]] std::pair<int, int> TokenBounds() const override { return {Run, Run + wordLength_}; }
  void ScanNodes() override;
  [[nodiscard]] std::unique_ptr<HighlighterRangeList> CreateStateList(TextBuffer& text) override;
  bool StoreLineState(int line) override;

 private:
  [[nodiscard]] PasTokenKind ReportedKind() const;
  // Defined in pas_internal.h: every part of the class calls them on its hot paths.
  [[nodiscard]] inline PasHighlighterRange& Range() const;
  [[nodiscard]] inline int TopType(int depth = 0) const;
  void SetScanMode(PascalCompilerMode mode);
  void ApplyConfiguredMode();
  void Rescan();

  // block operations
  void StartPascalBlock(int type, bool force = false);
  void EndPascalBlock(bool noMarkup = false);
  void EndPascalBlockLastLine();
  void StartCustomBlock(int type);
  void EndCustomBlock(int type);
  void InitPasNode(FoldNodeInfo& node, bool isClose, int type, FoldActions actions, bool folds);
  inline void CloseStatementBlocks();  // in pas_internal.h: the scanner calls it at every `;`
  void EnsureSectionsClosed();
  void CloseUnfinishedCode();
  void UnwindTo(int type);
  [[nodiscard]] bool RegionStartsCollapsed(int from) const;
  [[nodiscard]] bool StrictFollowedBySection(int from) const;

  // handlers
  void EndOfLineProc();
  void SpaceProc();
  void CharConstProc();
  void HexProc();
  void BinaryProc();
  void OctalProc();
  void StringProc();
  void NumberProc();
  void IdentProc();
  void CaretProc();
  void BraceProc();
  void DirectiveStart();
  void DirectiveBody();
  void BraceCommentBody();
  void RoundOpenProc();
  void AnsiCommentBody();
  void RoundCloseProc();
  void SquareOpenProc();
  void SquareCloseProc();
  void PointProc();
  void SlashProc();
  bool SlashContinuation();
  void ColonProc();
  void SemicolonProc();
  void LessProc();
  void EqualProc();
  void GreaterProc();
  void AtProc();
  void UnknownProc();
  void NormalToken();

  [[nodiscard]] PasTokenKind KeywordKind(KeywordId id);
  [[nodiscard]] PasTokenKind EndKeyword();

  // settings
  PascalCompilerMode compilerMode_ = pcmDelphi;
  bool nestedComments_ = false;
  bool d4syntax_ = true;
  bool extendedKeywordsMode_ = false;
  PasStringMode stringKeywordMode_ = spsmDefault;

  // scanner
  PascalCompilerMode scanMode_ = pcmDelphi;
  bool scanNested_ = false;
  int lineLen_ = 0;
  PasTokenKind kind_ = PasTokenKind::Null;
  int wordLength_ = 0;
  bool atLineStart_ = true;
  // A block open at the line start was closed on this line in the ordinary way (the end of a
  // comment that began on an earlier line): later closes can no longer count for the line before.
  bool closedEarlierBlock_ = false;
  bool isAsmKeyword_ = false;
  bool isCaseLabel_ = false;
  bool keepAfterEqualOrColon_ = false;
  std::uint32_t flags_ = 0;
  PasLineCounters counters_;
  int lineStartNest_ = 0;
  int lineStartFold_ = 0;

  HighlighterAttributes* asmAttri_;
  HighlighterAttributes* commentAttri_;
  HighlighterAttributesModifier* ideDirectiveAttri_;
  HighlighterAttributes* identifierAttri_;
  HighlighterAttributes* keyAttri_;
  HighlighterAttributes* numberAttri_;
  HighlighterAttributes* spaceAttri_;
  HighlighterAttributes* stringAttri_;
  HighlighterAttributes* symbolAttri_;
  HighlighterAttributesModifier* caseLabelAttri_;
  HighlighterAttributes* directiveAttri_;
  std::unique_ptr<HighlighterAttributesModifier> ideDirectiveResult_;
  std::unique_ptr<HighlighterAttributesModifier> caseLabelResult_;
  std::array<std::unique_ptr<DividerDrawConfig>, 9> dividers_;
};

// The Pascal highlighter as the main window sets it up: its colours, pcmFPC with nested comments
// and the extended keywords.
[[nodiscard]] std::unique_ptr<CustomHighlighter> CreateWindowPas();
// Chooses a compiler mode the way the window's mode menu does (nested comments come back on);
// false for an unknown name. Names: fpc objfpc tp delphi gpc macpas.
bool SetPascalModeByName(CustomHighlighter& highlighter, std::string_view name);

}  // namespace ostrel
