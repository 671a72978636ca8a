/*
 * Plays a chat window that lists file offers and takes typed messages. A mouse message passes
 * through onMessage(), onMouse() and hitAt() to click(), which may open a dialog; the path chosen
 * there starts a timed transfer, and its end writes the data and drops the offer, or leaves it to
 * be resumed. offers_ holds what is listed now, while history_ keeps an entry for each offer after
 * it has left. Delayed steps keep the chat alive through a shared_ptr and find offers again by id,
 * as an offer may be gone by then. The chat must therefore be held by a shared_ptr before open().
 */
#include "platform/sim/qq_chat.h"

#include <algorithm>

#include "platform/codes.h"
#include "platform/sim/qq_chat_layout.h"
#include "platform/sim/qq_dialog.h"
#include "platform/sim/text_units.h"

namespace fetchora::sim {

namespace wm = platform::wm;
namespace vk = platform::vk;

namespace {
constexpr std::uint64_t kKeyS = 0x53;

// Lets a name be joined with one backslash: "D:\in\" becomes "D:\in". Paths of three characters or
// fewer stay as they are, so "C:\" keeps its root slash.
std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}
}  // namespace

QqChat::QqChat(SimDesktop& desk, QqClient client, ChatSpec setup, QqTiming timing,
               std::shared_ptr<const QqActivityWatchers> watchers)
    : desk_(desk),
      client_(std::move(client)),
      spec_(std::move(setup)),
      timing_(timing),
      watchers_(std::move(watchers)) {}

void QqChat::notifyActivity() {
  if (!watchers_ || !desk_.simWindows().table().exists(handle_)) return;
  for (const auto& watch : *watchers_) watch(handle_);
}

Hwnd QqChat::open() {
  SimWindow w;
  w.className = "TXGuiFoundation";
  w.title = spec_.title;
  w.rect = spec_.rect;
  w.minimized = spec_.minimised;
  w.process = client_.pid;
  w.thread = client_.thread;
  w.behaviour = shared_from_this();
  // handle_ must be set before the watchers are told: notifyActivity() looks it up in the window
  // table and passes it on.
  handle_ = desk_.simWindows().open(std::move(w), false);
  notifyActivity();
  return handle_;
}

// --- the world's side -------------------------------------------------------

int QqChat::offer(OfferSpec setup) {
  QqOffer o;
  o.id = nextOfferId_++;
  o.setup = std::move(setup);
  // The history entry shares the offer's id, which is how historyOf() finds it once the offer
  // itself is erased.
  OfferHistory h;
  h.id = o.id;
  h.name = o.setup.name;
  h.listedAt = desk_.kernel().now();
  history_.push_back(std::move(h));
  offers_.push_back(std::move(o));
  if (!panelOpen_) {
    // The transfer panel opens at the window's right side: the window grows
    // wider, as QQ's does.
    if (SimWindow* w = desk_.simWindows().table().find(handle_)) w->rect.Right += kPanelWidth;
  }
  panelOpen_ = true;
  const int id = offers_.back().id;
  // Runs after the window has grown and the offer is in the list, because the layout depends on
  // both.
  noteShown();
  notifyActivity();
  return id;
}

int QqChat::resume(const std::string& name) {
  OfferSpec setup;
  setup.name = name;
  const int id = offer(setup);
  find(id)->state = QqOffer::State::Resume;
  historyOf(id)->resume = true;
  return id;
}

bool QqChat::withdraw(const std::string& name) {
  // Searches from the newest: if offers 3 and 7 share a name and both wait, 7 goes. A dialog
  // already open for it stays up, but confirming it then finds no offer and starts nothing.
  const auto o = std::find_if(offers_.rbegin(), offers_.rend(), [&](const QqOffer& x) {
    return x.setup.name == name && x.state == QqOffer::State::Pending;
  });
  if (o == offers_.rend()) return false;
  if (OfferHistory* h = historyOf(o->id)) {
    h->outcome = OfferHistory::Outcome::Withdrawn;
    h->endedAt = desk_.kernel().now();
  }
  removeOffer(o->id);
  return true;
}

void QqChat::resize(Rect r) {
  if (SimWindow* w = desk_.simWindows().table().find(handle_)) w->rect = r;
  // A new size can bring offers into view that were below the visible list.
  noteShown();
}

void QqChat::minimise() {
  if (SimWindow* w = desk_.simWindows().table().find(handle_)) {
    w->minimized = true;
    desk_.simWindows().table().refreshForeground();
  }
}

void QqChat::restore() {
  if (SimWindow* w = desk_.simWindows().table().find(handle_)) {
    w->minimized = false;
    w->visible = true;
    desk_.simWindows().table().bringToTop(handle_);
  }
}

void QqChat::close() {
  // A second close returns here, so closedAt_ keeps the time of the first.
  if (!desk_.simWindows().table().exists(handle_)) return;
  closedAt_ = desk_.kernel().now();
  desk_.simWindows().close(handle_);
}

void QqChat::setTitle(const std::string& title) {
  if (SimWindow* w = desk_.simWindows().table().find(handle_)) w->title = title;
}

void QqChat::clickOffer(int offerId) {
  // Skips the hit test and the mouse records, but click() still ignores it while a dialog is open
  // or coming.
  if (const QqOffer* o = find(offerId)) click(Hit{Hit::Kind::Action, offerId, actionNameOf(*o)});
}

void QqChat::saveAsFromPopup(int offerId) {
  const QqOffer* o = find(offerId);
  if (o && o->state == QqOffer::State::Pending) click(Hit{Hit::Kind::Action, offerId, actionNameOf(*o)});
}

int QqChat::receiving(OfferSpec setup, const std::string& target) {
  const int id = offer(std::move(setup));
  // Goes straight to the transfer, with no dialog and no count in the history's dialogs.
  startTransfer(id, target);
  return id;
}

void QqChat::endTransfer(int offerId) {
  const QqOffer* o = find(offerId);
  if (!o || o->state != QqOffer::State::Transferring) return;
  // The timer must go first. If the transfer ends as interrupted, the offer stays listed, and a
  // leftover timer could cut short the transfer that resumes it.
  desk_.kernel().cancel(o->transferEvent);
  finishTransfer(offerId);
}

std::string QqChat::state() const {
  auto& table = desk_.simWindows().table();
  const SimWindow* w = table.find(handle_);
  if (!w) return "closed";
  return w->minimized ? "minimised" : "open";
}

std::string QqChat::inputText() const {
  return toUtf8(input_);
}

const QqOffer* QqChat::findOffer(const std::string& name) const {
  for (const QqOffer& o : offers_)
    if (o.setup.name == name) return &o;
  return nullptr;
}

OfferHistory* QqChat::historyOf(int offerId) {
  for (OfferHistory& h : history_)
    if (h.id == offerId) return &h;
  return nullptr;
}

void QqChat::noteShown() {
  const SimWindow* w = desk_.simWindows().table().find(handle_);
  if (!w) return;
  const ChatLayout l = layoutChat(w->rect.width(), w->rect.height(), offers_);
  for (const OfferSlot& s : l.slots) {
    OfferHistory* h = historyOf(s.offerId);
    // Only the first sighting counts; scrolling out of view and back through list changes leaves
    // the time alone.
    if (h && s.onScreen && !h->shownAt) h->shownAt = desk_.kernel().now();
  }
}

QqOffer* QqChat::find(int offerId) {
  for (QqOffer& o : offers_)
    if (o.id == offerId) return &o;
  return nullptr;
}

// --- messages ---------------------------------------------------------------

std::int64_t QqChat::onMessage(Hwnd, std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) {
  const Point p{platform::mouseLParamX(lParam), platform::mouseLParamY(lParam)};
  switch (message) {
    case wm::kLButtonDown:
    case wm::kLButtonUp:
      mouseMessages_.push_back({message, wParam, lParam});
      // Queued because onMouse() may run later; it takes the times out in the same order.
      if (message == wm::kLButtonUp) releasesPosted_.push_back(desk_.kernel().now());
      if (spec_.clickLagMs > 0) {
        auto self = shared_from_this();
        // The point is tested when the message is taken, not when it is posted: with a lag of 500,
        // a release posted at 2000 meets the list as it stands at 2500.
        desk_.kernel().after(spec_.clickLagMs, [self, message, p] { self->onMouse(message, p); });
      } else {
        onMouse(message, p);
      }
      break;
    case wm::kImeChar:
    case wm::kChar:
      // Each message carries one UTF-16 unit, so a character outside the basic plane takes two.
      input_ += static_cast<char16_t>(wParam);
      break;
    case wm::kKeyDown:
      // Must come before onKeyDown(), which may let go of Shift; otherwise a correct Shift+Enter
      // would be counted as a stray key.
      noteKey(message, wParam, lParam);
      onKeyDown(wParam);
      break;
    case wm::kKeyUp:
      noteKey(message, wParam, lParam);
      break;
    case wm::kSysCommand:
      systemCommands_.push_back({wParam, desk_.kernel().now()});
      if ((wParam & 0xFFF0) == platform::sc::kMinimize) minimise();
      if ((wParam & 0xFFF0) == platform::sc::kRestore) restore();
      if ((wParam & 0xFFF0) == platform::sc::kClose) close();
      break;
    case wm::kClose:
      close();
      break;
    default:
      break;
  }
  return 0;
}

std::vector<Point> QqChat::clicks() const {
  std::vector<Point> at;
  std::optional<std::int64_t> pressed;
  for (const MouseMessage& m : mouseMessages_) {
    if (m.message == wm::kLButtonDown) {
      pressed = m.lParam;
    } else if (pressed == m.lParam) {
      at.push_back({platform::mouseLParamX(m.lParam), platform::mouseLParamY(m.lParam)});
      pressed.reset();
    }
  }
  return at;
}

void QqChat::onMouse(std::uint32_t message, Point p) {
  if (message == wm::kLButtonDown) {
    pressed_ = hitAt(p);
    return;
  }
  // The target is looked up again at the release. If the list moved since the press, the two
  // differ and no click is taken, even at the same point. Two hits on blank space do match, and
  // are recorded as "nothing".
  const Hit hit = hitAt(p);
  const std::uint64_t posted = releasesPosted_.empty() ? desk_.kernel().now() : releasesPosted_.front();
  // Every release takes its time off the queue, even one that makes no click, or later clicks
  // would get the wrong posting time.
  if (!releasesPosted_.empty()) releasesPosted_.pop_front();
  if (pressed_ && *pressed_ == hit) takenClicks_.push_back({posted, desk_.kernel().now(), p, click(hit)});
  pressed_.reset();
}

void QqChat::noteKey(std::uint32_t message, std::uint64_t key, std::int64_t lParam) {
  const std::uint32_t scan = desk_.input().scanCode(static_cast<std::uint32_t>(key));
  // Scan code in bits 16 and up, repeat count 1 below: scan code 0x1C must come as 0x1C0001.
  // Key-ups are held to the same value.
  const bool lParamOk = lParam == (static_cast<std::int64_t>(scan) << 16) + 1;
  const bool plainEnter =
      message == wm::kKeyDown && key == vk::kReturn && !desk_.input().isKeyDown(vk::kShift);
  if (!lParamOk || plainEnter) ++strayKeys_;
}

void QqChat::onKeyDown(std::uint64_t key) {
  auto& input = desk_.input();
  // Comes before the Shift test below, so the loss affects this very key: with shiftLostAtEnter 2,
  // the second Enter finds Shift up and sends when enterSends is set. The count starts at 1, so a
  // setting of 0 does nothing.
  if (key == vk::kReturn && ++enters_ == spec_.shiftLostAtEnter) input.keyUp(vk::kShift);
  if (key == kKeyS && ++sends_ == spec_.altLostAtSend) input.keyUp(vk::kMenu);
  if (key == vk::kReturn) {
    if (input.isKeyDown(vk::kShift)) {
      input_ += u"\r\n";
      ++lineBreaks_;
    } else if (spec_.enterSends)
      send();
  } else if (key == kKeyS && input.isKeyDown(vk::kMenu)) {
    send();
  }
}

void QqChat::send() {
  // QQ refuses to send an empty message.
  if (input_.empty()) return;
  // sent_ and sentAt_ grow together: the same index means the same message.
  sent_.push_back(toUtf8(input_));
  sentAt_.push_back(desk_.kernel().now());
  input_.clear();
}

QqChat::Hit QqChat::hitAt(Point p) const {
  const SimWindow* w = desk_.simWindows().table().find(handle_);
  if (!w) return {};
  // Laid out afresh from the current size and offers, so one point can mean different things as
  // the list changes.
  const ChatLayout l = layoutChat(w->rect.width(), w->rect.height(), offers_);
  if (l.saveAll && l.saveAll->contains(p)) return {Hit::Kind::SaveAll, 0, {}};
  // The list shows only what lies inside its rectangle: an offer below it
  // takes no click until the offers above it leave.
  if (!l.list.contains(p)) return {};
  for (const OfferSlot& s : l.slots)
    if (s.action.contains(p)) return {Hit::Kind::Action, s.offerId, s.actionName};
  return {};
}

std::string QqChat::click(const Hit& hit) {
  // While a dialog of the window is open (or on its way) the window takes no clicks.
  if (dialog_ || dialogComing_) return "ignored";
  if (hit.kind == Hit::Kind::SaveAll) {
    showSaveAllDialog();
    return "全部另存为";
  }
  QqOffer* o = find(hit.offerId);
  // Offer ids start at 1, so a hit on nothing, with id 0, ends here. So does a hit whose action no
  // longer fits the offer's state.
  if (!o || actionNameOf(*o) != hit.action) return "nothing";
  // Built before the switch, because cancelling erases the offer that o points to.
  const std::string did = hit.action + " " + std::to_string(o->id);
  switch (o->state) {
    case QqOffer::State::Pending:
      requestDialog(o->id);
      break;
    case QqOffer::State::Resume:
      resumeTransfer(*o);
      break;
    case QqOffer::State::Transferring:
      desk_.kernel().cancel(o->transferEvent);
      if (OfferHistory* h = historyOf(o->id)) {
        h->outcome = OfferHistory::Outcome::Cancelled;
        h->endedAt = desk_.kernel().now();
      }
      removeOffer(o->id);
      break;
  }
  return did;
}

// --- dialogs ----------------------------------------------------------------

Rect QqChat::dialogRect(std::int32_t width, std::int32_t height) const {
  const SimWindow* w = desk_.simWindows().table().find(handle_);
  // Without a window the configured rectangle serves. From a corner at 100, 100, a 560 by 420
  // dialog gets 160, 160, 720, 580.
  const Rect r = w ? w->rect : spec_.rect;
  return {r.Left + 60, r.Top + 60, r.Left + 60 + width, r.Top + 60 + height};
}

void QqChat::requestDialog(int offerId) {
  const QqOffer* o = find(offerId);
  // An offer set to show no dialog leaves dialogComing_ unset, so the chat goes on taking clicks.
  if (!o || o->setup.dialog == OfferSpec::Dialog::None) return;
  const std::uint32_t delay =
      o->setup.dialog == OfferSpec::Dialog::Late ? o->setup.dialogMs : timing_.dialogDelayMs;
  dialogComing_ = true;
  auto self = shared_from_this();
  desk_.kernel().after(delay, [self, offerId] {
    // Cleared even if no dialog follows, for example when the offer was withdrawn during the
    // delay; otherwise the chat would ignore clicks from then on.
    self->dialogComing_ = false;
    self->showOfferDialog(offerId);
  });
}

void QqChat::showOfferDialog(int offerId) {
  const QqOffer* o = find(offerId);
  // Checked again because the offer or the window may have gone during the delay.
  if (!o || o->state != QqOffer::State::Pending || !desk_.simWindows().table().exists(handle_)) return;
  const bool folder = o->setup.kind == OfferSpec::Kind::Folder;
  if (OfferHistory* h = historyOf(offerId)) ++h->dialogs;
  QqDialogSpec d;
  d.kind = folder ? QqDialogSpec::Kind::Folder : QqDialogSpec::Kind::SaveAs;
  d.title = folder ? "浏览文件夹" : o->setup.dialogTitle;
  d.offeredName = o->setup.name;
  d.startFolder = client_.receiveFolder();
  d.owner = o->setup.dialog == OfferSpec::Dialog::OtherOwner ? client_.exchangeWindow : handle_;
  d.rect = folder ? dialogRect(320, 420) : dialogRect(560, 420);
  d.ignoresClose = o->setup.dialog == OfferSpec::Dialog::IgnoresClose;
  d.process = client_.pid;
  d.thread = client_.thread;
  auto self = shared_from_this();
  const std::string name = o->setup.name;
  auto dialog = std::make_shared<QqDialog>(
      desk_.simWindows(), desk_.simFiles(), d,
      [self, offerId, folder, name](const std::string& path) {
        QqOffer* offer = self->find(offerId);
        if (!offer) return;
        offer->createFolders = folder;
        // A folder dialog gives the parent: "D:\in" and an offer "pics" make "D:\in\pics". A save
        // dialog gives the full path of the file.
        self->startTransfer(offerId, folder ? withoutTrailingSlash(path) + "\\" + name : path);
      },
      [self] { self->dialogGone(); });
  const Hwnd opened = dialog->open();
  // Only a dialog the chat window owns makes it modal.
  if (d.owner == handle_) dialog_ = opened;
}

void QqChat::dialogGone() {
  // Checks the window table because a dialog with another owner reports here too, and its end must
  // not unlock a chat whose own dialog is still open.
  if (dialog_ && !desk_.simWindows().table().exists(dialog_)) dialog_ = 0;
}

void QqChat::showSaveAllDialog() {
  // The ids are fixed when the dialog opens: offers that come later are not included, and those
  // gone by the time of the answer are skipped.
  std::vector<int> waiting;
  for (const QqOffer& o : offers_)
    if (o.state != QqOffer::State::Transferring) waiting.push_back(o.id);
  // Offers already being received do not count, so four waiting and three in transfer open no
  // dialog.
  if (waiting.size() < 5) return;
  QqDialogSpec d;
  d.kind = QqDialogSpec::Kind::Folder;
  d.title = "浏览文件夹";
  d.startFolder = client_.receiveFolder();
  d.owner = handle_;
  d.rect = dialogRect(320, 420);
  d.process = client_.pid;
  d.thread = client_.thread;
  auto self = shared_from_this();
  auto dialog = std::make_shared<QqDialog>(
      desk_.simWindows(), desk_.simFiles(), d,
      [self, waiting](const std::string& path) {
        for (int id : waiting) {
          QqOffer* o = self->find(id);
          if (!o) continue;
          if (o->state == QqOffer::State::Resume) {
            self->resumeTransfer(*o);  // goes on where it was going
          } else if (o->state == QqOffer::State::Pending) {
            o->createFolders = true;
            self->startTransfer(id, withoutTrailingSlash(path) + "\\" + o->setup.name);
          }
        }
      },
      [self] { self->dialogGone(); });
  dialog_ = dialog->open();
}

// --- transfers --------------------------------------------------------------

void QqChat::resumeTransfer(QqOffer& o) {
  if (o.target.empty()) {
    // Never given a path: QQ resumes into its own receive folder.
    o.createFolders = true;
    o.target = client_.receiveFolder() + "\\" + o.setup.name;
  }
  startTransfer(o.id, o.target);
}

void QqChat::startTransfer(int offerId, const std::string& target) {
  QqOffer* o = find(offerId);
  if (!o) return;
  o->state = QqOffer::State::Transferring;
  o->target = target;
  // The offer's copy tells a resumed transfer where to go on; this one remains for reports after
  // the offer is erased.
  if (OfferHistory* h = historyOf(offerId)) h->target = target;
  auto self = shared_from_this();
  o->transferEvent =
      desk_.kernel().after(o->setup.transferMs, [self, offerId] { self->finishTransfer(offerId); });
}

void QqChat::finishTransfer(int offerId) {
  QqOffer* o = find(offerId);
  if (!o || o->state != QqOffer::State::Transferring) return;
  // An interruption happens once per offer: the first run ends as resumable, and the run after it
  // counts as Ok and writes.
  const auto result = o->interrupted ? OfferSpec::Result::Ok : o->setup.result;
  if (result == OfferSpec::Result::Interrupt) {
    o->state = QqOffer::State::Resume;
    o->interrupted = true;
    return;
  }
  const bool written = result == OfferSpec::Result::Ok && writeReceived(*o);
  if (OfferHistory* h = historyOf(offerId)) {
    h->outcome = written ? OfferHistory::Outcome::Received : OfferHistory::Outcome::Failed;
    h->endedAt = desk_.kernel().now();
  }
  removeOffer(offerId);
}

bool QqChat::writeReceived(const QqOffer& o) {
  auto& files = desk_.simFiles();
  const std::string data(o.setup.bytes, 'q');
  try {
    if (o.setup.kind == OfferSpec::Kind::Folder) {
      // For a folder offer the target is the folder itself, which gets a single file of the
      // offered size.
      if (!files.forceDirectories(o.target)) return false;
      files.writeFile(o.target + "\\content.bin", data);
    } else {
      if (o.createFolders) {
        const auto slash = o.target.find_last_of('\\');
        if (slash != std::string::npos) files.forceDirectories(o.target.substr(0, slash));
      }
      files.writeFile(o.target, data);
    }
    // Reached only if nothing threw, so a failed write leaves no entry.
    received_.push_back({o.setup.name, desk_.kernel().now(), o.target});
    return true;
  } catch (const platform::FileError&) {
    // The transfer fails: nothing arrives.
    return false;
  }
}

void QqChat::removeOffer(int offerId) {
  std::erase_if(offers_, [offerId](const QqOffer& o) { return o.id == offerId; });
  // Offers below the erased one move up and may now be visible for the first time. Pointers and
  // references into offers_ from before the erase must not be used afterwards.
  noteShown();
}

// --- accessibility ----------------------------------------------------------

AccessibleClient QqChat::accessible(Hwnd) {
  if (spec_.tree.kind == ChatTree::None) return {false, nullptr};
  const SimWindow* w = desk_.simWindows().table().find(handle_);
  ChatTreeInput in;
  // Once the window is gone, the configured title and size stand in for the live ones.
  in.title = w ? w->title : spec_.title;
  in.width = w ? w->rect.width() : spec_.rect.width();
  in.height = w ? w->rect.height() : spec_.rect.height();
  in.offers = &offers_;
  in.panelOpen = panelOpen_;
  return {true, buildChatTree(in, spec_.tree)};
}

void QqChat::onAccessibleCall(Hwnd) {
  ++accCalls_;
  // Equality makes the widening happen once, at exactly that call. The closing below uses >=, so
  // later calls ask again, which close() ignores when the window is gone.
  if (spec_.widenAfterAccCalls > 0 && accCalls_ == spec_.widenAfterAccCalls)
    if (SimWindow* w = desk_.simWindows().table().find(handle_)) w->rect.Right += 30;
  if (spec_.vanishAfterAccCalls > 0 && accCalls_ >= spec_.vanishAfterAccCalls) close();
}

}  // namespace fetchora::sim
