// Pascal keywords: the words WordIsKeyword knows, and what each word of the scanner's table is
// (a keyword or an identifier, by where it stands) and does to the structure.
#include "highlight/lang/pas.h"

#include "highlight/lang/pas_internal.h"
#include "highlight/lang/pas_keywords.h"

namespace ostrel {

using namespace pasflag;
using namespace pas_internal;

// The FPC modes accept each listed word, Delphi drops those marked for FPC alone, and the
// remaining modes keep just those marked as everywhere. Where the word stands plays no part here.
bool PasHighlighter::WordIsKeyword(std::string_view word) const {
  const auto modes = kModeKeywordTable.Find(word);
  if (!modes) return false;
  switch (compilerMode_) {
    case pcmObjFPC:
    case pcmFPC: return true;
    case pcmDelphi: return *modes != KeywordModes::FpcOnly;
    default: return *modes == KeywordModes::Everywhere;
  }
}

// --- what the scanner's keywords are and do

PasTokenKind PasHighlighter::KeywordKind(KeywordId id) {
  constexpr PasTokenKind kKey = PasTokenKind::Key;
  constexpr PasTokenKind kIdent = PasTokenKind::Identifier;
  // IdentProc calls this with Run still on the first letter and wordLength_ set. `top` and
  // `brackets` are taken before the switch, so a branch that closes blocks has to ask TopType()
  // again to learn what is open now.
  const int top = TopType();
  const int brackets = Range().BracketLevel;
  auto on = [&](std::uint32_t f) { return (flags_ & f) != 0; };
  switch (id) {
    case KeywordId::Plain: return kKey;
    case KeywordId::RoutineDirective: return In(kRoutineDirectivePlaces, top) ? kKey : kIdent;
    case KeywordId::Read:
      // In `property Read: T read Read write Write;` only the lower-case words are keywords:
      // «property» and each accessor word set AfterPropertyAccess, so the name that follows is an
      // identifier, and NormalToken drops the flag after that name. A type after the colon is kept
      // out by AfterEqualOrColon.
      if (on(InProperty) && !on(AfterPropertyAccess | AfterEqualOrColon) && brackets == 0) {
        flags_ |= AfterPropertyAccess;
        return kKey;
      }
      return kIdent;
    case KeywordId::Index:
      return on(InProperty) && !on(AfterPropertyAccess | AfterEqualOrColon) && brackets == 0 ? kKey : kIdent;
    case KeywordId::PropertyOnly: return on(InProperty) ? kKey : kIdent;
    case KeywordId::Implements: return d4syntax_ && on(InProperty) ? kKey : kIdent;
    case KeywordId::D4: return d4syntax_ ? kKey : kIdent;
    case KeywordId::Extended: return extendedKeywordsMode_ ? kKey : kIdent;
    case KeywordId::String: return stringKeywordMode_ != spsmNone ? kKey : kIdent;
    case KeywordId::LongString: return stringKeywordMode_ == spsmDefault ? kKey : kIdent;
    case KeywordId::Enumerator: return top == BlkClassSection ? kKey : kIdent;
    case KeywordId::Default: return In(kClassLike, top) ? kKey : kIdent;
    case KeywordId::MessageFinal:
      return (top == BlkClass || top == BlkClassSection) &&
                     (flags_ & (InProperty | InRoutineHeader | InClassMember)) == InClassMember && brackets == 0
                 ? kKey
                 : kIdent;
    case KeywordId::Static:
      return (top == BlkClass || top == BlkClassSection) && !on(InProperty | AfterEqualOrColon | InRoutineHeader) &&
                     on(InClassMember | AfterClassMemberEnd) && brackets == 0
                 ? kKey
                 : kIdent;
    case KeywordId::Sealed:
      // Setting AtClassHeader makes NormalToken keep AfterClassHeader for one more token, so
      // `class sealed(TBase)` is still seen as a header at the bracket.
      if (on(AfterClassHeader) && brackets == 0 && top == BlkClass) {
        flags_ |= AtClassHeader;
        return kKey;
      }
      return kIdent;
    case KeywordId::Abstract:
      if (top != BlkClass && top != BlkClassSection) return kIdent;
      if (on(AfterClassHeader) && brackets == 0) {
        flags_ |= AtClassHeader;
        return kKey;
      }
      return on(InClassMember) ? kKey : kIdent;
    case KeywordId::Helper: return on(AtClassHeader) && brackets == 0 ? kKey : kIdent;
    case KeywordId::Constref: return on(InRoutineHeader) && brackets == 1 ? kKey : kIdent;
    case KeywordId::PackageItem: return top == BlkPackage ? kKey : kIdent;
    case KeywordId::Hint: {
      // A hint comes after the thing it marks: in `const Old = 1 deprecated;` the `=` has set
      // InDeclaration and the `1` has cleared AfterEqualOrColon. In `var Deprecated: Integer` no
      // declaration is under way yet, so the word is a name.
      const bool place = (In(kSections, top) && on(InDeclaration)) ||
                         (In(kClassLike, top) && on(InDeclaration | InClassMember)) || top == BlkRoutine ||
                         top == BlkUnitPart || top == BlkProgram;
      return place && !on(InProperty | AfterEqualOrColon | InRoutineHeader) && brackets == 0 ? kKey : kIdent;
    }
    case KeywordId::Strict:
      return In(kClassLike, top) && (!SkippingToLineEnd() || IsCollectingNodes()) &&
                     StrictFollowedBySection(Run + wordLength_)
                 ? kKey
                 : kIdent;
    case KeywordId::If: StartPascalBlock(BlkIfThen, top == BlkCase || top == BlkIfThen); return kKey;
    case KeywordId::Then: {
      // The block opened by «if» covers the condition. It is exchanged for a new one here, so the
      // block that stays open starts at «then».
      if (top == BlkIfThen) EndPascalBlock();
      const int now = TopType();
      StartPascalBlock(BlkIfThen, now == BlkCase || now == BlkIfThen);
      return kKey;
    }
    case KeywordId::Do:
      if (top == BlkFor || top == BlkWhile || top == BlkWith) {
        EndPascalBlock();
        StartPascalBlock(top);
      }
      return kKey;
    case KeywordId::For: StartPascalBlock(BlkFor); return kKey;
    case KeywordId::While: StartPascalBlock(BlkWhile); return kKey;
    case KeywordId::With: StartPascalBlock(BlkWith); return kKey;
    case KeywordId::Repeat: StartPascalBlock(BlkRepeat); return kKey;
    case KeywordId::Until:
      // `repeat if A then B until C` has no `;` to end the «if», so «until» ends open statements
      // itself before it looks for the «repeat».
      CloseStatementBlocks();
      UnwindTo(BlkRepeat);
      if (TopType() == BlkRepeat) EndPascalBlock();
      return kKey;
    case KeywordId::Case:
      // The «case» of a variant record opens no block: the record's single «end» closes both, and
      // a block here would take that «end» for itself.
      if (In(kCodeBlocks, top) || top == BlkUnitPart) StartPascalBlock(BlkCase);
      return kKey;
    case KeywordId::Of:
      if (on(AfterClassHeader) && top == BlkClass && brackets == 0) {
        // «class of»: no class after all. The `;` that ends the declaration closes the stand-in
        // block with the fold level the class block raised. One block takes the place of another,
        // so the line closes nothing: the nest minimum stays where it was.
        const std::int32_t nestMin = Range().NestMinDepth;
        Range().Pop(false);
        Range().Push(BlkUses, false);
        Range().NestMinDepth = nestMin;
      } else if (top == BlkCase) {
        EndPascalBlock();
        StartPascalBlock(BlkCase);
        flags_ |= AtCaseLabel;
      }
      return kKey;
    // An «else» belongs to the nearest «if» still without one. In `if A then if B then X else Y
    // else Z` the first «else» turns B's block into BlkIfElse; the second closes that block in the
    // loop and so reaches A's. BlkIfThen is not in the loop's set, or the «if» being looked for
    // would be closed too.
    case KeywordId::Else: {
      while (In(kBodyStatements, TopType())) EndPascalBlockLastLine();
      const int now = TopType();
      if (now == BlkIfThen) {
        EndPascalBlock();
        StartPascalBlock(BlkIfElse);
      } else if (now == BlkCase) {
        // With no «if» left open this is the «else» of a «case». It is marked as a label here
        // because after `1: X else` no `;` has set AtCaseLabel.
        isCaseLabel_ = true;
        StartPascalBlock(BlkCaseElse);
      }
      return kKey;
    }
    case KeywordId::Otherwise:
      while (In(kStatementBlocks, TopType())) EndPascalBlockLastLine();
      if (TopType() == BlkCase) {
        StartPascalBlock(BlkCaseElse);
        isCaseLabel_ = true;
      }
      return kKey;
    case KeywordId::Try:
      if (In(kCodeBlocks, top) || top == BlkUnitPart) StartPascalBlock(BlkTry);
      return kKey;
    case KeywordId::ExceptFinally:
      CloseStatementBlocks();
      UnwindTo(BlkTry);
      // The handler's block is opened inside BlkTry, which stays open; EndKeyword closes the two
      // together.
      if (TopType() == BlkTry) StartPascalBlock(BlkExcept);
      return kKey;
    case KeywordId::Begin:
      if (!on(InInterfacePart | InImplementationPart)) flags_ |= InImplementationPart;
      Range().BracketLevel = 0;
      EnsureSectionsClosed();
      // Asked again after the sections are closed: in `procedure P; var X: T; begin` the top was
      // the «var» section and is the routine only now. BlkRoutineBegin is what lets «end» close
      // the routine too.
      StartPascalBlock(TopType() == BlkRoutine ? BlkRoutineBegin : BlkBegin);
      return kKey;
    case KeywordId::End: return EndKeyword();
    case KeywordId::Asm:
      flags_ |= InAsm;
      // Keeps the word itself a keyword: InAsm is already set and would make ReportedKind call it
      // Asm.
      isAsmKeyword_ = true;
      EnsureSectionsClosed();
      StartPascalBlock(BlkAsm);
      return kKey;
    case KeywordId::VarConst:
    case KeywordId::Label:
    case KeywordId::Type:
      // «var» and «const» inside brackets are parameter modifiers, and «type» after `=`, as in
      // `TNew = type Integer`, makes a new type, so neither opens a section.
      if ((id == KeywordId::Label || brackets == 0) && In(kDeclarationPlaces, top) &&
          (id != KeywordId::Type || !on(AfterEqualOrColon))) {
        EnsureSectionsClosed();
        StartPascalBlock(TopType() == BlkRoutine ? BlkLocalSection : BlkSection);
        if (id == KeywordId::Type) flags_ |= InTypeSection;
      }
      return kKey;
    case KeywordId::Resourcestring:
      if (top == BlkSection) EndPascalBlockLastLine();
      StartPascalBlock(BlkSection);
      return kKey;
    case KeywordId::Routine:
    case KeywordId::Operator:
      // After `=` or `:` the word starts a procedural type, as in `TProc = procedure(X: T);`,
      // which has no body and opens no block. Its parameters are still a header, so
      // InRoutineHeader is set outside this test.
      if (!on(AfterEqualOrColon)) {
        Range().BracketLevel = 0;
        CloseUnfinishedCode();
        EnsureSectionsClosed();
        const int now = TopType();
        if (on(InImplementationPart) && !In(kClassLike, now)) StartPascalBlock(BlkRoutine);
        if (id == KeywordId::Routine && In(kClassLike, now)) flags_ |= InClassMember;
      }
      if (id == KeywordId::Routine) flags_ |= InRoutineHeader;
      return kKey;
    case KeywordId::Forward:
      // No body follows, so the routine's block ends here; left open, it would take the next
      // «begin» as its body.
      if (top == BlkRoutine) EndPascalBlock(true);
      return kKey;
    case KeywordId::Property:
      flags_ |= InProperty | AfterPropertyAccess;
      if (In(kClassLike, top)) flags_ |= InClassMember;
      return kKey;
    case KeywordId::Class:
      if (brackets == 0 && on(AfterEqual)) {
        flags_ |= AtClassHeader;
        StartPascalBlock(BlkClass);
        // AfterEqual lasts until a `;`, so it is cleared once used: otherwise the «class» of a
        // `class function` as first member would open a second class block.
        flags_ &= ~(AfterEqual | InDeclaration);
      }
      return kKey;
    case KeywordId::Object:
    case KeywordId::ClassLike:
      if (brackets == 0 && on(AfterEqualOrColon)) {
        flags_ |= AtClassHeader;
        StartPascalBlock(BlkClass);
        if (id == KeywordId::Object) flags_ &= ~(AfterEqual | InDeclaration);
      }
      return kKey;
    case KeywordId::Interface:
      if (brackets == 0 && on(AfterEqualOrColon)) {
        flags_ |= AtClassHeader;
        StartPascalBlock(BlkClass);
      } else if (!on(AfterEqualOrColon | InInterfacePart | InImplementationPart)) {
        CloseUnfinishedCode();
        EnsureSectionsClosed();
        if (TopType() == BlkUnitPart) EndPascalBlockLastLine();
        StartPascalBlock(BlkUnitPart);
        flags_ |= InInterfacePart;
      }
      return kKey;
    case KeywordId::UnitPart:
      Range().BracketLevel = 0;
      CloseUnfinishedCode();
      EnsureSectionsClosed();
      if (TopType() == BlkUnitPart) EndPascalBlockLastLine();
      StartPascalBlock(BlkUnitPart);
      flags_ &= ~InInterfacePart;
      flags_ |= InImplementationPart;
      return kKey;
    case KeywordId::Unit:
      if (top == BlkFile) StartPascalBlock(BlkUnit);
      return kKey;
    case KeywordId::Program:
      flags_ &= ~InInterfacePart;
      flags_ |= InImplementationPart;
      if (top == BlkFile) StartPascalBlock(BlkProgram);
      return kKey;
    case KeywordId::Package:
      if (top != BlkFile) return kIdent;
      StartPascalBlock(BlkPackage);
      return kKey;
    case KeywordId::Uses:
      if (In(kUsesPlaces, top)) StartPascalBlock(BlkUses);
      return kKey;
    case KeywordId::Record:
      StartPascalBlock(BlkRecord);
      flags_ &= ~InDeclaration;
      if (scanMode_ == pcmDelphi) {
        flags_ |= AtClassHeader;
        flags_ &= ~AfterEqual;
      }
      return kKey;
    case KeywordId::Packed:
      // NormalToken would drop AfterEqualOrColon after this word; keeping it lets the type word in
      // `= packed object` still see the `=`.
      if (on(AfterEqualOrColon) && !on(InProperty) && brackets == 0) keepAfterEqualOrColon_ = true;
      return kKey;
    case KeywordId::Visibility:
      flags_ &= ~(InClassMember | InDeclaration);
      if (In(kClassLike, top)) {
        if (top == BlkClassSection) EndPascalBlockLastLine();
        StartPascalBlock(BlkClassSection);
      }
      return kKey;
  }
  return kIdent;
}

PasTokenKind PasHighlighter::EndKeyword() {
  // After `@` the word is a label such as `@end` in assembler, so it ends nothing.
  if (Run >= 1 && Line[Run - 1] == '@') return PasTokenKind::Key;
  flags_ &= ~(InAsm | InClassMember);
  Range().BracketLevel = 0;
  const int word = wordLength_;
  // These statements end before the word, so they are closed with a word length of 0; the length
  // is put back for the block that «end» itself closes.
  wordLength_ = 0;
  CloseStatementBlocks();
  wordLength_ = word;
  int top = TopType();
  switch (top) {
    case BlkBegin:
      EndPascalBlock();
      if (TopType() == BlkProgram) EndPascalBlock();
      // A loop whose body was this block is over, but an «if» stays open, since an «else» may
      // still follow; kBodyStatements leaves it out for that reason.
      wordLength_ = 0;
      while (In(kBodyStatements, TopType())) EndPascalBlock(true);
      wordLength_ = word;
      break;
    case BlkRoutineBegin:
    case BlkAsm:
      EndPascalBlock();
      if (TopType() == BlkRoutine) EndPascalBlock();
      break;
    case BlkUnitPart:
      EndPascalBlockLastLine();
      if (TopType() == BlkUnit) EndPascalBlock();
      break;
    case BlkUnit:
    case BlkRecord:
    case BlkTry:
    case BlkPackage: EndPascalBlock(); break;
    case BlkExcept:
      EndPascalBlock();
      if (TopType() == BlkTry) EndPascalBlock();
      break;
    case BlkCaseElse:
    case BlkCase:
      if (top == BlkCaseElse) EndPascalBlock();
      if (TopType() == BlkCase) EndPascalBlock();
      // The `;` before «end» has set this flag. With it cleared, NormalToken does not mark «end»
      // as a label.
      flags_ &= ~AtCaseLabel;
      break;
    default:
      // The visibility section lies on top of its class, so it goes first. Back in a declaration
      // section, the type declaration still runs to its `;`, which lets a hint follow «end».
      if (top == BlkClassSection) EndPascalBlockLastLine();
      top = TopType();
      if (top == BlkClass || top == BlkRecord) EndPascalBlock();
      top = TopType();
      if (In(kSections, top)) flags_ |= InDeclaration;
      break;
  }
  return PasTokenKind::Key;
}

// Looks past blanks and comments, over as many lines as needed, for «private» or «protected» as a
// whole word. `strict { a` followed by the line `b } private` gives true, since the depth counters
// outlive the line. If the text runs out or another word comes first, the answer is false.
bool PasHighlighter::StrictFollowedBySection(int from) const {
  const TextBuffer* text = CurrentText();
  std::string_view line(Line, static_cast<size_t>(lineLen_));
  int lineIndex = LineIndex();
  size_t pos = static_cast<size_t>(from);
  int braces = 0;
  int parens = 0;
  for (;;) {
    while (pos < line.size()) {
      const char c = line[pos];
      const char next = pos + 1 < line.size() ? line[pos + 1] : 0;
      if (braces > 0) {
        if (c == '{' && scanNested_) ++braces;
        if (c == '}') --braces;
        ++pos;
        continue;
      }
      if (parens > 0) {
        if (c == '(' && next == '*' && scanNested_) {
          ++parens;
          pos += 2;
        } else if (c == '*' && next == ')') {
          --parens;
          pos += 2;
        } else {
          ++pos;
        }
        continue;
      }
      if (IsBlank1To32(c)) {
        ++pos;
      } else if (c == '{') {
        braces = 1;
        ++pos;
      } else if (c == '(' && next == '*') {
        parens = 1;
        pos += 2;
      } else if (c == '/' && next == '/') {
        pos = line.size();
      } else {
        for (std::string_view w : {std::string_view("private"), std::string_view("protected")}) {
          if (line.size() - pos >= w.size() && EqualsNoCase(line.substr(pos, w.size()), w)) {
            const size_t after = pos + w.size();
            if (after == line.size() || IsBlank1To32(line[after])) return true;
          }
        }
        return false;
      }
    }
    ++lineIndex;
    if (text == nullptr || lineIndex >= text->LineCount()) return false;
    line = text->Line(lineIndex);
    if (size_t nul = line.find('\0'); nul != std::string_view::npos) line = line.substr(0, nul);
    pos = 0;
  }
}

}  // namespace ostrel
