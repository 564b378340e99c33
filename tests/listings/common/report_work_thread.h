// Runs the listings' long work (reports, Load 997/999) on a thread of its
// own, as the screens do, and counts how often it was asked to.
#pragma once

#include <functional>
#include <thread>

#include "listings/common/report_formatter.h"

namespace qvtest {

struct ReportWorkOnAThread {
  ReportWorkOnAThread() {
    qv::listings::setReportWorkRunner([this](const std::function<void()>& work) {
      ++runs;
      std::thread worker(work);
      worker.join();
    });
  }
  ~ReportWorkOnAThread() { qv::listings::setReportWorkRunner({}); }
  ReportWorkOnAThread(const ReportWorkOnAThread&) = delete;
  ReportWorkOnAThread& operator=(const ReportWorkOnAThread&) = delete;
  int runs = 0;
};

}  // namespace qvtest
