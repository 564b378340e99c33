// Drives modal dialogs of a screen test without ever blocking on them.
//
// Steps run in order, each on the next visible top-level widget with the
// given object name, from the event loop of that dialog. A step must close
// its dialog; one that leaves it open fails the test and the dialog is
// closed. When a dialog a step waits for does not show within the time
// limit, whatever modal dialog is open is closed and the test fails, so a
// test can never hang on a modal dialog.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>

namespace qvtest {

class ModalScript {
 public:
  using Step = std::function<void(QWidget*)>;

  explicit ModalScript(int limitMs = 10000) : limitMs_(limitMs) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
  }
  ~ModalScript() {
    timer_.stop();
    EXPECT_TRUE(steps_.empty()) << steps_.size() << " dialog step(s) never ran; next: " << steps_.front().name;
  }
  ModalScript(const ModalScript&) = delete;
  ModalScript& operator=(const ModalScript&) = delete;

  // Adds a step for the next dialog of that name.
  ModalScript& then(const std::string& name, Step step) {
    steps_.push_back({name, std::move(step)});
    clock_.start();
    timer_.start();
    return *this;
  }
  bool done() const { return steps_.empty(); }

  static QWidget* visibleWindow(const std::string& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->objectName().toStdString() == name) return w;
    return nullptr;
  }

 private:
  struct Pending {
    std::string name;
    Step step;
  };

  static void closeModals() {
    while (QWidget* m = QApplication::activeModalWidget()) {
      if (auto* d = qobject_cast<QDialog*>(m)) d->reject();
      else m->close();
      if (QApplication::activeModalWidget() == m) break;
    }
  }

  void poll() {
    if (steps_.empty()) {
      timer_.stop();
      return;
    }
    QWidget* w = QApplication::activeModalWidget();
    // A selector waits for its choice without blocking the main window: it
    // is not modal, and is found by its name while no modal dialog is up.
    if (!w) w = qobject_cast<QDialog*>(visibleWindow(steps_.front().name));
    if (w && w->objectName().toStdString() == steps_.front().name) {
      Pending p = std::move(steps_.front());
      steps_.pop_front();
      clock_.start();
      p.step(w);
      if (w->isVisible()) {
        ADD_FAILURE() << "the step left dialog " << p.name << " open";
        closeModals();
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
      }
      return;
    }
    if (clock_.elapsed() > limitMs_) {
      ADD_FAILURE() << "dialog " << steps_.front().name << " did not show";
      steps_.clear();
      timer_.stop();
      closeModals();
    }
  }

  int limitMs_;
  QTimer timer_;
  QElapsedTimer clock_;
  std::deque<Pending> steps_;
};

// Makes line row (from 0) of a list current, as a click on it would.
inline void setCurrentLine(QAbstractItemView* list, int row) {
  ASSERT_NE(list, nullptr);
  list->setCurrentIndex(list->model()->index(row, 0));
}

}  // namespace qvtest
