#include "platform/kit/qt/application.h"

#include "platform/kit/error_handler.h"

namespace qv::kit {

KitApplication::KitApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KitApplication::notify(QObject* receiver, QEvent* event) {
  bool result = false;
  runGuarded([&] { result = QApplication::notify(receiver, event); });
  return result;
}

}  // namespace qv::kit
