// Work the user waits for (opening, saving, exporting, finding what to replace) shows how far it
// is once it has taken half a second: a modal box with the work's name, a bar and, while stopping
// the work loses nothing, a Cancel button. Quicker work shows nothing, so no box flashes by.
//
// While the box is up, the work lets the desktop in between its steps, so the box paints and its
// Cancel answers; the window's own input waits behind the modal box. Timers wait until the work
// ends: the editor's background scanning would otherwise run in the middle of work that uses the
// same highlighter (an export) or the text (a save).
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace ostrel {

class ProgressBox {
 public:
  ProgressBox(QWidget* parent, QString text, bool cancellable = true);
  ProgressBox(const ProgressBox&) = delete;
  ProgressBox& operator=(const ProgressBox&) = delete;
  ~ProgressBox();

  // The work has done `done` of `total` (any unit; a total of 0 is not known). Shows the box once
  // the work has run for Delay() and is not done yet. False once the user cancelled.
  bool Step(qint64 done, qint64 total);
  // The same for work during which nothing else may run (the text changing under the editor):
  // the box is painted, but the desktop is not let in, so it takes no clicks until the next Step.
  void Paint(qint64 done, qint64 total);
  // Whether stopping still loses nothing; without it Cancel goes (and comes back with it). A box
  // shown takes the change, like a new text, at the next step.
  void SetCancellable(bool value);
  void SetText(const QString& text);

  [[nodiscard]] bool Shown() const;
  [[nodiscard]] bool Cancelled() const { return cancelled_; }

  // Whether some work with a box is under way (its box shown or not yet).
  [[nodiscard]] static bool WorkRunning();

  // How long work runs before its box shows, in milliseconds (half a second; tests shorten it).
  [[nodiscard]] static int Delay();
  static void SetDelay(int milliseconds);

 private:
  class Box;
  void Show();
  // Step and Paint: false when there is nothing to show yet (or not yet again).
  bool Advance(qint64 done, qint64 total);

  QPointer<QWidget> parent_;
  QString text_;
  bool cancellable_;
  bool cancelled_ = false;
  QElapsedTimer clock_;
  QElapsedTimer sinceEvents_;
  std::unique_ptr<Box> box_;
  QLabel* label_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace ostrel
