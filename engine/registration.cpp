#include "engine/registration.h"

#include <algorithm>
#include <stdexcept>

#include "core/text.h"
#include "core/window_snapshot.h"
#include "engine/offer_locator.h"
#include "engine/registration_nick.h"
#include "platform/codes.h"

namespace fetchora::engine {

namespace {

core::TSaveFile describeOffer(RegistrationContext& ctx, const core::TWinInfo& doHwd,
                              const std::shared_ptr<platform::IAccObject>& ChIAcc,
                              const platform::AccVariant& ChIVar, const std::string& FileName,
                              const std::string& ActName) {
  core::TSaveFile item;
  item.txHwd = doHwd.H;
  item.QQ = core::GetWindowQQ(ctx.rt, doHwd.H);
  item.RevFile = FileName;
  item.Action = ActName;
  item.ActPoint = ActionPoint(ctx.rt, doHwd.H, ChIAcc, ChIVar);
  item.Nick = TitleToNick(doHwd.N);
  item.SavePath = ctx.GCF.SavePath;
  return item;
}

// A new offer: an unfinished row of the same window and name means QQ shows
// the offer again; that row gives way to a new one. Rows of offers met
// earlier in this scan belong to other offers listed at the same time.
std::int32_t recordNew(store::RecordStore& db, const std::vector<core::TSaveFile>& scanned,
                       core::TSaveFile& item) {
  std::vector<std::int32_t> keep;
  for (const core::TSaveFile& offer : scanned)
    if (offer.ID != 0) keep.push_back(offer.ID);
  for (const store::RevRow& row : db.FindPendingOffer(item.txHwd, item.RevFile))
    if (std::find(keep.begin(), keep.end(), row.ID) == keep.end()) item.State = 1;
  return db.RecordOffer({item.txHwd, item.QQ, item.Nick, item.RevFile}, keep);
}

// A resumed transfer goes on in the file of the earlier, failed attempt.
std::int32_t reopenFailed(store::RecordStore& db, core::TSaveFile& item) {
  const std::optional<store::RevRow> earlier = db.FindFailedResume(item.QQ, item.RevFile);
  if (!earlier) return db.ReopenFailed(std::nullopt);
  item.SaveFile = earlier->File;
  return db.ReopenFailed(earlier->ID, item.txHwd);
}

}  // namespace

int AddRevArray(RegistrationContext& ctx, const core::TWinInfo& doHwd,
                const std::shared_ptr<platform::IAccObject>& ChIAcc, const platform::AccVariant& ChIVar,
                const std::string& FileName, const std::string& ActName, int isXuchuan) {
  ctx.HasFile = true;
  core::TSaveFile item = describeOffer(ctx, doHwd, ChIAcc, ChIVar, FileName, ActName);
  item.OfferKind = isXuchuan != 0 ? core::TSaveFile::Kind::Resume : core::TSaveFile::Kind::Save;
  core::AddLog(ctx.rt, "  RevFile:AddRev:::" + item.Nick + "||" + ActName + "||" + FileName, 0);
  if (core::Trim(item.Nick).empty() && core::Contains(ctx.GCF.SavePath, "昵称")) {
    core::AddLog(ctx.rt, "  RevFile:AddRev:::[" + item.Nick + "]||昵称作为路径不能为空", 0);
  }
  if (isXuchuan != 0) core::AddLog(ctx.rt, "  /续传", 0);
  // Without a database the offer is neither recorded nor saved in this scan.
  if (!ctx.db.isOpen()) return 1;
  item.ID = isXuchuan == 0 ? recordNew(ctx.db, ctx.WtFile, item) : reopenFailed(ctx.db, item);
  ctx.WtFile.push_back(std::move(item));
  return 1;
}

}  // namespace fetchora::engine
