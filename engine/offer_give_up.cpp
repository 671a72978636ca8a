/*
 * Ends an offer: its row is closed as failed before the contact and, for an unusable target, the
 * user are told.
 */
#include "engine/offer_give_up.h"

#include "replies/reply_messaging.h"

namespace fetchora::engine {

void GiveUpOffer(core::Runtime& rt, const core::TGlobalConfig& GCF, store::RecordStore& db,
                 const core::TSaveFile& offer, const std::string& why, bool unusableTarget) {
  core::AddLog(rt, "  SaveFile:" + offer.RevFile + "||接收失败:" + why, 1);
  // An offer with ID 0 has no row to close. A throw here leaves both messages unsent.
  if (offer.ID != 0) {
    db.SetOutcome(offer.ID, store::succed::kFailed);
    db.CloseRows({offer.ID});
  }
  replies::FinishReply(rt, GCF, offer.txHwd, offer.Nick, "", offer.RevFile, 0);
  if (unusableTarget) rt.notices.add("文件“" + offer.RevFile + "”接收失败：" + why);
}

}  // namespace fetchora::engine
