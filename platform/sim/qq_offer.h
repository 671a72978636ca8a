// A file or folder that a contact offers in a QQ chat window.
#pragma once

#include <cstdint>
#include <string>

namespace fetchora::sim {

struct OfferSpec {
  enum class Kind { File, Folder };
  enum class Result { Ok, Fail, Interrupt };
  // How QQ answers a click on the offer's "另存为".
  enum class Dialog { Normal, None, Late, OtherOwner, IgnoresClose };

  std::string name;
  Kind kind = Kind::File;
  std::uint64_t bytes = 1024;
  std::uint32_t transferMs = 2000;  // from the confirmed dialog to the end of the transfer
  Result result = Result::Ok;
  Dialog dialog = Dialog::Normal;
  std::uint32_t dialogMs = 0;  // delay of a Late dialog
  std::string dialogTitle = "另存为";
};

struct QqOffer {
  enum class State { Pending, Resume, Transferring };
  int id = 0;
  OfferSpec setup;
  State state = State::Pending;
  std::string target;  // where the transfer writes: the file, or the folder that receives a folder
  std::uint64_t transferEvent = 0;
  bool createFolders = false;  // saved through a folder dialog: QQ makes the folder if needed
  bool interrupted = false;    // a resumed transfer runs to its end
};

}  // namespace fetchora::sim
