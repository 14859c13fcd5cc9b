/*
 * Turns the results of a highlighter into tab-separated text. The token and fold writers run the
 * same sequence: attach the highlighter to the text, make that text current, scan the invalid
 * lines, read line by line, detach. Output gathers in one string that goes to the sink once it
 * reaches kPiece and is then reused, so a sink has to copy whatever it wants to keep. The Format
 * variants are such sinks, joining the pieces into one string.
 */
#include "highlight/text_formats.h"

#include <cstdio>

#include "highlight/token_walk.h"

namespace ostrel {

void AppendEscaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : text) {
    // Where char is signed, bytes from 128 up would be negative and pass the `c < 32` test; as
    // unsigned values they are copied unchanged, which keeps UTF-8 text readable. Byte 27 becomes
    // \x1B: the high half gives 1, the low half 11, which is B.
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

namespace {

// What the writers collect before handing it on.
constexpr std::size_t kPiece = std::size_t{64} << 10;

void AppendNumber(std::string& out, long long value) {
  // The longest long long takes 20 characters with its sign, so the text and its final 0 byte
  // always fit.
  char buf[24];
  const int n = std::snprintf(buf, sizeof buf, "%lld", value);
  out.append(buf, static_cast<std::size_t>(n));
}

}  // namespace

void WriteTokens(CustomHighlighter& highlighter, TextBuffer& text, const TextSink& write) {
  std::string out;
  out.reserve(2 * kPiece);
  highlighter.AttachToText(text);
  highlighter.SetCurrentText(&text);
  highlighter.ScanInvalidLines();
  const int n = text.LineCount();
  for (int line = 0; line < n; ++line) {
    ForEachToken(highlighter, line, [&](const TokenInfo& t) {
      AppendNumber(out, line + 1);
      out += '\t';
      AppendNumber(out, t.start + 1);
      out += '\t';
      // A negative kind marks what follows a NUL byte in the line. If the scanner stops after the
      // "ab" of a line holding a, b, NUL, c, the rest is written at column 3 with "-" for kind and
      // attribute and \x00c as its text.
      if (t.kind < 0) {
        out += '-';
      } else {
        // Same choice as KindName, but appended directly, without building a string for each
        // token.
        const std::string_view name = highlighter.TokenKindName(t.kind);
        if (name.empty()) {
          AppendNumber(out, t.kind);
        } else {
          out += name;
        }
      }
      out += '\t';
      out += t.attribute != nullptr ? std::string_view(t.attribute->StorageName()) : std::string_view("-");
      out += '\t';
      AppendEscaped(out, t.text);
      out += '\n';
      // A token of megabytes goes out on its own rather than being copied on.
      if (out.size() >= kPiece) {
        write(out);
        out.clear();
      }
    });
  }
  highlighter.DetachFromText(text);
  if (!out.empty()) write(out);
}

std::string FormatTokens(CustomHighlighter& highlighter, TextBuffer& text) {
  std::string all;
  WriteTokens(highlighter, text, [&](std::string_view piece) { all += piece; });
  return all;
}

void WriteFolds(CustomFoldHighlighter& highlighter, TextBuffer& text, const TextSink& write) {
  std::string out;
  out.reserve(2 * kPiece);
  highlighter.AttachToText(text);
  highlighter.SetCurrentText(&text);
  highlighter.ScanInvalidLines();
  const int n = text.LineCount();
  for (int line = 0; line < n; ++line) {
    AppendNumber(out, line + 1);
    out += '\t';
    AppendNumber(out, highlighter.FoldEndLevel(line, {0, 0}));
    out += '\t';
    AppendNumber(out, highlighter.FoldMinLevel(line, {0, 0}));
    out += '\t';
    const auto list = highlighter.FoldNodeList(line);
    if (list->Nodes().empty()) out += '-';
    // Tracked apart from `out`, which may have been emptied in the middle of the line and so
    // cannot tell whether a node came before.
    bool first = true;
    for (const FoldNodeInfo& node : list->Nodes()) {
      if (!first) out += ' ';
      first = false;
      out += node.Actions.Has(FaOpen) ? "open:" : "close:";
      AppendNumber(out, node.BlockType);
      out += '@';
      AppendNumber(out, node.StartColumn);
      out += '-';
      AppendNumber(out, node.EndColumn);
      // Checked after each node as well as after each line, so a line with very many nodes does
      // not pile up in memory.
      if (out.size() >= kPiece) {
        write(out);
        out.clear();
      }
    }
    out += '\n';
    if (out.size() >= kPiece) {
      write(out);
      out.clear();
    }
  }
  highlighter.DetachFromText(text);
  if (!out.empty()) write(out);
}

std::string FormatFolds(CustomFoldHighlighter& highlighter, TextBuffer& text) {
  std::string all;
  WriteFolds(highlighter, text, [&](std::string_view piece) { all += piece; });
  return all;
}

std::string FormatAttributes(const CustomHighlighter& highlighter) {
  std::string out;
  char buf[32];
  for (int i = 0; i < highlighter.AttributeCount(); ++i) {
    const HighlighterAttributes* a = highlighter.AttributeAt(i);
    out += a->StorageName();
    // Eight hex digits with leading zeros keep the colours at a fixed width: clRed is written as
    // 000000FF. With the three tabs and the final 0 byte that takes 20 of the 32 bytes.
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
