/*
 * Holds the table of supported languages and answers lookups in it. The table is built once, on
 * the first call, and stays constant after that, so the pointers the two finders return stay valid
 * until the program ends and are not owned by the caller. One finder goes by the command-line
 * name, the other by a file's extension. Both walk the entries in order, but the first stops at
 * its first match while the second keeps its last, which makes the order of entries part of the
 * behaviour.
 */
#include "highlight/lang/registry.h"

#include <algorithm>
#include <string>

#include "highlight/lang/bat.h"
#include "highlight/lang/cpp.h"
#include "highlight/lang/css.h"
#include "highlight/lang/html.h"
#include "highlight/lang/ini.h"
#include "highlight/lang/java.h"
#include "highlight/lang/jscript.h"
#include "highlight/lang/lfm.h"
#include "highlight/lang/pas.h"
#include "highlight/lang/perl.h"
#include "highlight/lang/php.h"
#include "highlight/lang/po.h"
#include "highlight/lang/python.h"
#include "highlight/lang/sql.h"
#include "highlight/lang/tex.h"
#include "highlight/lang/unix_shell.h"
#include "highlight/lang/vb.h"
#include "highlight/lang/xml.h"

namespace ostrel {

namespace {

// Fills one Language from its parts. The name, caption and filter are stored as views, so their
// text must outlive the table, as string literals do; the two lists are taken by value and moved
// in. Leaving out the last two arguments makes a language without variants, whose setVariant is
// null and must be tested before a call.
Language Entry(std::string_view name, std::string_view caption, std::vector<std::string_view> extensions,
               std::string_view filter, std::unique_ptr<CustomHighlighter> (*create)() = nullptr,
               std::vector<std::string_view> variants = {},
               bool (*setVariant)(CustomHighlighter&, std::string_view) = nullptr) {
  Language l;
  l.name = name;
  l.caption = caption;
  l.extensions = std::move(extensions);
  l.filter = filter;
  l.create = create;
  l.variants = std::move(variants);
  l.setVariant = setVariant;
  return l;
}

}  // namespace

const std::vector<Language>& Languages() {
  // One entry per language, in the order in which Open tests the extensions.
  static const std::vector<Language> languages = {
      Entry("pas", "Pascal", {"pas", "pp", "dpr", "dpk"},
            "Pascal files (*.pas,*.pp,*.dpr,*.dpk,*.inc)|*.pas;*.pp;*.dpr;*.dpk;*.inc", CreateWindowPas,
            {"fpc", "objfpc", "tp", "delphi", "gpc", "macpas"}, SetPascalModeByName),
      Entry("cpp", "C/C++", {"c", "cc", "cpp", "h", "hpp", "hh", "asm"},
            "C++ files (*.c,*.cc,*.cpp,*.h,*.hpp,*.hh)|*.c;*.cc;*.cpp;*.h;*.hpp;*.hh", CreateWindowCpp),
      Entry("vb", "BASIC", {"bas", "vbs", "bb"}, "Basic files (*.bas,*.bb)|*.bas;*.bb", CreateWindowVb),
      Entry("sh", "Unix Shell", {"sh", "bat", "cmd", "rc"},
            "UNIX Shell scripts and WinCmd (*.sh,*.cmd,*.bat)|*.sh;*.cmd;*.bat", CreateWindowUnixShell),
      Entry("bat", "MS-DOS Batch", {"bat", "cmd"}, "MS-DOS Batch files (*.bat;*.cmd)|*.bat;*.cmd", CreateWindowBat),
      Entry("ini", "INI/INF", {"ini", "inf"}, "INI and INF files (*.ini, *.inf)|*.ini;*.inf", CreateWindowIni),
      Entry("lfm", "LFM/DFM", {"lfm", "dfm"}, "Form files (*.lfm,*.dfm)|*.lfm;*.dfm", CreateWindowLfm),
      Entry("java", "Java", {"java"}, "Java files (*.java)|*.java", CreateWindowJava),
      // No dialog lists JavaScript files; the highlighter keeps its own filter.
      Entry("js", "JScript", {"js"}, "", CreateWindowJs),
      Entry("perl", "Perl/CGI", {"pl", "pm", "cgi"}, "Perl files (*.pl,*.pm,*.cgi)|*.pl;*.pm;*.cgi", CreateWindowPerl),
      Entry("html", "HTML", {"html", "htm"}, "HTML documents (*.htm,*.html)|*.htm;*.html", CreateWindowHtml),
      Entry("xml", "XML", {"xml", "xsd", "xsl", "xslt", "dtd"},
            "XML documents (*.xml,*.xsd,*.xsl,*.xslt,*.dtd)|*.xml;*.xsd;*.xsl;*.xslt;*.dtd", CreateWindowXml),
      Entry("tex", "TeX", {"tex"}, "TeX files (*.tex)|*.tex", CreateWindowTex),
      Entry("python", "Python", {"py"}, "Python files (*.py)|*.py", CreateWindowPython),
      Entry("css", "CSS", {"css"}, "Cascading Stylesheets (*.css)|*.css", CreateWindowCss),
      Entry("php", "PHP", {"php", "php3", "phtml", "inc"},
            "PHP files (*.php,*.php3,*.phtml,*.inc)|*.php;*.php3;*.phtml;*.inc", CreateWindowPhp),
      Entry("sql", "SQL", {"sql"}, "SQL files (*.sql)|*.sql", CreateWindowSql, SqlVariants(), SetSqlVariant),
      Entry("po", "PO", {"po"}, "Файлы PO (*.po)|*.po", CreateWindowPo),
  };
  return languages;
}

// Matches the command-line name exactly: "pas" is found, while "PAS" and the caption "Pascal" give
// null.
const Language* FindLanguage(std::string_view name) {
  for (const Language& l : Languages()) {
    if (l.name == name) return &l;
  }
  return nullptr;
}

// Works on the text after the last dot of the last path part: "src/Run.BAT" becomes "Run.BAT",
// then "bat".
const Language* LanguageForFileName(std::string_view fileName) {
  size_t slash = fileName.find_last_of('/');
  std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  size_t dot = base.find_last_of('.');
  // The directory was cut off first so that a dot in it does not count: "conf.d/makefile" has no
  // extension and gives null.
  if (dot == std::string_view::npos) return nullptr;
  std::string ext(base.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  const Language* found = nullptr;
  // There is no early exit, so a later entry replaces an earlier one. For "bat" the Unix Shell
  // entry matches first, then MS-DOS Batch, which is returned.
  for (const Language& l : Languages()) {
    if (std::find(l.extensions.begin(), l.extensions.end(), ext) != l.extensions.end()) found = &l;
  }
  return found;
}

}  // namespace ostrel
