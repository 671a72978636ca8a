// The banner's browser while the system's browser control is on trial. The
// banner navigates at once, at start-up; until the trial shows whether the
// control can show pages, that navigation waits. Then it goes on to the
// control, or to the browser that loads pages itself, and so does every
// later call.
#pragma once

#include <optional>
#include <string>

#include "online/banner.h"

namespace fetchora::online {

class ChoosingBannerBrowser : public IBannerBrowser {
 public:
  explicit ChoosingBannerBrowser(IBannerBrowser& fallback) : fallback_(fallback) {}

  // Navigations wait from now until settle().
  void beginTrial(IBannerBrowser& candidate);
  // The trial's outcome: the candidate is used from now on when it works,
  // otherwise it is forgotten. The last navigation that waited goes on.
  void settle(bool candidateWorks);
  bool trying() const { return state_ == State::Trying; }
  bool usesCandidate() const { return state_ == State::Candidate; }

  void navigate(const std::string& url) override;
  void fitBody() override { chosen().fitBody(); }
  std::string bodyOuterHtml() override { return chosen().bodyOuterHtml(); }
  std::string cookie() override { return chosen().cookie(); }
  void clearScratchList() override { chosen().clearScratchList(); }

 private:
  enum class State { Fallback, Trying, Candidate };
  // While the trial runs, the fallback answers (no document of the
  // banner completes meanwhile).
  IBannerBrowser& chosen() { return state_ == State::Candidate ? *candidate_ : fallback_; }

  IBannerBrowser& fallback_;
  IBannerBrowser* candidate_ = nullptr;
  State state_ = State::Fallback;
  std::optional<std::string> waiting_;
};

}  // namespace fetchora::online
