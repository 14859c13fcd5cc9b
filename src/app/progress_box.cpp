/*
 * Shows a modal progress dialog for work that blocks the caller's thread, but only once the work
 * has outlasted a delay. The worker reports through Step, which also handles user input and
 * returns false after a cancel, or through Paint, which only redraws. Both rely on Advance to
 * create the dialog, limit how often it updates and set the bar. A cancel only sets a flag, so the
 * worker has to stop by itself.
 */
#include "app/progress_box.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <utility>

#include "app/main_window.h"
#include "app/translate.h"

namespace ostrel {

namespace {

int delayMs = 500;
int running = 0;  // boxes alive
// Between two looks at the desktop, while the box is up: often enough to feel immediate, rarely
// enough to cost nothing beside the work.
constexpr int kEventsEvery = 40;
constexpr int kBarSteps = 1000;

}  // namespace

// Escape and the title bar's close button are Cancel, and do nothing where Cancel is not offered.
class ProgressBox::Box : public QDialog {
 public:
  Box(QWidget* parent, std::function<bool()> cancel) : QDialog(parent), cancel_(std::move(cancel)) {}
  void reject() override {
    if (cancel_()) QDialog::reject();
  }

 private:
  std::function<bool()> cancel_;
};

int ProgressBox::Delay() { return delayMs; }

// Also affects boxes that are alive but not yet shown, since Advance reads the delay on every
// call.
void ProgressBox::SetDelay(int milliseconds) { delayMs = milliseconds; }

ProgressBox::ProgressBox(QWidget* parent, QString text, bool cancellable)
    : parent_(parent), text_(std::move(text)), cancellable_(cancellable) {
  // The delay counts from construction, not from the first report.
  clock_.start();
  ++running;
}

ProgressBox::~ProgressBox() { --running; }

bool ProgressBox::WorkRunning() { return running > 0; }

bool ProgressBox::Shown() const { return box_ != nullptr; }

void ProgressBox::Show() {
  box_ = std::make_unique<Box>(parent_.data(), [this] {
    if (!cancellable_) return false;
    cancelled_ = true;
    return true;
  });
  box_->setObjectName(QStringLiteral("ProgressBox"));
  box_->setWindowTitle(QLatin1String(kProgramTitle));
  // Step handles events in the middle of the work; modality keeps the user's input away from the
  // other windows meanwhile.
  box_->setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(box_.get());
  label_ = new QLabel(text_, box_.get());
  // A long file name wraps (or is cut at the edge) rather than widening the box past the screen.
  label_->setMinimumWidth(360);
  label_->setMaximumWidth(720);
  label_->setWordWrap(true);
  layout->addWidget(label_);
  bar_ = new QProgressBar(box_.get());
  bar_->setRange(0, kBarSteps);
  bar_->setValue(0);
  layout->addWidget(bar_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  cancel_ = new QPushButton(Tr("Cancel"), box_.get());
  cancel_->setObjectName(QStringLiteral("Cancel"));
  cancel_->setVisible(cancellable_);
  // Goes through reject, so the button and Escape share one path and one cancellable_ check.
  QObject::connect(cancel_, &QPushButton::clicked, box_.get(), [this] { box_->reject(); });
  buttons->addWidget(cancel_);
  layout->addLayout(buttons);
  box_->adjustSize();
  box_->show();
}

bool ProgressBox::Advance(qint64 done, qint64 total) {
  if (box_ == nullptr) {
    // Work that reports its end is not worth a new box. With a delay of 500, a call at 499 ms
    // shows nothing.
    if (clock_.elapsed() < delayMs || (total > 0 && done >= total)) return false;
    Show();
  } else if (sinceEvents_.isValid() && sinceEvents_.elapsed() < kEventsEvery) {
    return false;
  }
  if (total > 0) {
    bar_->setRange(0, kBarSteps);
    // Scaled in 64 bits before the cast, as byte counts can exceed an int: 3,000,000,000 of
    // 4,000,000,000 gives 750. The min keeps an overshoot at 1000.
    bar_->setValue(static_cast<int>(std::min(done, total) * kBarSteps / total));
  } else {
    // An unknown total: Qt draws the range 0 to 0 as a busy indicator.
    bar_->setRange(0, 0);
  }
  sinceEvents_.start();
  return true;
}

bool ProgressBox::Step(qint64 done, qint64 total) {
  if (cancelled_) return false;
  if (Advance(done, total)) QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers);
  // Read again because Cancel may have been pressed during processEvents.
  return !cancelled_;
}

void ProgressBox::Paint(qint64 done, qint64 total) {
  // Redraws at once without handling events, so no click on Cancel is taken here.
  if (Advance(done, total)) box_->repaint();
}

void ProgressBox::SetCancellable(bool value) {
  if (cancellable_ == value) return;
  cancellable_ = value;
  if (cancel_ != nullptr) cancel_->setVisible(value);
  // Lets the next Step or Paint through the 40 ms limit, so the change shows without waiting.
  sinceEvents_.invalidate();
}

void ProgressBox::SetText(const QString& text) {
  text_ = text;
  if (label_ != nullptr) label_->setText(text);
  sinceEvents_.invalidate();
}

}  // namespace ostrel
