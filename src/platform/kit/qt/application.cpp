#include "platform/kit/qt/application.h"

#include <malloc.h>

#include <QTimer>
#include <QWidget>

#include "platform/kit/error_handler.h"

namespace qv::kit {

namespace {

// A window deleted can free a large file's table and list lines, most of
// them small blocks that the C library keeps for reuse: the program's
// memory would not shrink when the user closes the window. Once the
// deletions of the moment are done, the free memory goes back to the system.
void returnFreedMemorySoon() {
  static bool pending = false;
  if (pending) return;
  pending = true;
  QTimer::singleShot(200, [] {
    pending = false;
    malloc_trim(0);
  });
}

}  // namespace

KitApplication::KitApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KitApplication::notify(QObject* receiver, QEvent* event) {
  // Read before the event is delivered: a deferred delete ends the receiver.
  const bool windowDeleted = event->type() == QEvent::DeferredDelete && receiver->isWidgetType() &&
                             static_cast<QWidget*>(receiver)->isWindow();
  bool result = false;
  runGuarded([&] { result = QApplication::notify(receiver, event); });
  if (windowDeleted) returnFreedMemorySoon();
  return result;
}

}  // namespace qv::kit
