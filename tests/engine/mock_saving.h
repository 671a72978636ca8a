/*
 * Replaces the saving of offers with a gmock object, so that a test can script the answer to each
 * attempt and check which calls were made. Seen builds the usual answers for SaveFilePro.
 */
#pragma once

#include <gmock/gmock.h>

#include "engine/chat_window_scan.h"

namespace fetchora::engine::testing {

class MockSaving : public IOfferSaving {
 public:
  MOCK_METHOD(void, StartReply, (const std::vector<core::TSaveFile>&), (override));
  MOCK_METHOD(DialogSeen, SaveFilePro, (core::TSaveFile&, const ClickFacts&), (override));
  MOCK_METHOD(bool, SaveAllFolder, (std::vector<core::TSaveFile>&), (override));
  MOCK_METHOD(bool, dialogOpenFor, (platform::Hwnd), (override));
  MOCK_METHOD(void, closeDialogsOf, (platform::Hwnd), (override));
  MOCK_METHOD(bool, FitInOneFolder, (const std::vector<core::TSaveFile>&), (override));
  MOCK_METHOD(void, GiveUpOffer, (const core::TSaveFile&, const std::string&, bool), (override));
  MOCK_METHOD(void, GiveUpAgain, (const core::TSaveFile&, const std::string&), (override));
  MOCK_METHOD(int, givenUpEarlier, (platform::Hwnd, const std::string&), (override));

  MockSaving() {
    // Without these defaults gmock would answer false, and a test that sets nothing up would see
    // every folder check and every save of all offers fail. dialogOpenFor keeps gmock's false.
    ON_CALL(*this, FitInOneFolder(::testing::_)).WillByDefault(::testing::Return(true));
    ON_CALL(*this, SaveAllFolder(::testing::_)).WillByDefault(::testing::Return(true));
  }
};

// What SaveFilePro answers for a dialog sum: a dialog that took its target,
// or none.
inline DialogSeen Seen(std::uint64_t found) {
  // Seen(5) is a dialog taken with the sum 5 and no message; Seen(0) is no dialog, with the
  // message as its reason.
  return found != 0 ? DialogSeen{DialogSeen::What::Taken, found, {}}
                    : DialogSeen{DialogSeen::What::NoDialog, 0, "未出现保存对话框"};
}

}  // namespace fetchora::engine::testing
