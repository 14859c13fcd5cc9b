// The window's side of file encodings: View > Encoding, the status bar's encoding field, and the
// check before a save that every character fits the file's encoding.
#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

#include "app/document_file.h"
#include "app/editor_control.h"
#include "app/main_window.h"
#include "app/progress_box.h"
#include "app/text_encoding.h"
#include "app/translate.h"

namespace ostrel {

namespace {

const char kEncodingProperty[] = "encoding";
const char kHintProperty[] = "hint";
const char kImageProperty[] = "imageIndex";

// The encoding a View > Encoding item stands for.
std::optional<TextEncoding> EncodingOfItem(QObject* sender) {
  const auto* item = qobject_cast<QAction*>(sender);
  if (item == nullptr) return std::nullopt;
  bool ok = false;
  const int index = item->property(kEncodingProperty).toInt(&ok);
  const std::span<const TextEncoding> known = KnownEncodings();
  if (!ok || index < 0 || static_cast<size_t>(index) >= known.size()) return std::nullopt;
  return known[static_cast<size_t>(index)];
}

// Reading finds the byte order mark by itself: a reopen item stands for its encoding with or
// without one.
bool SameReading(const TextEncoding& a, const TextEncoding& b) { return a.form == b.form && a.table == b.table; }

}  // namespace

void MainWindow::CreateEncodingMenu(QMenu* menu, bool reopen) {
  auto* group = new QActionGroup(menu);
  group->setExclusive(true);
  const QString prefix = reopen ? QStringLiteral("mver") : QStringLiteral("mves");
  const std::span<const TextEncoding> known = KnownEncodings();
  for (size_t i = 0; i < known.size(); ++i) {
    const TextEncoding& encoding = known[i];
    // Reading finds a byte order mark by itself: UTF-8 with one is no second way to read.
    if (reopen && encoding.form == TextEncoding::Form::Utf8 && encoding.bom) continue;
    if (i > 0 && encoding.IsUnicode() != known[i - 1].IsUnicode()) menu->addSeparator();
    auto* item = new QAction(encoding.ShownName(), menu);
    item->setObjectName(prefix + encoding.Id());
    item->setToolTip(encoding.ShownName());
    item->setCheckable(true);
    item->setProperty(kEncodingProperty, static_cast<int>(i));
    item->setProperty(kHintProperty, QString());
    item->setProperty(kImageProperty, static_cast<int>(Image::None));
    group->addAction(item);
    menu->addAction(item);
    items_[item->objectName()] = item;
    connect(item, &QAction::triggered, this,
            [this, item, reopen] { RunCommand([&] { reopen ? mveReopenClick(item) : mveSaveClick(item); }); });
  }
}

// Opening View > Encoding marks the file's encoding in both lists.
void MainWindow::mvEncClick() {
  const TextEncoding& current = mText_->FileEncoding();
  for (const bool reopen : {true, false}) {
    QMenu* menu = Menu(reopen ? QStringLiteral("mveReopen") : QStringLiteral("mveSave"));
    if (menu == nullptr) continue;
    for (QAction* item : menu->actions()) {
      const std::optional<TextEncoding> encoding = EncodingOfItem(item);
      if (encoding) item->setChecked(reopen ? SameReading(*encoding, current) : *encoding == current);
    }
  }
  Item("mveReopen")->setEnabled(fileName_ != QLatin1String(kNoFileName) && QFileInfo(fileName_).isFile());
}

void MainWindow::mveReopenClick(QObject* sender) {
  const std::optional<TextEncoding> encoding = EncodingOfItem(sender);
  if (!encoding) return;
  if (fileName_ == QLatin1String(kNoFileName) || !QFileInfo(fileName_).isFile()) {
    toolkit_.PlainMessage(this, Tr("File %1 was not found").arg(fileName_));
    return;
  }
  // The text on screen is given up only when the user says so.
  if (textChanged_ && mText_->Modified() && !SaveWithQuestion()) return;
  const DiskIdentity identity = IdentityOf(fileName_);
  QString error;
  bool loaded = false;
  bool stopped = false;
  {
    // As slow as an open, and shown as one.
    ProgressBox progress(this, Tr("Opening %1 as %2").arg(fileName_, encoding->ShownName()));
    LoadHooks hooks;
    hooks.progress = [&](qint64 done, qint64 total) { return progress.Step(done, total); };
    loaded = LoadDocument(fileName_, *mText_, &error, &*encoding, hooks);
    stopped = !loaded && progress.Cancelled();
  }
  if (stopped) {
    AfterStoppedLoad(fileName_);
    return;
  }
  if (!loaded) {
    // The text stays as it was; a No to the save question gave up changes that are still there.
    if (mText_->Modified()) textChanged_ = true;
    const QString failure = Tr("File %1 could not be reopened: %2").arg(fileName_, error);
    SetStatus(failure);
    toolkit_.ErrorMessage(this, failure);
    UpdateCommandStates();
    return;
  }
  FileLoaded(identity);
  textChanged_ = false;
  if (windowTitle().endsWith(QLatin1Char('*'))) setWindowTitle(windowTitle().chopped(1));
  SetStatus(Tr("File %1 was reopened as %2").arg(fileName_, mText_->FileEncoding().ShownName()));
  UpdateCommandStates();
}

void MainWindow::mveSaveClick(QObject* sender) {
  const std::optional<TextEncoding> encoding = EncodingOfItem(sender);
  if (!encoding) return;
  const TextEncoding previous = mText_->FileEncoding();
  mText_->SetFileEncoding(*encoding);
  bool saved = false;
  if (fileName_.isEmpty() || fileName_ == QLatin1String(kNoFileName)) {
    saved = mfSaveAsClick(sender);
  } else {
    // Saved even when the text is unchanged: the file's bytes change.
    saved = SaveToFileName();
    if (saved) {
      textChanged_ = false;
      if (windowTitle().endsWith(QLatin1Char('*'))) setWindowTitle(windowTitle().chopped(1));
      SetStatus(Tr("File %1 was saved in %2").arg(fileName_, mText_->FileEncoding().ShownName()));
      UpdateCommandStates();
    }
  }
  if (!saved) mText_->SetFileEncoding(previous);
}

bool MainWindow::FitsFileEncoding() {
  const TextEncoding encoding = mText_->FileEncoding();
  const int line = FirstUnencodableLine(mText_->BytesView(), encoding);
  if (line == 0) return true;
  const QString question = Tr("Line %1 holds a character that %2 cannot hold, so the file cannot be saved in %2.\n\n"
                              "Save it as UTF-8 instead?")
                               .arg(line)
                               .arg(encoding.ShownName());
  // Enter keeps the file as it is; saving it in another encoding is asked for by name.
  if (toolkit_.Choice(this, question, Tr("Oops!"), {Tr("Save as UTF-8"), Tr("Cancel")}, 1) != Toolkit::Answer::Yes) {
    SetStatus(Tr("File %1 was not saved: line %2 does not fit %3").arg(fileName_).arg(line).arg(encoding.ShownName()));
    return false;
  }
  mText_->SetFileEncoding({});
  return true;
}

QString MainWindow::EncodingField() const { return encodingField_ != nullptr ? encodingField_->text() : QString(); }

void MainWindow::ShowFileEncoding() {
  const TextEncoding& encoding = mText_->FileEncoding();
  SetEncodingField(encoding.form == TextEncoding::Form::Bytes ? Tr("Binary file, shown as bytes")
                                                              : encoding.ShownName());
}

}  // namespace ostrel
