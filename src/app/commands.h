// The window's commands as rows of one table: what a command is (caption, shortcut, hint, image,
// handler) and where it shows (main menu, toolbar, context menu). The window makes one action per
// row and puts that action everywhere the row names, so a command's enabled, visible and checked
// states live in one place.
#pragma once

#include <QKeySequence>
#include <cstdint>

#include "app/icons.h"

class QAction;

namespace ostrel {

class MainWindow;

// The menu a row stands in; rows enter their menu in table order. `Bar` is the menu bar itself.
// `Highlight` is View > Syntax HighLight, whose items come from the languages; the items of
// `ReopenEncoding` and `SaveEncoding` (in View > Encoding) come from the known encodings.
enum class MenuId : std::uint8_t {
  None, Bar, File, Edit, Search, View, Font, Help, Highlight, Encoding, ReopenEncoding, SaveEncoding
};

// A place on the toolbar or in the context menu. Dividers stand between groups; `order` sorts
// within a group. `name` is the button's or item's own component name, which finds the row's
// action too. A toolbar `hint` replaces the row's hint on the button.
struct CommandPlace {
  const char* name = nullptr;  // null: not there
  int group = 0;
  int order = 0;
  const char* hint = nullptr;
};

// The property of a toolbar button that holds the hint it shows.
inline constexpr char kToolbarHintProperty[] = "toolbarHint";

enum CommandFlag : unsigned {
  kHidden = 1u << 0,     // never shown, or hidden until a command shows it
  kCheckable = 1u << 1,  // carries a check mark (or, on the toolbar, stays pressed)
  kChecked = 1u << 2,    // check mark on at start
};

// Runs the command; `sender` is the row's action. For a row that opens a submenu it runs when the
// submenu opens.
using CommandHandler = void (*)(MainWindow& window, QAction* sender);

struct Command {
  const char* name;  // component name, the object name of the row's action ("mfNew")
  const char* caption = kSeparator;
  MenuId menu = MenuId::None;   // where it stands in the main menu; None: not there
  MenuId opens = MenuId::None;  // the submenu the item opens, or the drop-down menu of its button
  QKeySequence shortcut{};
  const char* hint = "";
  Image image = Image::None;
  CommandHandler run = nullptr;
  unsigned flags = 0;
  CommandPlace toolbar{};
  CommandPlace popup{};

  static constexpr const char* kSeparator = "-";
};

}  // namespace ostrel
