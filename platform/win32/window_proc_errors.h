// Exceptions thrown by the program's window procedures.
//
// An exception must not unwind through the system's code between
// DispatchMessageW (or SendMessageW, a modal loop) and the window procedure.
// The procedure therefore parks it here, per thread, and the platform call
// that led to the procedure throws it again once the system has returned.
#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <mutex>

namespace fetchora::win32 {

class WindowProcErrors {
 public:
  // Keeps the first exception of the calling thread; later ones are dropped
  // until it has been thrown again.
  void park(std::exception_ptr error);
  // Throws the calling thread's parked exception, if any.
  void rethrowParked();

 private:
  std::mutex mutex_;                                    // short sections only
  std::map<std::uint32_t, std::exception_ptr> parked_;  // by thread id
};

}  // namespace fetchora::win32
