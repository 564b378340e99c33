// The application object of the desktop program: every event it delivers
// runs under the run-time error handler, so an exception that escapes a
// screen action is written to "error.log" and shown instead of ending the
// program.
#pragma once

#include <QApplication>

namespace qv::kit {

class KitApplication : public QApplication {
 public:
  KitApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace qv::kit
