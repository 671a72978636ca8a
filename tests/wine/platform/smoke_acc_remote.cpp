/*
 * Starts a second copy of the program as an accessibility server and reads its client object from
 * this process. checkRemoteAccessibility launches the copy, waitForServer polls for its window,
 * and checkServedClient compares name, role, location and children with what runAccServer set up.
 * COM must already be initialised on the calling thread, which checkAccessibility sees to.
 */
#include "acc_server.h"
#include "smoke_groups.h"

namespace fetchora::win32::smoke {

namespace {

using platform::AccVariant;
namespace hr = platform::hr;

// The elements of the enumeration that are objects of their own.
int enumeratedObjects(platform::IAccObject& client) {
  auto items = client.enumerator();
  // -1 keeps a missing enumerator apart from an empty one; neither equals the expected 2.
  if (!items) return -1;
  items->reset();
  int objects = 0;
  AccVariant item;
  while (items->next(item) == hr::kOk) objects += item.object ? 1 : 0;
  return objects;
}

platform::Hwnd waitForServer(Win32Platform& os) {
  // 100 tries with 50 ms sleeps give the new process about 5 s to show its window; after that the
  // result is 0.
  for (int i = 0; i < 100; ++i) {
    const auto h = os.windows().findWindow(std::string(kAccServerClass), std::nullopt);
    if (h) return h;
    os.clock().sleep(50);
  }
  return 0;
}

// Every call below crosses into the server process. (Wine's standard
// objects for the child windows answer E_NOTIMPL for names and roles, so
// the children are only counted.)
void checkServedClient(platform::IAccObject& client, Checks& c) {
  const AccVariant self = AccVariant::integer(platform::acc::kChildIdSelf);
  std::string name;
  // The expected name is the window title that runAccServer passes to CreateWindowExW, so the two
  // must change together.
  c.expect("acc remote: client name", client.name(self, name) == hr::kOk && name == "服务窗口");
  AccVariant role;
  c.expect("acc remote: client role", client.role(self, role) == hr::kOk && role.isInt() && role.i == 10);
  platform::AccLocation where;
  c.expect("acc remote: client location", client.location(self, where) == hr::kOk && where.width > 0);
  std::int32_t count = 0;
  c.expect("acc remote: two children", client.childCount(count) == hr::kOk && count == 2);
  c.expect("acc remote: enumerated as two IAccessible objects", enumeratedObjects(client) == 2);
}

}  // namespace

void checkRemoteAccessibility(Win32Platform& os, Checks& c) {
  const bool started = os.system().shellExecute(0, "open", os.system().ownImagePath(), kAccServerArg, "", 1);
  c.expect("acc remote: server started through ShellExecuteW", started);
  const auto server = started ? waitForServer(os) : 0;
  c.expect("acc remote: server window found", server != 0);
  if (!server) return;
  c.expect("acc remote: another process",
           os.windows().windowProcessId(server) != os.system().currentProcessId());
  {
    // The block releases the client object before the close message is posted, while the server
    // process is still there to take the release.
    std::shared_ptr<platform::IAccObject> client;
    const auto result = os.accessibility().objectFromWindow(server, platform::acc::kObjIdClient, client);
    c.expect("acc remote: client object across processes", result == hr::kOk && client);
    if (client) checkServedClient(*client, c);
  }
  os.windows().postMessage(server, platform::wm::kClose, 0, 0);
  // A posted close returns at once, so the window is polled for up to about 5 s before the final
  // check.
  for (int i = 0; i < 100 && os.windows().isWindow(server); ++i) os.clock().sleep(50);
  c.expect("acc remote: server closed", !os.windows().isWindow(server));
}

}  // namespace fetchora::win32::smoke
