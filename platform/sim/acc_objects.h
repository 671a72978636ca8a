// IAccessible and IEnumVARIANT over an AccNode tree.
#pragma once

#include <functional>
#include <memory>

#include "platform/accessibility.h"
#include "platform/sim/acc_node.h"

namespace fetchora::sim {

// What every object of one window's tree shares.
struct AccWindowLink {
  std::function<platform::Point()> origin;  // the window's top-left on the screen
  std::function<bool()> alive;              // the window still exists
  std::function<void()> afterCall;          // counts a call (and may close the window)
};

class SimAccObject : public platform::IAccObject, public std::enable_shared_from_this<SimAccObject> {
 public:
  SimAccObject(AccNodePtr node, std::shared_ptr<AccWindowLink> link);

  platform::HResult childCount(std::int32_t& out) override;
  platform::HResult child(const platform::AccVariant& childId,
                          std::shared_ptr<platform::IAccObject>& out) override;
  platform::HResult stringProperty(std::int32_t propId, const platform::AccVariant& childId,
                                   std::string& out) override;
  platform::HResult role(const platform::AccVariant& childId, platform::AccVariant& out) override;
  platform::HResult location(const platform::AccVariant& childId, platform::AccLocation& out) override;
  std::shared_ptr<platform::IAccEnum> enumerator() override;

  const AccNodePtr& node() const { return node_; }

 private:
  // The node a child id names (self for 0 or empty); null for a bad id.
  AccNode* target(const platform::AccVariant& childId);
  // Runs one call: fails when the window is gone, counts it afterwards.
  template <typename F>
  platform::HResult call(F&& body);

  AccNodePtr node_;
  std::shared_ptr<AccWindowLink> link_;
};

class SimAccEnum : public platform::IAccEnum {
 public:
  SimAccEnum(AccNodePtr node, std::shared_ptr<AccWindowLink> link)
      : node_(std::move(node)), link_(std::move(link)) {}
  platform::HResult reset() override;
  platform::HResult next(platform::AccVariant& out) override;

 private:
  AccNodePtr node_;
  std::shared_ptr<AccWindowLink> link_;
  std::size_t pos_ = 0;
};

}  // namespace fetchora::sim
