/*
 * Turns a tree of AccNode data into live COM objects that answer accessibility queries. The whole
 * set of AccServer objects is built at once from the root, one for each node marked as an object.
 * A client starts at the root and goes down through get_accChild or the enumerator, while simple
 * elements are read through their parent by child id. Names, roles and bounds are read from the
 * nodes at each call, with bounds moved by the window's origin. Reference counts decide how long
 * each server lives, and a parent holds one reference on each child server.
 */
#include "fakeqq/acc_server.h"

#include <memory>
#include <utility>

#include "platform/win32/acc_guids.h"
#include "platform/win32/utf.h"

namespace fakeqq {

namespace {

using fetchora::platform::AccVariant;
using fetchora::sim::AccNode;
using fetchora::sim::AccNodePtr;
using fetchora::win32::kIidAccessible;
using fetchora::win32::kIidEnumVariant;

// Both bases derive from IUnknown, so the one set of AddRef and Release below serves either
// interface. The class is final and its destructor private: instances live on the heap and end
// through Release.
class AccServer final : public IAccessible, public IEnumVARIANT {
 public:
  // Builds the servers below this one recursively. objects_ gets one entry for each child, null
  // for a simple element, so an index is good for both objects_ and node_->children. That holds
  // only while the node's list of children keeps its length and order.
  AccServer(AccNodePtr node, POINT origin) : node_(std::move(node)), origin_(origin) {
    for (const AccNodePtr& c : node_->children)
      objects_.push_back(c->isObject ? new AccServer(c, origin_) : nullptr);
  }

  // --- IUnknown ---------------------------------------------------------
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // IUnknown is answered through the IAccessible base whichever interface is asked, because COM
    // needs one stable identity pointer and a bare cast to IUnknown would be ambiguous here.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == kIidAccessible)
      *out = static_cast<IAccessible*>(this);
    else if (iid == kIidEnumVariant && node_->hasEnumerator)
      *out = static_cast<IEnumVARIANT*>(this);
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&refs_);
    // The count is kept in a local because refs_ is gone once the object deletes itself.
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // --- IDispatch: not scriptable ----------------------------------------
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  // --- IAccessible --------------------------------------------------------
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    // No parent is offered from any level, so a client can walk this tree downwards only.
    if (parent) *parent = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(node_->children.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT id, IDispatch** child) override {
    if (!child) return E_POINTER;
    *child = nullptr;
    const int index = childIndex(id);
    if (index < 0) return E_INVALIDARG;
    // S_FALSE with a null child tells the client that the id is valid but belongs to a simple
    // element, to be queried on this object with the same id.
    if (!objects_[static_cast<std::size_t>(index)]) return S_FALSE;
    *child = objects_[static_cast<std::size_t>(index)];
    (*child)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT id, BSTR* name) override {
    if (!name) return E_POINTER;
    *name = nullptr;
    const AccNode* t = target(id);
    if (!t) return E_INVALIDARG;
    // A node without a name gives S_FALSE and a null string, which differs from a name that is
    // present but empty.
    if (!t->name) return S_FALSE;
    *name = SysAllocString(fetchora::win32::toWide(*t->name).c_str());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT id, VARIANT* role) override {
    if (!role) return E_POINTER;
    VariantInit(role);
    const AccNode* t = target(id);
    if (!t) return E_INVALIDARG;
    return roleOf(t->role, role);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT id, VARIANT* state) override {
    if (!state) return E_POINTER;
    VariantInit(state);
    if (!target(id)) return E_INVALIDARG;
    // Every valid target reports state 0, that is, no state flags set.
    state->vt = VT_I4;
    state->lVal = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT id) override {
    // All four outputs are checked before any is written, so a failing call leaves them untouched.
    if (!left || !top || !width || !height) return E_POINTER;
    // Places are stored relative to the window: with an origin of (100, 50), a node at left 10,
    // top 80 is reported at 110, 130. Width and height need no shift.
    const AccNode* t = target(id);
    if (!t) return E_INVALIDARG;
    *left = t->bounds.Left + origin_.x;
    *top = t->bounds.Top + origin_.y;
    *width = t->bounds.width();
    *height = t->bounds.height();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT, BSTR* v) override { return noText(v); }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR* v) override { return noText(v); }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* v) override { return noText(v); }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* v) override { return noText(v); }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT, BSTR* v) override { return noText(v); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) override {
    if (topic) *topic = 0;
    return noText(file);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* v) override { return noVariant(v); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* v) override { return noVariant(v); }
  HRESULT STDMETHODCALLTYPE accSelect(LONG, VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG, VARIANT, VARIANT* v) override {
    noVariant(v);
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG, LONG, VARIANT* v) override { return noVariant(v); }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

  // --- IEnumVARIANT: full objects as IDispatch, elements as child ids -----
  HRESULT STDMETHODCALLTYPE Next(ULONG wanted, VARIANT* items, ULONG* fetched) override {
    if (!items) return E_POINTER;
    ULONG n = 0;
    // The cursor lives in this object, so all holders of its enumerator interface move the same
    // one. With three children and five wanted, the first call gives three items and S_FALSE, the
    // next gives none.
    for (; n < wanted && next_ < objects_.size(); ++n, ++next_) {
      VariantInit(&items[n]);
      if (objects_[next_]) {
        items[n].vt = VT_DISPATCH;
        items[n].pdispVal = objects_[next_];
        // The client releases each item it receives, so the parent's own reference must not be the
        // one handed out.
        objects_[next_]->AddRef();
      } else {
        items[n].vt = VT_I4;
        // Child ids count from 1, as 0 is CHILDID_SELF.
        items[n].lVal = static_cast<LONG>(next_ + 1);
      }
    }
    if (fetched) *fetched = n;
    return n == wanted ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    next_ += count;
    if (next_ <= objects_.size()) return S_OK;
    // Clamped to the end: with three children and the cursor at 1, Skip(2) reaches 3 and succeeds,
    // while Skip(3) would reach 4, stays at 3 and gives S_FALSE.
    next_ = objects_.size();
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    next_ = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** out) override {
    if (!out) return E_POINTER;
    // A clone has its own cursor, and also its own set of child servers over the same nodes.
    auto* copy = new AccServer(node_, origin_);
    copy->next_ = next_;
    *out = copy;
    return S_OK;
  }

 private:
  // Gives back only the parent's references; a child that a client still holds lives on with its
  // own node_.
  ~AccServer() {
    for (AccServer* o : objects_)
      if (o) o->Release();
  }

  static HRESULT noText(BSTR* out) {
    if (out) *out = nullptr;
    return S_FALSE;
  }
  static HRESULT noVariant(VARIANT* out) {
    if (out) VariantInit(out);
    return S_FALSE;
  }
  // A role is a ROLE_SYSTEM number, or a text some servers give instead.
  static HRESULT roleOf(const AccVariant& role, VARIANT* out) {
    if (role.type == AccVariant::Type::String) {
      out->vt = VT_BSTR;
      out->bstrVal = SysAllocString(fetchora::win32::toWide(role.s).c_str());
      return S_OK;
    }
    out->vt = VT_I4;
    out->lVal = role.i;
    return S_OK;
  }

  // 0-based index of a child id, or -1.
  int childIndex(const VARIANT& id) const {
    // The test for less than 1 comes before the cast, which would turn a negative id into a huge
    // number. With three children, ids 1 to 3 give 0 to 2, and 0 or 4 gives -1.
    if (id.vt != VT_I4 || id.lVal < 1 || static_cast<std::size_t>(id.lVal) > node_->children.size())
      return -1;
    return static_cast<int>(id.lVal - 1);
  }
  // Finds the node an id speaks of: this one for VT_EMPTY or CHILDID_SELF, otherwise a direct
  // child, or null for a bad id. The pointer is borrowed from node_.
  const AccNode* target(const VARIANT& id) const {
    if (id.vt == VT_EMPTY || (id.vt == VT_I4 && id.lVal == CHILDID_SELF)) return node_.get();
    const int index = childIndex(id);
    return index < 0 ? nullptr : node_->children[static_cast<std::size_t>(index)].get();
  }

  // Starts at 1 for the creator: the caller of serveAccTree for the root, the parent's objects_
  // for a child.
  LONG refs_ = 1;
  AccNodePtr node_;
  POINT origin_;
  std::vector<AccServer*> objects_;  // null for simple elements
  std::size_t next_ = 0;
};

}  // namespace

IAccessible* serveAccTree(AccNodePtr root, POINT origin) {
  return new AccServer(std::move(root), origin);
}

}  // namespace fakeqq
