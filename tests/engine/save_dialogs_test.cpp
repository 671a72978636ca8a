// QQ's Save-as and folder dialogs driven to the templated target, on the
// simulated clock: finding them, filling the right boxes, recording the
// target, and closing what does not close by itself.
#include "engine/save_dialogs.h"

#include <gtest/gtest.h>

#include "chat_tree.h"
#include "core/text.h"
#include "engine/dialog_input.h"
#include "engine_fixture.h"

namespace fetchora::engine::testing {
namespace {

using platform::Hwnd;

constexpr const char* kTarget = "D:\\Recv\\Alice\\";

class SaveDialogsTest : public EngineFixture {
 protected:
  SaveDialogsTest() : chat(openChat("Alice", chatWindow({}))) {}

  // The offer of `name` in the chat window, with its row in the database.
  core::TSaveFile offerOf(store::RecordStore& db, const std::string& name,
                          const std::string& action = "另存为") {
    core::TSaveFile o;
    o.txHwd = chat.handle();
    o.QQ = "12345";
    o.RevFile = name;
    o.Action = action;
    if (action == "继续接收") o.OfferKind = core::TSaveFile::Kind::Resume;
    o.Nick = "Alice";
    o.SavePath = gcf.SavePath;
    o.ID = db.RecordOffer({chat.handle(), o.QQ, o.Nick, name});
    return o;
  }

  // QQ's Save-as dialog of the chat window proposing `name`.
  sim::QqDialogSpec saveAs(const std::string& name, const std::string& title = "另存为") {
    sim::QqDialogSpec d;
    d.title = title;
    d.offeredName = name;
    d.owner = chat.handle();
    return d;
  }

  sim::QqDialogSpec folderDialog() {
    sim::QqDialogSpec d;
    d.kind = sim::QqDialogSpec::Kind::Folder;
    d.title = "浏览文件夹";
    d.owner = chat.handle();
    return d;
  }

  // The row of `name` in this chat window, while it is not closed.
  store::RevRow rowOf(store::RecordStore& db, const std::string& name) {
    std::vector<store::RevRow> rows = db.FindPendingOffer(chat.handle(), name);
    for (const store::RevRow& r : db.SavingRowsOfWindow(static_cast<std::int64_t>(chat.handle())))
      if (r.Name == name) rows.push_back(r);
    EXPECT_EQ(rows.size(), 1u);
    return rows.empty() ? store::RevRow{} : rows.front();
  }

  // The chat window that shows QQ's own tree and offers.
  void listOffers(const std::vector<std::string>& names, const std::string& resumed = {}) {
    chat.tree() = sim::ChatTreeOptions{};
    for (const std::string& name : names) chat.offer({.name = name});
    if (!resumed.empty()) chat.resume(resumed);
  }
  // The offer's target while QQ receives it, or "" when it waits.
  std::string receivingInto(const std::string& name) {
    const sim::QqOffer* o = chat.findOffer(name);
    return o && o->state == sim::QqOffer::State::Transferring ? o->target : std::string();
  }

  sim::QqChat& chat;
};

TEST_F(SaveDialogsTest, SaveAsFillsTheNameBoxLeavesTheFilterAndRecordsTheTarget) {
  sim::QqChat& other = openChat("Bob", nullptr);
  desk().simWindows().setForegroundWindow(other.handle());
  std::shared_ptr<sim::QqDialog> dialog;
  run([&](core::Runtime& rt, store::RecordStore& db) {
    core::TSaveFile offer = offerOf(db, "report.docx");
    desk().kernel().after(500, [&] { dialog = openDialog(saveAs("report.docx")); });
    SaveDialogs dialogs(rt, rt.GCF, db);
    const std::uint64_t found = dialogs.SaveFilePro(offer).found;
    ASSERT_TRUE(dialog);
    EXPECT_EQ(found, dialog->handle());
    EXPECT_FALSE(dialog->isOpen());
    const store::RevRow row = rowOf(db, "report.docx");
    EXPECT_EQ(row.State, store::state::kSaving);
    EXPECT_EQ(row.Path, "D:\\Recv\\Alice");
    EXPECT_EQ(row.File, "D:\\Recv\\Alice\\report.docx");
    EXPECT_EQ(rt.os.windows().foregroundWindow(), other.handle());
  });
  ASSERT_TRUE(dialog && dialog->confirmedTexts());
  EXPECT_EQ(*dialog->confirmedTexts(),
            (std::vector<std::string>{"D:\\Recv\\Alice\\report.docx", "DOCX 文件(*.docx)"}));
  EXPECT_TRUE(panes.logged(1, "  BrwHwd:0  lcwHwd:" + std::to_string(dialog->handle())));
  EXPECT_TRUE(desk().files().directoryExists(kTarget));
}

TEST_F(SaveDialogsTest, AFileWithoutExtensionFillsEveryBox) {
  auto dialog = openDialog(saveAs("README"));
  run([&](core::Runtime& rt, store::RecordStore& db) {
    core::TSaveFile offer = offerOf(db, "README");
    SaveDialogs(rt, rt.GCF, db).SaveFilePro(offer);
  });
  ASSERT_TRUE(dialog->confirmedTexts());
  EXPECT_EQ(*dialog->confirmedTexts(),
            (std::vector<std::string>{"D:\\Recv\\Alice\\README", "D:\\Recv\\Alice\\README"}));
}

// A Save-as dialog that came late for an earlier click proposes that
// offer's name: it is closed unfilled, and neither offer is recorded as saving.
TEST_F(SaveDialogsTest, ADialogProposingAnotherOffersNameIsClosedUnfilled) {
  struct Proposal {
    const char* offered;
    const char* proposed;
    bool filled;
  };
  const std::vector<Proposal> cases = {
      {"合同", "\"final\" copy.7z", false},
      {"合同.rar", "\"final\" copy.7z", false},
      {"IMG_2041 photo .rar", "photo.rar", false},  // its stem is part of the name, still another file
      {" notes v2.png", " notes v2.png", true},
  };
  for (const Proposal& c : cases) {
    SCOPED_TRACE(c.offered);
    // Like the system's dialog: the folder it looks in, the name, the filter.
    sim::QqDialogSpec proposing = saveAs(c.proposed);
    proposing.folderBox = true;
    auto dialog = openDialog(proposing);
    run([&](core::Runtime& rt, store::RecordStore& db) {
      core::TSaveFile offer = offerOf(db, core::Trim(c.offered));
      SaveDialogs(rt, rt.GCF, db).SaveFilePro(offer);
      EXPECT_EQ(rowOf(db, offer.RevFile).State, c.filled ? store::state::kSaving : store::state::kRecorded);
    });
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_EQ(dialog->confirmedTexts().has_value(), c.filled);
  }
}

// The stage is asked whether a dialog that came is the clicked offer's (it
// may have been open before the click); one that is not is closed unfilled.
TEST_F(SaveDialogsTest, ADialogOfAnotherOfferThanTheClickedOneIsClosedUnfilled) {
  for (const bool isFolder : {true, false}) {
    SCOPED_TRACE(isFolder ? "folder dialog" : "Save-as dialog");
    panes.lines.clear();
    auto dialog = openDialog(isFolder ? folderDialog() : saveAs("photos"));
    std::vector<bool> asked;
    run([&](core::Runtime& rt, store::RecordStore& db) {
      core::TSaveFile offer = offerOf(db, "photos");
      SaveDialogs dialogs(rt, rt.GCF, db);
      EXPECT_TRUE(dialogs.dialogOpenFor(chat.handle()));
      ClickFacts facts;
      facts.meant = [&](bool folder) {
        asked.push_back(folder);
        return false;
      };
      const DialogSeen seen = dialogs.SaveFilePro(offer, facts);
      EXPECT_EQ(seen.found, 0u);
      EXPECT_EQ(seen.what, DialogSeen::What::Refused);
      EXPECT_EQ(rowOf(db, "photos").State, store::state::kRecorded);
    });
    EXPECT_EQ(asked, std::vector<bool>{isFolder});
    EXPECT_TRUE(panes.logged(1, "  SaveFile:photos||另一文件的对话框"));
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_FALSE(dialog->confirmedTexts());
  }
}

TEST_F(SaveDialogsTest, TraditionalChineseSaveAsIsHandledAlike) {
  auto dialog = openDialog(saveAs("a.txt", "另存新檔"));
  run([&](core::Runtime& rt, store::RecordStore& db) {
    core::TSaveFile offer = offerOf(db, "a.txt");
    EXPECT_NE(SaveDialogs(rt, rt.GCF, db).SaveFilePro(offer).found, 0u);
    EXPECT_EQ(rowOf(db, "a.txt").File, "D:\\Recv\\Alice\\a.txt");
  });
  EXPECT_FALSE(dialog->isOpen());
}

TEST_F(SaveDialogsTest, FolderOfferRecordsTheFolderFollowedByItsName) {
  auto dialog = openDialog(folderDialog());
  run([&](core::Runtime& rt, store::RecordStore& db) {
    core::TSaveFile offer = offerOf(db, "photos");
    SaveDialogs(rt, rt.GCF, db).SaveFilePro(offer);
    const store::RevRow row = rowOf(db, "photos");
    EXPECT_EQ(row.State, store::state::kSaving);
    EXPECT_EQ(row.Path, "D:\\Recv\\Alice");
    EXPECT_EQ(row.File, "D:\\Recv\\Alice\\photos");
  });
  ASSERT_TRUE(dialog->confirmedTexts());
  EXPECT_EQ(*dialog->confirmedTexts(), std::vector<std::string>{kTarget});
}

// QQ names a received folder after the offer whatever the file-name rule
// says: a second folder of one name, while the first is still coming in,
// goes into a numbered folder.
TEST_F(SaveDialogsTest, SecondFolderOfOneNameGetsAFolderOfItsOwnUnderAnyRule) {
  gcf.SaveFile = "<昵称>-<文件名>";
  std::vector<std::string> files;
  run([&](core::Runtime& rt, store::RecordStore& db) {
    for (int i = 0; i < 2; ++i) {
      auto dialog = openDialog(folderDialog());
      core::TSaveFile offer = offerOf(db, "photos");
      SaveDialogs(rt, rt.GCF, db).SaveFilePro(offer);
      files.push_back(db.SavingRowsOfWindow(static_cast<std::int64_t>(chat.handle())).back().File);
    }
  });
  EXPECT_EQ(files,
            (std::vector<std::string>{"D:\\Recv\\Alice\\photos", "D:\\Recv\\Alice\\photos(1)\\photos"}));
}

struct AppearCase {
  const char* what;
  std::uint64_t opensAfter;  // ms after SaveFilePro started; 0 = never
  Hwnd owner;                // 0: the chat window
  bool found;
};

TEST_F(SaveDialogsTest, OnlyADialogOfTheChatWindowWithinTheLimitCounts) {
  sim::QqChat& stranger = openChat("Bob", nullptr);
  const std::vector<AppearCase> cases = {
      {"at once", 1, 0, true},
      {"just within the limit", 2900, 0, true},
      {"too late", 3400, 0, false},
      {"never", 0, 0, false},
      {"owned by another window", 1, stranger.handle(), false},
  };
  for (const AppearCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::shared_ptr<sim::QqDialog> dialog;
    std::uint64_t spent = 0;
    std::uint64_t answer = 0;
    run([&](core::Runtime& rt, store::RecordStore& db) {
      core::TSaveFile offer = offerOf(db, "a.txt");
      sim::QqDialogSpec setup = saveAs("a.txt");
      if (c.owner) setup.owner = c.owner;
      if (c.opensAfter) desk().kernel().after(c.opensAfter, [&, setup] { dialog = openDialog(setup); });
      const std::uint64_t start = now();
      answer = SaveDialogs(rt, rt.GCF, db).SaveFilePro(offer).found;
      spent = now() - start;
    });
    EXPECT_EQ(answer != 0, c.found);
    if (!c.found) {
      EXPECT_GT(spent, 3000u);
      EXPECT_LE(spent, 3350u);  // a foreign dialog is given a moment to take its close
    }
    // A dialog that came too late or for another window is left open.
    if (dialog && dialog->isOpen()) desk().simWindows().close(dialog->handle());
  }
}

TEST_F(SaveDialogsTest, AnotherWindowsDialogOfTheSameTitleDoesNotHideTheChatsOwn) {
  sim::QqChat& stranger = openChat("Bob", nullptr);
  for (const bool strangerFirst : {true, false}) {
    SCOPED_TRACE(strangerFirst ? "stranger's opened first" : "stranger's opened last");
    std::vector<std::shared_ptr<sim::QqDialog>> dialogs;
    sim::QqDialogSpec theirs = saveAs("b.txt");
    theirs.owner = stranger.handle();
    if (strangerFirst) dialogs.push_back(openDialog(theirs));
    dialogs.push_back(openDialog(saveAs("a.txt")));
    if (!strangerFirst) dialogs.push_back(openDialog(theirs));
    bool open = false;
    run([&](core::Runtime& rt, store::RecordStore& db) {
      open = SaveDialogs(rt, rt.GCF, db).dialogOpenFor(chat.handle());
    });
    EXPECT_TRUE(open);
    for (const auto& d : dialogs)
      if (d->isOpen()) desk().simWindows().close(d->handle());
  }
}

TEST_F(SaveDialogsTest, ADialogThatIgnoresEverythingIsClosedByARealClick) {
  sim::QqDialogSpec setup = saveAs("a.txt");
  setup.ignoresClose = true;
  setup.ignoresEnter = true;
  auto dialog = openDialog(setup);
  const platform::Point cursor = desk().input().cursorPos();
  std::uint64_t spent = 0;
  run([&](core::Runtime& rt, store::RecordStore& db) {
    core::TSaveFile offer = offerOf(db, "a.txt");
    const std::uint64_t start = now();
    EXPECT_EQ(SaveDialogs(rt, rt.GCF, db).SaveAsFile(offer, dialog->handle()), 0);
    spent = now() - start;
    EXPECT_EQ(rowOf(db, "a.txt").State, store::state::kRecorded);
  });
  EXPECT_FALSE(dialog->isOpen());
  EXPECT_TRUE(dialog->closedByClick());
  EXPECT_EQ(dialog->closeRequests(), 2);
  EXPECT_EQ(desk().input().cursorPos(), cursor);
  EXPECT_GT(spent, 3500u);  // the posted close was given its half second first
  EXPECT_LE(spent, 4000u);
}

TEST_F(SaveDialogsTest, FiveOffersGoThroughOneFolderDialogAndTheResumedOneKeepsItsPath) {
  listOffers({"a.txt", "b.txt", "c.txt", "d.txt"}, "big.iso");
  run([&](core::Runtime& rt, store::RecordStore& db) {
    std::vector<core::TSaveFile> offers;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) offers.push_back(offerOf(db, name));
    offers.insert(offers.begin() + 2, offerOf(db, "big.iso", "继续接收"));
    SaveDialogs(rt, rt.GCF, db).SaveAllFolder(offers);
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
      SCOPED_TRACE(name);
      const store::RevRow row = rowOf(db, name);
      EXPECT_EQ(row.State, store::state::kSaving);
      EXPECT_EQ(row.Path, "D:\\Recv\\Alice");
      EXPECT_EQ(row.File, std::string(kTarget) + name);
      EXPECT_EQ(receivingInto(name), std::string(kTarget) + name);
    }
    EXPECT_EQ(chat.openDialog(), 0u);
    EXPECT_EQ(receivingInto("big.iso"), "C:\\Users\\me\\Documents\\Tencent Files\\" +
                                            std::string(fetchora::testing::kQqAccount) +
                                            "\\FileRecv\\big.iso");
    const store::RevRow resumed = rowOf(db, "big.iso");
    EXPECT_EQ(resumed.State, store::state::kSaving);
    EXPECT_EQ(resumed.Path, "");
    EXPECT_EQ(resumed.File, "");
  });
}

// QQ names the files itself in the all-offers folder: a name already there,
// one a running transfer writes, or two offers of one name would share a
// path, so such a list is not saved that way.
TEST_F(SaveDialogsTest, OffersFitInOneFolderOnlyWithPathsOfTheirOwn) {
  struct Case {
    const char* what;
    std::vector<const char*> names;
    bool fit;
  };
  const std::vector<Case> cases = {{"ordinary", {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}, true},
                                   {"on disk", {"a.txt", "old.txt", "c.txt", "d.txt", "e.txt"}, false},
                                   {"in transfer", {"a.txt", "b.txt", "busy.txt", "d.txt", "e.txt"}, false},
                                   {"twice", {"a.txt", "b.txt", "A.TXT", "d.txt", "e.txt"}, false}};
  desk().putFile(std::string(kTarget) + "old.txt", "x");
  run([&](core::Runtime& rt, store::RecordStore& db) {
    const core::TSaveFile busy = offerOf(db, "busy.txt");
    db.MarkSaving(busy.ID, "D:\\Recv\\Alice", std::string(kTarget) + "busy.txt");
    for (const Case& c : cases) {
      std::vector<core::TSaveFile> offers;
      for (const char* name : c.names) {
        core::TSaveFile o;
        o.txHwd = chat.handle();
        o.RevFile = name;
        o.Action = "另存为";
        o.Nick = "Alice";
        o.SavePath = rt.GCF.SavePath;
        offers.push_back(o);
      }
      EXPECT_EQ(SaveDialogs(rt, rt.GCF, db).FitInOneFolder(offers), c.fit) << c.what;
    }
  });
}

// An offer that came after the scan would be saved by QQ's all-offers dialog
// without a row: the dialog is closed unconfirmed and nothing is recorded.
TEST_F(SaveDialogsTest, AllOffersDialogIsLeftWhenTheChatListsMoreOffersThanTheList) {
  for (std::size_t listed : {5u, 6u}) {
    SCOPED_TRACE(listed);
    const std::string prefix = std::to_string(listed);
    std::vector<std::string> names;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) names.push_back(prefix + name);
    listOffers(names);
    run([&](core::Runtime& rt, store::RecordStore& db) {
      std::vector<core::TSaveFile> offers;
      for (const std::string& name : names) offers.push_back(offerOf(db, name));
      SaveDialogs dialogs(rt, rt.GCF, db);
      dialogs.SaveAllFolder(offers, [listed] { return listed; });
      rt.os.clock().sleep(10);  // a posted close arrives
      EXPECT_EQ(rowOf(db, prefix + "a.txt").State,
                listed == 5u ? store::state::kSaving : store::state::kRecorded);
      EXPECT_EQ(chat.openDialog(), 0u);
      EXPECT_EQ(receivingInto(prefix + "a.txt"), listed == 5u ? std::string(kTarget) + prefix + "a.txt" : "");
    });
  }
}

TEST_F(SaveDialogsTest, AllOffersDialogThatNeverOpensChangesNothing) {
  std::uint64_t spent = 0;
  run([&](core::Runtime& rt, store::RecordStore& db) {
    std::vector<core::TSaveFile> offers;
    for (const char* name : {"a", "b", "c", "d", "e"}) offers.push_back(offerOf(db, name));
    const std::uint64_t start = now();
    SaveDialogs(rt, rt.GCF, db).SaveAllFolder(offers);
    spent = now() - start;
    EXPECT_EQ(rowOf(db, "a").State, store::state::kRecorded);
  });
  EXPECT_GT(spent, 2000u);
  EXPECT_LE(spent, 2200u);
}

TEST_F(SaveDialogsTest, PostedClickCarriesTheOffsetInItsLParam) {
  run([&](core::Runtime& rt, store::RecordStore&) { PostClickAt(rt, chat.handle(), 300, 200); });
  using M = sim::MouseMessage;
  EXPECT_EQ(chat.mouseMessages(), (std::vector<M>{{platform::wm::kLButtonDown, 0, 0x00C8012C},
                                                  {platform::wm::kLButtonUp, 0, 0x00C8012C}}));
}

}  // namespace
}  // namespace fetchora::engine::testing
