/*
 * Lets long work run on a worker thread while the GUI thread keeps serving windows and the boxes
 * the work asks with. runOffGuiThread swaps ui() for a GuiThreadUi and installs an
 * application-wide input filter. It starts a QThread and turns a local QEventLoop until the
 * thread's finished signal quits it, then removes the filter and rethrows any exception the work
 * raised. Each GuiThreadUi method wraps its target's call in onGuiThread, which raises answering_
 * around the call so the filter lets input through to the box being shown.
 */
#include "parse/screens/gui_thread_ui.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <exception>

#include "parse/run/runner.h"
#include "platform/kit/qt/qt_ui.h"

namespace qv {

namespace {

// False without a QCoreApplication, so runOffGuiThread then runs the work in place.
bool onGuiThreadNow() {
  QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

// The widget an input event is for: the watched widget, or for the window
// the window system delivers to, the widget under the pointer or with the
// focus.
QWidget* inputTarget(QObject* watched, QEvent* event) {
  if (auto* widget = qobject_cast<QWidget*>(watched)) return widget;
  // A null target makes the filter drop the input event.
  if (!qobject_cast<QWindow*>(watched)) return nullptr;
  if (auto* mouse = dynamic_cast<QMouseEvent*>(event))
    return QApplication::widgetAt(mouse->globalPosition().toPoint());
  if (dynamic_cast<QKeyEvent*>(event)) return QApplication::focusWidget();
  return nullptr;
}

// Drops the user's input while a run works, except into the boxes the run
// itself opened (GuiThreadUi::answering) and the widgets that stop it (the
// meter's Cancel).
class InputWhileRunning : public QObject {
 public:
  explicit InputWhileRunning(const GuiThreadUi& forward) : forward_(forward) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // While a forwarded call is being answered, every event passes, so the box the worker asked
    // with takes clicks and keys.
    if (forward_.answering()) return QObject::eventFilter(watched, event);
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Wheel:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd: {
        const QWidget* target = inputTarget(watched, event);
        // Returning true eats the event: input reaches only widgets with the
        // kTakesInputWhileWorking property set, and input with no target is dropped.
        return !(target && target->property(kit::kTakesInputWhileWorking).toBool());
      }
      case QEvent::Close:
        // The window manager's close box: the run's windows stay until it ends.
        return event->spontaneous();
      default:
        return QObject::eventFilter(watched, event);
    }
  }

 private:
  // Held by reference; in runOffGuiThread the filter is declared after the GuiThreadUi, so it is
  // destroyed first.
  const GuiThreadUi& forward_;
};

}  // namespace

GuiThreadUi::GuiThreadUi(Ui& target) : target_(target), guiObject_(new QObject) {
  // Queued invocations on guiObject_ run in the application's thread; without an application it
  // stays on the constructing thread and every call goes direct.
  if (QCoreApplication* app = QCoreApplication::instance()) guiObject_->moveToThread(app->thread());
}

GuiThreadUi::~GuiThreadUi() { delete guiObject_; }

void GuiThreadUi::onGuiThread(const std::function<void()>& call) {
  // answer captures call and the caller's locals by reference; the blocking connection keeps this
  // frame alive until answer has run.
  auto answer = [&] {
    ++answering_;
    call();
    --answering_;
  };
  // A blocking queued call to the thread that is already running would deadlock, so the GUI thread
  // calls directly.
  if (QCoreApplication::instance() == nullptr || QThread::currentThread() == guiObject_->thread()) {
    answer();
    return;
  }
  // The worker waits here until the GUI thread's event loop, normally runOffGuiThread's local
  // loop, runs answer and it returns.
  QMetaObject::invokeMethod(guiObject_, answer, Qt::BlockingQueuedConnection);
}

void GuiThreadUi::alert(const std::string& text, const std::string& title) {
  onGuiThread([&] { target_.alert(text, title); });
}

bool GuiThreadUi::askYesNo(const std::string& title, const std::string& text, bool defaultAnswer) {
  bool answer = defaultAnswer;
  onGuiThread([&] { answer = target_.askYesNo(title, text, defaultAnswer); });
  return answer;
}

std::string GuiThreadUi::pickOpenFile(const std::string& title, const std::string& startFolder,
                                      const std::string& mask) {
  std::string answer;
  onGuiThread([&] { answer = target_.pickOpenFile(title, startFolder, mask); });
  return answer;
}

std::string GuiThreadUi::pickSaveFile(const std::string& title, const std::string& startFolder,
                                      const std::string& mask, const std::string& suggestedName) {
  std::string answer;
  onGuiThread([&] { answer = target_.pickSaveFile(title, startFolder, mask, suggestedName); });
  return answer;
}

std::string GuiThreadUi::pickFolder(const std::string& title, const std::string& startFolder) {
  std::string answer;
  onGuiThread([&] { answer = target_.pickFolder(title, startFolder); });
  return answer;
}

int GuiThreadUi::choose(const std::string& title, const std::string& text,
                        const std::vector<std::string>& options, int defaultIndex) {
  int answer = -1;
  onGuiThread([&] { answer = target_.choose(title, text, options, defaultIndex); });
  return answer;
}

std::optional<double> GuiThreadUi::askNumber(const std::string& title, const std::string& text, double initial,
                                             double minimum, double maximum) {
  std::optional<double> answer;
  onGuiThread([&] { answer = target_.askNumber(title, text, initial, minimum, maximum); });
  return answer;
}

std::optional<std::string> GuiThreadUi::askText(const std::string& title, const std::string& text,
                                                const std::string& initial, bool masked) {
  std::optional<std::string> answer;
  onGuiThread([&] { answer = target_.askText(title, text, initial, masked); });
  return answer;
}

void GuiThreadUi::notice(const std::string& title, const std::string& text, int milliseconds) {
  onGuiThread([&] { target_.notice(title, text, milliseconds); });
}

void GuiThreadUi::noticeInPassing(const std::string& title, const std::string& text, int milliseconds) {
  onGuiThread([&] { target_.noticeInPassing(title, text, milliseconds); });
}

void GuiThreadUi::setClipboardText(const std::string& text) {
  onGuiThread([&] { target_.setClipboardText(text); });
}

MeterId GuiThreadUi::openMeter(const std::string& caption, const std::string& message,
                               const std::string& statusText) {
  MeterId id = 0;
  onGuiThread([&] { id = target_.openMeter(caption, message, statusText); });
  return id;
}

void GuiThreadUi::closeMeter(MeterId id) {
  onGuiThread([&] { target_.closeMeter(id); });
}

void GuiThreadUi::setMeterValue(MeterId id, double percent) {
  onGuiThread([&] { target_.setMeterValue(id, percent); });
}

void GuiThreadUi::setMeterStatus(MeterId id, const std::string& text) {
  onGuiThread([&] { target_.setMeterStatus(id, text); });
}

std::function<bool()> GuiThreadUi::offerMeterCancel(MeterId id) {
  std::function<bool()> cancelled;
  // The function is made on the GUI thread, but the worker may call it to poll the meter's Cancel.
  onGuiThread([&] { cancelled = target_.offerMeterCancel(id); });
  return cancelled;
}

void runOffGuiThread(const std::function<void()>& work) {
  if (!onGuiThreadNow()) {
    work();
    return;
  }
  // forward is built from ui() before UiScope replaces it, so its target is the previous Ui and
  // not forward itself.
  GuiThreadUi forward(ui());
  UiScope scope(forward);
  InputWhileRunning filter(forward);
  QCoreApplication::instance()->installEventFilter(&filter);

  std::exception_ptr failure;
  QEventLoop loop;
  // An exception cannot cross threads; it is stored and rethrown on this thread after cleanup.
  QThread* worker = QThread::create([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
  });
  // Queued, so quit reaches the loop through the GUI thread's queue; a worker that finishes before
  // exec starts still ends the loop once it runs.
  QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
  worker->start();
  loop.exec();
  // The thread must be fully stopped before it is deleted.
  worker->wait();
  delete worker;
  // The filter is removed before rethrowing, so input works again even when the work failed.
  QCoreApplication::instance()->removeEventFilter(&filter);
  if (failure) std::rethrow_exception(failure);
}

void installDialogRunWork() { setDialogRunWork(&runOffGuiThread); }

}  // namespace qv
