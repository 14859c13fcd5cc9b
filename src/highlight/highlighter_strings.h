// The translatable texts of the highlighters: attribute display names and their own dialog filters.
// They live in this one table so that a translator can replace them at start-up; attributes keep a
// reference to their entry, so a later translation shows without touching them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// One named object of this type exists per list row, and highlighters pass its address to
// AddAttribute, as with &str_attrcomment. Translating and resetting only assign to text and leave
// the object where it is, so such a pointer stays good as long as the object lives. Because text
// is a std::string, the initialiser of a static object in another source file can't count on
// finding it filled. Nothing locks it either, so a translation must not run while another thread
// reads the texts.
struct TranslatableString {
  // The preprocessor makes this from the variable's own name: str_attrkey has the id "str_attrkey"
  // and the key "highlighterstrings.str_attrkey". Renaming a row therefore changes its key, and
  // translations stored under the old one no longer match. The pointer refers to a string literal,
  // so nobody has to free it.
  const char* id;    // identifier; the translation key is "highlighterstrings." + id
  // For a filter row this holds a label, a bar and the patterns separated by semicolons, so a
  // translation has to keep the part after the bar. The batch and C++ highlighters pass a filter's
  // text, not the address of its entry, when they are constructed.
  std::string text;  // current (possibly translated) text
};

// clang-format off
#define OSTREL_HIGHLIGHTER_STRINGS(X) \
  X(str_attrannotation, "Annotation") \
  X(str_attrasp, "Asp") \
  X(str_attrassembler, "Assembler") \
  X(str_attrattributename, "Attribute Name") \
  X(str_attrattributevalue, "Attribute Value") \
  X(str_attrbrackets, "Brackets") \
  X(str_attrcaselabel, "Case label") \
  X(str_attrcdata, "CDATA") \
  X(str_attrcdatasection, "CDATA Section") \
  X(str_attrcomment, "Comment") \
  X(str_attrdatatype, "Data type") \
  X(str_attrdefaultpackage, "Default packages") \
  X(str_attrdirective, "Directive") \
  X(str_attrdoctype, "DOCTYPE") \
  X(str_attrdoctypesection, "DOCTYPE Section") \
  X(str_attrdocumentation, "Documentation") \
  X(str_attrelementname, "Element Name") \
  X(str_attrentityreference, "Entity Reference") \
  X(str_attrescapeampersand, "Escape ampersand") \
  X(str_attrevent, "Event") \
  X(str_attrexception, "Exception") \
  X(str_attrflags, "Flags") \
  X(str_attrfloat, "Float") \
  X(str_attrfunction, "Function") \
  X(str_attrhexadecimal, "Hexadecimal") \
  X(str_attridedirective, "IDE Directive") \
  X(str_attridentifier, "Identifier") \
  X(str_attrillegalchar, "Illegal char") \
  X(str_attrinvalidsymbol, "Invalid symbol") \
  X(str_attrkey, "Key") \
  X(str_attrmathmode, "Math Mode") \
  X(str_attrmeasurementunitvalue, "Measurement unit") \
  X(str_attrnamespaceattrname, "Namespace Attribute Name") \
  X(str_attrnamespaceattrvalue, "Namespace Attribute Value") \
  X(str_attrnonreservedkeyword, "Non-reserved keyword") \
  X(str_attrnumber, "Number") \
  X(str_attroctal, "Octal") \
  X(str_attroperator, "Operator") \
  X(str_attrplsql, "Reserved word (PL/SQL)") \
  X(str_attrpragma, "Pragma") \
  X(str_attrpreprocessor, "Preprocessor") \
  X(str_attrprevvalue, "Previous value") \
  X(str_attrprocessinginstr, "Processing Instruction") \
  X(str_attrreservedword, "Reserved word") \
  X(str_attrroundbracket, "Round Bracket") \
  X(str_attrsecondreservedword, "Second reserved word") \
  X(str_attrsection, "Section") \
  X(str_attrselectorvalue, "Selector") \
  X(str_attrspace, "Space") \
  X(str_attrsqlplus, "SQL*Plus command") \
  X(str_attrsquarebracket, "Square Bracket") \
  X(str_attrstring, "String") \
  X(str_attrsymbol, "Symbol") \
  X(str_attrsyntaxerror, "SyntaxError") \
  X(str_attrsystem, "System functions and variables") \
  X(str_attrtablename, "Table Name") \
  X(str_attrtexcommand, "TeX Command") \
  X(str_attrtext, "Text") \
  X(str_attrunknownword, "Unknown word") \
  X(str_attrvalue, "Value") \
  X(str_attrvariable, "Variable") \
  X(str_attrwhitespace, "Whitespace") \
  X(str_filterbatch, "MS-DOS Batch Files (*.bat;*.cmd)|*.bat;*.cmd") \
  X(str_filtercpp, "C++ Files (*.c,*.cpp,*.h,*.hpp,*.hh)|*.c;*.cpp;*.h;*.hpp;*.hh") \
  X(str_filtercss, "Cascading Stylesheets (*.css)|*.css") \
  X(str_filterhtml, "HTML Document (*.htm,*.html)|*.htm;*.html") \
  X(str_filterini, "INI Files (*.ini)|*.ini") \
  X(str_filterjava, "Java Files (*.java)|*.java") \
  X(str_filterjscript, "Javascript Files (*.js)|*.js") \
  X(str_filterlfm, "Form Files (*.lfm)|*.lfm") \
  X(str_filterpascal, "Pascal Files (*.pas,*.dpr,*.dpk,*.inc)|*.pas;*.dpr;*.dpk;*.inc") \
  X(str_filterperl, "Perl Files (*.pl,*.pm,*.cgi)|*.pl;*.pm;*.cgi") \
  X(str_filterphp, "PHP Files (*.php,*.php3,*.phtml,*.inc)|*.php;*.php3;*.phtml;*.inc") \
  X(str_filterpo, "Po Files (*.po)|*.po") \
  X(str_filterpython, "Python Files (*.py)|*.py") \
  X(str_filtersql, "SQL Files (*.sql)|*.sql") \
  X(str_filtertex, "TeX Files (*.tex)|*.tex") \
  X(str_filterunixshellscript, "UNIX Shell Scripts (*.sh)|*.sh") \
  X(str_filtervisualbasic, "Visual Basic Files (*.bas)|*.bas") \
  X(str_filterxml, "XML Document (*.xml,*.xsd,*.xsl,*.xslt,*.dtd)|*.xml;*.xsd;*.xsl;*.xslt;*.dtd")

// With extern this is a declaration only; without it each source file that includes the header
// would define the objects again and linking would fail. The macro brings its own semicolon, so
// the list expansion below takes none.
#define OSTREL_DECLARE_STRING(id, text) extern TranslatableString id;
// The same list is expanded again in the source file for the definitions and for the table of
// English texts, so a new row in the list is all that a new string needs.
OSTREL_HIGHLIGHTER_STRINGS(OSTREL_DECLARE_STRING)
#undef OSTREL_DECLARE_STRING
// clang-format on

// Replaces the text of every entry for which `lookup` (given the translation key) answers.
void TranslateHighlighterStrings(const std::function<std::optional<std::string>(std::string_view key)>& lookup);

// Puts back the English texts.
void ResetHighlighterStrings();

}  // namespace ostrel
