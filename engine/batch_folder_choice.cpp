/*
 * Decides whether a batch can share one folder: each new offer's name must survive cleaning
 * unchanged, and the first offer's expanded folder must already be in normal form.
 */
#include "engine/batch_folder_choice.h"

#include <algorithm>

#include "core/naming_expand.h"
#include "core/naming_normal_path.h"
#include "core/naming_safe_name.h"
#include "core/text.h"

namespace fetchora::engine {

namespace {

// The name QQ gives the file in the chosen folder: the name as listed.
bool namedSafely(const core::TSaveFile& offer) {
  if (offer.resumed()) return true;
  // OfferedName keeps outer blanks, so they are judged too.
  const std::string& name = offer.OfferedName.empty() ? offer.RevFile : offer.OfferedName;
  return !name.empty() && core::SafePathElement(name) == name;
}

}  // namespace

bool OffersNamedForOneFolder(platform::IClock& clock, const std::vector<core::TSaveFile>& offers) {
  // Keeps front() below off an empty vector.
  if (offers.empty()) return true;
  if (!std::all_of(offers.begin(), offers.end(), namedSafely)) return false;
  const core::TSaveFile& first = offers.front();
  const std::string folder = core::ExpandTemplate(clock, first.SavePath, first);
  return core::NormalWindowsPath(folder) == folder;
}

}  // namespace fetchora::engine
