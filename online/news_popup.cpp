#include "online/news_popup.h"

#include "core/runtime.h"
#include "core/text.h"
#include "online/base64.h"

namespace fetchora::online {

std::optional<std::string> StrToTPicture(const std::string& text) {
  std::optional<std::string> bytes = DecodeBase64(core::Trim(text));
  if (!bytes || bytes->size() <= 1) return std::nullopt;
  // Data that is no JPEG image leaves the built-in picture in place.
  if (!bytes->starts_with("\xFF\xD8")) return std::nullopt;
  return bytes;
}

NewsPopup::NewsPopup(core::Runtime& rt, const OnlineSettings& settings, TPopParam& param,
                     INewsPopupWindow& window)
    : rt_(rt), param_(param), window_(window) {
  SetFormState();
  loaded_ = GetPopParam(rt, ServerUrl(settings, kPopPagePath), settings.PopPageTimeoutMs, param_);
  FillInnerPanel();
  // The window comes on the screen, below the work area, only with a page
  // to show; without one it is closed and never seen.
  if (loaded_)
    window_.moveTo(left_, top_);
  else
    window_.hide();
}

void NewsPopup::SetFormState() {
  window_.makeApplicationToolWindow();
  const platform::Rect area = window_.workArea();
  left_ = area.Right - kPopupWidth - 20;
  top_ = area.Bottom - 1;
  maxTop_ = top_ - kPopupHeight;
}

void NewsPopup::FillInnerPanel() {
  iUrl_ = param_.URL;
  window_.showTexts(param_.Title, param_.Content);
  if (auto picture = StrToTPicture(param_.Pic)) window_.showPicture(*picture);
}

void NewsPopup::Timer1Timer() {
  if (!loaded_) return;
  while (top_ > maxTop_) {
    top_ -= kSlideStepPixels;
    window_.moveTo(left_, top_);
    rt_.os.clock().sleep(kSlideWaitMs);
  }
  window_.finishSlide();
}

bool IsWebAddress(const std::string& url) {
  const std::string lower = core::LowerAscii(url);
  return lower.starts_with("http://") || lower.starts_with("https://");
}

void NewsPopup::OpenAndClose(const std::string& url) {
  // The address comes from the web server: only a web page is opened,
  // never a program or a file of this computer.
  const std::string address = core::Trim(url);
  if (!address.empty() && IsWebAddress(address))
    rt_.os.system().shellExecute(0, "Open", address, "", "", platform::sw::kShowNormal);
  else if (!address.empty())
    core::AddLog(rt_, "Pop: not a web address: " + address, 2);
  window_.hide();
}

void NewsPopup::iTitleClick() {
  OpenAndClose(iUrl_);
}

void NewsPopup::DxPngUIButton1Click() {
  OpenAndClose(param_.URL);
}

void NewsPopup::BtnCloseClick() {
  window_.hide();
}

}  // namespace fetchora::online
