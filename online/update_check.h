// The update check: a newer version reported by the banner page starts the
// update task, which asks the user, downloads the manifest and swaps in
// every file it lists.
#pragma once

#include <memory>
#include <string>

#include "online/online_settings.h"
#include "online/signature_check.h"
#include "online/update_architecture.h"
#include "online/update_host.h"

namespace fetchora::core {
struct Runtime;
}
namespace fetchora::platform {
class IThread;
}

namespace fetchora::online {

inline constexpr const char* kProductPagePath = "/product/Fetchora.html";

inline constexpr const char* kAskUpdateText = "当前有更新的版本，是否升级？";
inline constexpr const char* kSecurityHintText = "如果360等安全软件提示，请全部点允许，否则可能升级不成功！";
inline constexpr const char* kUpdatingText = "正在升级，请稍等片刻，软件会自动打开！";
inline constexpr const char* kManifestFailedText = "加载生成信息失败，请手动下载更新！";
inline constexpr const char* kFileFailedText = "有升级文件没有更新成功，请手动下载更新！";
inline constexpr const char* kNoPublisherText =
    "软件没有设置可信的升级发布者，无法自动升级，请手动下载更新！";

struct UpdateRun;

class Updater {
 public:
  // `verifier` null: the one MakePublisherVerifier gives for the settings.
  Updater(core::Runtime& rt, IUpdateHost& host, OnlineSettings settings,
          std::shared_ptr<ISignatureVerifier> verifier = nullptr);

  // UI thread. Removes the backups an earlier update made and could not
  // delete, and starts the update task when `NewVer` is higher than the own
  // version, no update task runs yet, no update failed or was refused since
  // the program started, and the last completed update was not made for
  // `NewVer` (a banner ahead of its files asks once). Without a trusted
  // publisher nothing is downloaded: the first such report since the
  // program started says so, later ones do nothing.
  void CheckUpdate(const std::string& NewVer);

  bool running() const;
  // Waits for the update task (program end, tests).
  void join();

 private:
  core::Runtime& rt_;
  IUpdateHost& host_;
  OnlineSettings settings_;
  std::shared_ptr<ISignatureVerifier> verifier_;
  std::shared_ptr<platform::IThread> task_;
  std::shared_ptr<UpdateRun> run_;  // the last update task's
  bool toldNoPublisher_ = false;
  bool toldInstalled_ = false;
};

}  // namespace fetchora::online
