#include "highlight/text_formats.h"

#include <cstdio>

#include "highlight/token_walk.h"

namespace ostrel {

void AppendEscaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default:
        if (c < 32 || c == 127) {
          out += "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += ch;
        }
    }
  }
}

std::string KindName(const CustomHighlighter& highlighter, int kind) {
  std::string_view name = highlighter.TokenKindName(kind);
  return name.empty() ? std::to_string(kind) : std::string(name);
}

std::string FormatTokens(CustomHighlighter& highlighter, TextBuffer& text) {
  std::string out;
  highlighter.AttachToText(text);
  highlighter.SetCurrentText(&text);
  highlighter.ScanInvalidLines();
  const int n = text.LineCount();
  for (int line = 0; line < n; ++line) {
    ForEachToken(highlighter, line, [&](const TokenInfo& t) {
      out += std::to_string(line + 1);
      out += '\t';
      out += std::to_string(t.start + 1);
      out += '\t';
      out += t.kind < 0 ? std::string("-") : KindName(highlighter, t.kind);
      out += '\t';
      out += t.attribute != nullptr ? t.attribute->StorageName() : std::string("-");
      out += '\t';
      AppendEscaped(out, t.text);
      out += '\n';
    });
  }
  highlighter.DetachFromText(text);
  return out;
}

std::string FormatFolds(CustomFoldHighlighter& highlighter, TextBuffer& text) {
  std::string out;
  highlighter.AttachToText(text);
  highlighter.SetCurrentText(&text);
  highlighter.ScanInvalidLines();
  const int n = text.LineCount();
  for (int line = 0; line < n; ++line) {
    out += std::to_string(line + 1);
    out += '\t';
    out += std::to_string(highlighter.FoldEndLevel(line, {0, 0}));
    out += '\t';
    out += std::to_string(highlighter.FoldMinLevel(line, {0, 0}));
    out += '\t';
    const auto list = highlighter.FoldNodeList(line);
    if (list->Nodes().empty()) out += '-';
    bool first = true;
    for (const FoldNodeInfo& node : list->Nodes()) {
      if (!first) out += ' ';
      first = false;
      out += node.Actions.Has(FaOpen) ? "open:" : "close:";
      out += std::to_string(node.BlockType);
      out += '@';
      out += std::to_string(node.StartColumn);
      out += '-';
      out += std::to_string(node.EndColumn);
    }
    out += '\n';
  }
  highlighter.DetachFromText(text);
  return out;
}

std::string FormatAttributes(const CustomHighlighter& highlighter) {
  std::string out;
  char buf[32];
  for (int i = 0; i < highlighter.AttributeCount(); ++i) {
    const HighlighterAttributes* a = highlighter.AttributeAt(i);
    out += a->StorageName();
    std::snprintf(buf, sizeof buf, "\t%08X\t%08X\t", a->Foreground(), a->Background());
    out += buf;
    std::string style;
    if (a->Style().Has(fsBold)) style += 'b';
    if (a->Style().Has(fsItalic)) style += 'i';
    if (a->Style().Has(fsUnderline)) style += 'u';
    if (a->Style().Has(fsStrikeOut)) style += 's';
    out += style.empty() ? "-" : style;
    out += '\n';
  }
  return out;
}

}  // namespace ostrel
