/*
 * Splits lines of JavaScript into tokens and opens or closes a fold block at each brace found
 * outside comments and strings. StartLine passes the line to the folding base class and fetches
 * the first token; NextToken then either continues an open block comment or picks a branch by the
 * first character. The scanners share Run, TokenPos and kind_ and depend on the zero character
 * that ends Line. The flag inComment_ crosses from line to line through LanguageState in the
 * current fold range: SaveLineState writes it there and RestoreLineState reads it back. When only
 * the state at the line end is wanted, text that cannot change it is jumped over in one step.
 */
#include "highlight/lang/jscript.h"

#include <array>
#include <cstring>
#include <string_view>

#include "highlight/keyword_table.h"

namespace ostrel {

namespace {

// Names the branch of NextToken that a first character leads to. One value can cover several
// characters, as String does for both kinds of quote.
enum class Handler : std::uint8_t {
  LineEnd,
  LineFeed,
  CarriageReturn,
  Space,
  Word,
  Number,
  String,
  Slash,
  Bracket,
  Percent,
  Ampersand,
  Star,
  Plus,
  Minus,
  Dot,
  Bar,
  Symbol,
  Unknown
};

// Later assignments override earlier ones: 10 and 13 are first marked as Space with the other
// control characters and then get their own handlers. Whatever is not named below keeps Unknown,
// such as '@' and the bytes from 128 up.
constexpr std::array<Handler, 256> kDispatch = [] {
  std::array<Handler, 256> t{};
  for (auto& h : t) h = Handler::Unknown;
  t[0] = Handler::LineEnd;
  for (int c = 1; c <= 32; ++c) t[c] = Handler::Space;
  t[10] = Handler::LineFeed;
  t[13] = Handler::CarriageReturn;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = Handler::Word;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = Handler::Word;
  t['_'] = Handler::Word;
  for (int c = '0'; c <= '9'; ++c) t[c] = Handler::Number;
  t['"'] = t['\''] = Handler::String;
  t['/'] = Handler::Slash;
  t['{'] = t['}'] = Handler::Bracket;
  t['%'] = Handler::Percent;
  t['&'] = Handler::Ampersand;
  t['*'] = Handler::Star;
  t['+'] = Handler::Plus;
  t['-'] = Handler::Minus;
  t['.'] = Handler::Dot;
  t['|'] = Handler::Bar;
  for (char c : std::string_view("!(),:;<=>?[]~")) t[static_cast<unsigned char>(c)] = Handler::Symbol;
  return t;
}();

constexpr Handler HandlerOf(char c) { return kDispatch[static_cast<unsigned char>(c)]; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// The characters at which the line state can change or a token begins that may hide such a
// character from the scanner: the line end, quotes, slashes and braces. No other token ever
// contains one of them, so a state scan may jump over everything else.
constexpr std::array<bool, 256> kStateStop = [] {
  std::array<bool, 256> t{};
  for (char c : std::string_view("\"'/{}")) t[static_cast<unsigned char>(c)] = true;
  // Ends the loop in SkipInertRun, which has no other check for the end of the text.
  t[0] = true;
  return t;
}();

// The characters of a word: letters, digits and the underscore.
constexpr std::array<bool, 256> kWordChar = [] {
  std::array<bool, 256> t{};
  // In ASCII a capital stands 32 places before its small letter: 'a' is 97 and 'A' is 65, so one
  // pass marks both.
  for (int c = 'a'; c <= 'z'; ++c) t[c] = t[c - 32] = true;
  t['_'] = true;
  for (int c = '0'; c <= '9'; ++c) t[c] = true;
  return t;
}();

constexpr bool IsWordChar(char c) { return kWordChar[static_cast<unsigned char>(c)]; }

// The three word lists; letter case counts. clang-format would give every word its own line.
// clang-format off
constexpr std::string_view kKeyWords[] = {
    "abstract", "async", "await", "boolean", "break", "byte", "callee", "case", "catch", "char", "class", "const",
    "constructor", "continue", "debugger", "default", "delete", "do", "double", "else", "enum", "export", "extends",
    "false", "final", "finally", "float", "for", "function", "goto", "if", "implements", "import", "in", "instanceof",
    "int", "interface", "long", "NaN", "native", "new", "null", "package", "private", "protected", "prototype",
    "public", "return", "short", "start", "static", "super", "switch", "synchronized", "this", "throw", "throws",
    "transient", "true", "try", "typeof", "var", "void", "while", "with"
};
constexpr std::string_view kNonReservedKeyWords[] = {
    "abs", "acos", "action", "alert", "align", "alinkColor", "All", "all", "Anchor", "anchor", "anchors", "appCodeName",
    "Applet", "applets", "appName", "appVersion", "Area", "Arguments", "arguments", "Array", "asin", "atan", "atan2",
    "back", "background", "bgColor", "big", "blink", "blur", "body", "bold", "Boolean", "border", "bottom", "Button",
    "call", "caller", "captureEvents", "ceil", "charAt", "charCodeAt", "Checkbox", "checked", "clear", "clearInterval",
    "clearTimeout", "click", "close", "closed", "color", "complete", "concat", "confirm", "cookie", "cos", "current",
    "Date", "defaultChecked", "defaultSelected", "defaultStatus", "defaultValue", "description", "display", "document",
    "domain", "E", "elements", "Embed", "embeds", "enabledPlugin", "encoding", "escape", "eval", "event", "exp",
    "fgColor", "filename", "FileUpload", "find", "fixed", "Float", "floor", "focus", "fontcolor", "fontsize", "Form",
    "form", "forms", "forward", "Frame", "frames", "fromCharCode", "Function", "getDate", "getDay", "getElementById",
    "getFullYear", "getHours", "getMilliseconds", "getMinutes", "getMonth", "getSeconds", "getTime",
    "getTimezoneOffset", "getUTCDate", "getUTCDay", "getUTCFullYear", "getUTCHours", "getUTCMilliseconds",
    "getUTCMinutes", "getUTCMonth", "getUTCSeconds", "getYear", "Global", "go", "handleEvent", "hash", "height",
    "Hidden", "History", "history", "home", "host", "hostname", "href", "hspace", "Image", "images", "index", "indexOf",
    "Infinity", "innerHeight", "innerWidth", "input", "isFinite", "isNaN", "italics", "java", "javaEnabled", "join",
    "lastIndexOf", "lastModified", "Layer", "layers", "left", "length", "Link", "link", "linkColor", "links", "LN10",
    "LN2", "Location", "location", "locationbar", "log", "LOG10E", "LOG2E", "logon", "lowsrc", "match", "Math", "max",
    "MAX_VALUE", "menubar", "method", "MimeType", "mimeTypes", "min", "MIN_VALUE", "moveBy", "moveTo", "name",
    "Navigator", "navigator", "NEGATIVE_INFINITY", "netscape", "next", "Null", "Number", "Object", "open", "opener",
    "Option", "options", "outerHeight", "outerWidth", "Packages", "pageX", "pageXOffset", "pageY", "pageYOffset",
    "parent", "parse", "parseFloat", "parseInt", "Password", "pathname", "personalbar", "PI", "platform", "Plugin",
    "plugins", "port", "POSITIVE_INFINITY", "pow", "previous", "print", "prompt", "protocol", "Radio", "random",
    "referrer", "refresh", "RegExp", "releaseEvents", "reload", "replace", "Reset", "reset", "resizeBy", "resizeTo",
    "reverse", "right", "round", "routeEvent", "screen", "scroll", "scrollbars", "scrollBy", "scrollTo", "search",
    "Select", "select", "selected", "selectedIndex", "self", "setDate", "setFullYear", "setHours", "setInterval",
    "setMilliseconds", "setMinutes", "setMonth", "setSeconds", "setTime", "setTimeout", "setUTCDate", "setUTCFullYear",
    "setUTCHours", "setUTCMilliseconds", "setUTCMinutes", "setUTCMonth", "setUTCSeconds", "setYear", "sin", "slice",
    "small", "sort", "split", "sqrt", "SQRT1_2", "SQRT2", "src", "status", "statusbar", "stop", "strike", "String",
    "style", "sub", "Submit", "submit", "substr", "substring", "suffixes", "sup", "tags", "taint", "taintEnabled",
    "tan", "target", "Text", "text", "Textarea", "title", "toGMTString", "toLocaleString", "toLowerCase", "toolbar",
    "top", "toSource", "toString", "toUpperCase", "toUTCString", "type", "Undefined", "undefined", "unescape",
    "untaint", "unwatch", "URL", "userAgent", "UTC", "value", "valueOf", "visibility", "vlinkColor", "vspace", "watch",
    "width", "Window", "window", "write", "writeln", "zIndex"
};
// The match is exact, so "onLoad" is an event while "onload" ends up as an identifier.
constexpr std::string_view kEventWords[] = {
    "onAbort", "onBlur", "onChange", "onClick", "onDblClick", "onError", "onFocus", "onKeyDown", "onKeyPress",
    "onKeyUp", "onLoad", "onMouseDown", "onMouseMove", "onMouseOut", "onMouseOver", "onMouseUp", "onReset", "onSelect",
    "onSubmit", "onUnload"
};
// clang-format on
static_assert(std::size(kKeyWords) == 65 && std::size(kNonReservedKeyWords) == 316 && std::size(kEventWords) == 20);

// Letter case counts: "Form" and "form" are two words, and "If" is an identifier.
constexpr auto kKeywordTable = MakeKeywordTable<CaseSensitive>(
    JoinKeywords(KeywordsOf(kKeyWords, JsTokenKind::Key), KeywordsOf(kNonReservedKeyWords, JsTokenKind::NonReservedKey),
                 KeywordsOf(kEventWords, JsTokenKind::Event)));

}  // namespace

// The brackets, numbers, non-reserved words and events are registered without a role. The styles
// set here are starting values that CreateWindowJs partly sets again.
JScriptHighlighter::JScriptHighlighter() {
  InitFoldHighlighter();
  bracketAttri_ = AddAttribute(&str_attrbrackets, str_attrbrackets.text);
  bracketAttri_->SetStyle({fsBold});
  commentAttri_ = AddAttribute(&str_attrcomment, str_attrcomment.text, RoleComment);
  commentAttri_->SetStyle({fsItalic});
  identifierAttri_ = AddAttribute(&str_attridentifier, str_attridentifier.text, RoleIdentifier);
  keyAttri_ = AddAttribute(&str_attrreservedword, str_attrreservedword.text, RoleKeyword);
  keyAttri_->SetStyle({fsBold});
  nonReservedKeyAttri_ = AddAttribute(&str_attrnonreservedkeyword, str_attrnonreservedkeyword.text);
  eventAttri_ = AddAttribute(&str_attrevent, str_attrevent.text);
  numberAttri_ = AddAttribute(&str_attrnumber, str_attrnumber.text);
  spaceAttri_ = AddAttribute(&str_attrspace, str_attrspace.text, RoleWhitespace);
  stringAttri_ = AddAttribute(&str_attrstring, str_attrstring.text, RoleString);
  symbolAttri_ = AddAttribute(&str_attrsymbol, str_attrsymbol.text, RoleSymbol);
  ConnectAttributes();
  SetDefaultFilter(str_filterjscript.text);
}

CharSet JScriptHighlighter::WordCharacters() const { return AlnumUnderscoreHighChars(); }

std::string JScriptHighlighter::SampleText() const {
  return "// Syntax highlighting\r\n"
         "function printNumber()\r\n"
         "{\r\n"
         "  var number = 1234;\r\n"
         "  var x;\r\n"
         "  document.write(\"The number is \" + number);\r\n"
         "  for (var i = 0; i <= number; i++)\r\n"
         "  {\r\n"
         "    x++;\r\n"
         "    x--;\r\n"
         "    x += 1.0;\r\n"
         "  }\r\n"
         "  i += @; // illegal character\r\n"
         "}\r\n"
         "body.onLoad = printNumber;";
}

// True once the filter differs from the one the constructor set, so an untouched default does not
// count as something to store.
bool JScriptHighlighter::IsDefaultFilterStored() const { return DefaultFilter() != str_filterjscript.text; }

std::string_view JScriptHighlighter::TokenKindName(int kind) const {
  // Indexed by the number of the token kind, so a name has to stand at the place of its kind.
  // There are twelve entries: 0 gives "Comment", 11 "Event", and 12 or a negative number an empty
  // view.
  static constexpr std::string_view kNames[] = {"Comment",        "Identifier", "Key",    "Null",    "Number",
                                                "Space",          "String",     "Symbol", "Bracket", "Unknown",
                                                "NonReservedKey", "Event"};
  return kind >= 0 && kind < static_cast<int>(std::size(kNames)) ? kNames[kind] : std::string_view{};
}

HighlighterAttributes* JScriptHighlighter::TokenAttribute() const {
  switch (kind_) {
    case JsTokenKind::Comment: return commentAttri_;
    case JsTokenKind::Identifier: return identifierAttri_;
    case JsTokenKind::Key: return keyAttri_;
    // The end of the line has no attribute; callers must expect a null pointer.
    case JsTokenKind::Null: return nullptr;
    case JsTokenKind::Number: return numberAttri_;
    case JsTokenKind::Space: return spaceAttri_;
    case JsTokenKind::String: return stringAttri_;
    case JsTokenKind::Symbol: return symbolAttri_;
    case JsTokenKind::Bracket: return bracketAttri_;
    // Unknown characters have no attribute of their own and are painted as identifiers, though
    // TokenKind() still tells them apart.
    case JsTokenKind::Unknown: return identifierAttri_;
    case JsTokenKind::NonReservedKey: return nonReservedKeyAttri_;
    case JsTokenKind::Event: return eventAttri_;
  }
  return nullptr;
}

LineState JScriptHighlighter::SaveLineState() {
  // The flag has to be in the range before the base class saves it. With the two lines swapped,
  // the saved state would carry the value from an earlier save.
  CurrentRange()->LanguageState = inComment_ ? 1 : 0;
  return CustomFoldHighlighter::SaveLineState();
}

void JScriptHighlighter::RestoreLineState(LineState state) {
  // The reverse order of SaveLineState: the base class brings the range back first, and only then
  // does LanguageState belong to this line. Any value other than 1 means that no comment is open.
  CustomFoldHighlighter::RestoreLineState(state);
  inComment_ = CurrentRange()->LanguageState == 1;
}

void JScriptHighlighter::ResetLineState() {
  CustomFoldHighlighter::ResetLineState();
  // inComment_ is a copy kept beside the fold range, so resetting the base class alone would leave
  // an old comment open.
  inComment_ = false;
}

void JScriptHighlighter::StartLine(std::string_view text, int line) {
  // Must come before NextToken, which reads Line and Run straight away. The first token is current
  // when this method returns.
  CustomFoldHighlighter::StartLine(text, line);
  NextToken();
}

void JScriptHighlighter::NextToken() {
  TokenPos = Run;
  // Inside a comment the table is not consulted, so braces and quotes there neither fold nor start
  // a string.
  if (inComment_) {
    // The zero is checked here because ScanComment would report an empty Comment token at the end
    // of the line, and the kind would not become Null while the comment stays open.
    if (Line[Run] == 0) {
      kind_ = JsTokenKind::Null;
    } else {
      ScanComment();
    }
    return;
  }
  // SkipInertRun returns false when Run already stands on a stop character, and the switch below
  // then handles that character as usual.
  if (SkippingToLineEnd() && SkipInertRun()) return;
  switch (HandlerOf(Line[Run])) {
    case Handler::LineEnd: kind_ = JsTokenKind::Null; break;
    case Handler::LineFeed:
      kind_ = JsTokenKind::Space;
      ++Run;
      break;
    case Handler::CarriageReturn:
      kind_ = JsTokenKind::Space;
      // Takes "\r\n" as one token and a lone "\r" as a token of one character.
      Run += Line[Run + 1] == '\n' ? 2 : 1;
      break;
    case Handler::Space:
      kind_ = JsTokenKind::Space;
      ++Run;
      while (HandlerOf(Line[Run]) == Handler::Space) ++Run;
      break;
    case Handler::Word: ScanWord(); break;
    case Handler::Number: ScanNumber(); break;
    case Handler::String: ScanString(); break;
    case Handler::Slash: ScanSlash(); break;
    case Handler::Bracket:
      // The token is complete before the block opens or closes: fold nodes take its columns.
      kind_ = JsTokenKind::Bracket;
      ++Run;
      // Run has already moved past the brace, so the character is read again through TokenPos.
      if (Line[TokenPos] == '{') {
        OpenFoldBlock(kBraceBlock, true, false);
      } else {
        CloseFoldBlock(true);
      }
      break;
    case Handler::Percent:
    case Handler::Star:
      kind_ = JsTokenKind::Symbol;
      Run += Line[Run + 1] == '=' ? 2 : 1;
      break;
    case Handler::Ampersand:
    case Handler::Plus:
    case Handler::Bar:
      // &&, ++ and || double the character; each also takes =.
      kind_ = JsTokenKind::Symbol;
      Run += Line[Run + 1] == Line[Run] || Line[Run + 1] == '=' ? 2 : 1;
      break;
    case Handler::Minus:
      kind_ = JsTokenKind::Symbol;
      // Besides "--" and "-=" this also keeps "->" together; before any other character the minus
      // stands alone.
      Run += Line[Run + 1] == '-' || Line[Run + 1] == '=' || Line[Run + 1] == '>' ? 2 : 1;
      break;
    case Handler::Dot:
      kind_ = JsTokenKind::Symbol;
      // Three dots make one token, while two dots give two tokens of one character. A digit after
      // the dot is not looked at, so ".5" becomes a symbol followed by the number 5.
      Run += Line[Run + 1] == '.' && Line[Run + 2] == '.' ? 3 : 1;
      break;
    case Handler::Symbol:
      kind_ = JsTokenKind::Symbol;
      ++Run;
      break;
    case Handler::Unknown:
      // Bytes 128 to 191 are themselves unknown characters, so a UTF-8 sequence stays whole.
      kind_ = JsTokenKind::Unknown;
      ++Run;
      while (HandlerOf(Line[Run]) == Handler::Unknown) ++Run;
      break;
  }
}

// Unlike a scanner, this passes over many tokens at once. For "x = 1; {" Run moves seven
// characters to the brace and the whole stretch is reported as one Identifier, with no keyword
// lookup. The kind must be something other than Null, or the line would seem to have ended before
// the brace was handled.
bool JScriptHighlighter::SkipInertRun() {
  while (!kStateStop[static_cast<unsigned char>(Line[Run])]) ++Run;
  // Nothing was skipped, so kind_ is left alone and the caller has to scan the stop character
  // itself.
  if (Run == TokenPos) return false;
  kind_ = JsTokenKind::Identifier;
  return true;
}

void JScriptHighlighter::ScanComment() {
  kind_ = JsTokenKind::Comment;
  for (;;) {
    const char* star = std::strchr(Line + Run, '*');
    if (star == nullptr) {
      // Without another star the rest of the text belongs to the comment. inComment_ stays true,
      // so the next line goes on from here.
      Run += static_cast<int>(std::strlen(Line + Run));
      return;
    }
    Run = static_cast<int>(star - Line) + 1;
    if (Line[Run] == '/') {
      ++Run;
      inComment_ = false;
      return;
    }
  }
}

void JScriptHighlighter::ScanWord() {
  const int start = Run;
  while (IsWordChar(Line[Run])) ++Run;
  // One lookup settles all three word lists, since the table stores the kind with the word:
  // "while" gives Key, "window" NonReservedKey and "onClick" Event. A word that is not found is an
  // Identifier.
  kind_ = kKeywordTable.Find(std::string_view(Line + start, static_cast<size_t>(Run - start)))
              .value_or(JsTokenKind::Identifier);
}

void JScriptHighlighter::ScanNumber() {
  kind_ = JsTokenKind::Number;
  // Tested before the decimal path, which would take just the 0 of "0x1F" and leave "x1F" to be
  // read as a word.
  if (Line[Run] == '0' && (Line[Run + 1] == 'x' || Line[Run + 1] == 'X')) {
    Run += 2;
    while (IsHexDigit(Line[Run])) ++Run;
    return;
  }
  ++Run;
  while (IsDigit(Line[Run])) ++Run;
  // The second test leaves a double dot out of the number: "1..2" yields "1" first. "1.5" passes
  // it and goes on to the digits after the dot.
  if (Line[Run] == '.' && Line[Run + 1] != '.') {
    ++Run;
    while (IsDigit(Line[Run])) ++Run;
  }
  // The sign belongs to the number only directly after the exponent letter: "2e-3" is one token,
  // but "2-3" is three.
  if (Line[Run] == 'e' || Line[Run] == 'E') {
    ++Run;
    if (Line[Run] == '+' || Line[Run] == '-') ++Run;
    while (IsDigit(Line[Run])) ++Run;
  }
}

void JScriptHighlighter::ScanString() {
  kind_ = JsTokenKind::String;
  const char quote = Line[Run];
  // A tripled quote opens the string with its third quote.
  if (Line[Run + 1] == quote && Line[Run + 2] == quote) Run += 2;
  for (;;) {
    const char c = Line[Run];
    // A string still open at the line end stops here. No state records it, so the next line starts
    // as ordinary code.
    if (c == 0 || c == '\n' || c == '\r') break;
    // Moving on before the test keeps the opening quote from closing its own string. For an empty
    // string Run goes from the first quote to the second and the loop ends.
    ++Run;
    if (Line[Run] == quote && Line[Run - 1] != '\\') break;
  }
  // Steps over the closing quote but not over the ending zero, which the following NextToken needs
  // in order to report Null.
  if (Line[Run] != 0) ++Run;
}

void JScriptHighlighter::ScanSlash() {
  switch (Line[Run + 1]) {
    case '*':
      // Set before ScanComment, which clears the flag again when the comment closes on this line.
      // Set afterwards, it would leave a finished comment open.
      inComment_ = true;
      Run += 2;
      ScanComment();
      break;
    case '/':
      kind_ = JsTokenKind::Comment;
      // Runs to the ending zero in one step, so braces and quotes behind "//" do not reach
      // NextToken. inComment_ stays false because this comment ends with its line.
      Run += static_cast<int>(std::strlen(Line + Run));
      break;
    case '=':
      kind_ = JsTokenKind::Symbol;
      Run += 2;
      break;
    default:
      kind_ = JsTokenKind::Symbol;
      ++Run;
      break;
  }
}

// Non-reserved words and events become bold only here, as the constructor gives them no style.
// Brackets are not touched and keep the constructor's bold without a colour of their own.
std::unique_ptr<CustomHighlighter> CreateWindowJs() {
  auto hl = std::make_unique<JScriptHighlighter>();
  hl->CommentAttri()->SetForeground(clGray);
  hl->CommentAttri()->SetStyle({fsItalic});
  hl->IdentifierAttri()->SetForeground(clGreen);
  hl->KeyAttri()->SetForeground(clNavy);
  hl->KeyAttri()->SetStyle({fsBold});
  hl->NonReservedKeyAttri()->SetForeground(clMaroon);
  hl->NonReservedKeyAttri()->SetStyle({fsBold});
  hl->EventAttri()->SetForeground(clTeal);
  hl->EventAttri()->SetStyle({fsBold});
  hl->NumberAttri()->SetForeground(clBlue);
  hl->SpaceAttri()->SetForeground(clSilver);
  hl->StringAttri()->SetForeground(clPurple);
  hl->SymbolAttri()->SetForeground(clNavy);
  return hl;
}

// Passes the object on under its own class rather than as the folding base class, and returns the
// walker's result unchanged.
int JScriptHighlighter::WalkLine(TokenReceiver* receiver) { return WalkLineOf(*this, receiver); }

}  // namespace ostrel
