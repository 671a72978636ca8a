// IAccessibility of the simulated desktop: client objects from the windows'
// behaviours, Chinese role texts, and a count of every call made.
#pragma once

#include <map>

#include "platform/accessibility.h"
#include "platform/sim/kernel.h"
#include "platform/sim/sim_windows.h"

namespace fetchora::sim {

class SimAccessibility : public platform::IAccessibility {
 public:
  SimAccessibility(Kernel& kernel, SimWindows& windows) : kernel_(kernel), windows_(windows) {}

  platform::HResult coInitialize() override;
  void coUninitialize() override;
  platform::HResult objectFromWindow(Hwnd h, std::int32_t objId,
                                     std::shared_ptr<platform::IAccObject>& out) override;
  platform::HResult objectFromPoint(Point p, std::shared_ptr<platform::IAccObject>& out,
                                    platform::AccVariant& childOut) override;
  std::string roleText(std::uint32_t role) override;
  void oleaccVersion(std::uint32_t& version, std::uint32_t& build) override;

  // Calls made on accessible objects and enumerators so far.
  std::uint64_t callCount() const { return calls_; }
  std::uint64_t objectFromWindowCount() const { return fromWindow_; }

 private:
  std::shared_ptr<platform::IAccObject> clientObject(Hwnd h);

  Kernel& kernel_;
  SimWindows& windows_;
  std::map<platform::ThreadId, int> comDepth_;
  std::uint64_t calls_ = 0;
  std::uint64_t fromWindow_ = 0;
};

}  // namespace fetchora::sim
