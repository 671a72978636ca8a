#pragma once

#include <gmock/gmock.h>

#include "engine/chat_window_scan.h"

namespace fetchora::engine::testing {

class MockSaving : public IOfferSaving {
 public:
  MOCK_METHOD(void, StartReply, (const std::vector<core::TSaveFile>&), (override));
  MOCK_METHOD(std::uint64_t, SaveFilePro, (core::TSaveFile&), (override));
  MOCK_METHOD(void, SaveAllFolder, (std::vector<core::TSaveFile>&), (override));
  MOCK_METHOD(void, checkDialogsWith, (DialogCheck), (override));
  MOCK_METHOD(bool, dialogOpenFor, (platform::Hwnd), (override));
};

}  // namespace fetchora::engine::testing
