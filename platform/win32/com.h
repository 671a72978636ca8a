// Owners of COM objects and of the memory COM hands out: interface pointers,
// BSTRs, VARIANTs and shell item lists.
#pragma once

#include <ole2.h>
#include <oleauto.h>
#include <shlobj.h>
#include <windows.h>

#include <utility>

#include "platform/win32/unique_resource.h"

namespace fetchora::win32 {

// One reference to a COM interface, released when the owner goes.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over a reference the caller already holds.
  explicit ComPtr(T* p) : p_(p) {}
  ~ComPtr() { reset(); }
  ComPtr(const ComPtr& other) : p_(other.p_) {
    if (p_) p_->AddRef();
  }
  ComPtr& operator=(const ComPtr& other) {
    if (this != &other) {
      if (other.p_) other.p_->AddRef();
      reset(other.p_);
    }
    return *this;
  }
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) reset(std::exchange(other.p_, nullptr));
    return *this;
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

  void reset(T* p = nullptr) {
    T* old = std::exchange(p_, p);
    if (old) old->Release();
  }
  // For functions that return a new reference through a T** argument.
  T** receive() {
    reset();
    return &p_;
  }
  void** receiveVoid() { return reinterpret_cast<void**>(receive()); }

  // QueryInterface for another interface; empty when the object has none.
  template <typename U>
  ComPtr<U> query(const IID& iid) const {
    ComPtr<U> out;
    if (p_ && FAILED(p_->QueryInterface(iid, out.receiveVoid()))) out.reset();
    return out;
  }

 private:
  T* p_ = nullptr;
};

struct BstrTraits {
  using Value = BSTR;
  static Value none() { return nullptr; }
  static bool valid(Value v) { return v != nullptr; }
  static void close(Value v) { SysFreeString(v); }
};
using UniqueBstr = UniqueResource<BstrTraits>;

// A shell item list (SHGetSpecialFolderLocation, SHBrowseForFolderW).
struct PidlTraits {
  using Value = LPITEMIDLIST;
  static Value none() { return nullptr; }
  static bool valid(Value v) { return v != nullptr; }
  static void close(Value v) { CoTaskMemFree(v); }
};
using UniquePidl = UniqueResource<PidlTraits>;

// A VARIANT that is cleared when it goes.
class OwnedVariant {
 public:
  OwnedVariant() { VariantInit(&v_); }
  ~OwnedVariant() { VariantClear(&v_); }
  OwnedVariant(const OwnedVariant&) = delete;
  OwnedVariant& operator=(const OwnedVariant&) = delete;

  VARIANT& get() { return v_; }
  const VARIANT& get() const { return v_; }
  VARIANT* receive() {
    VariantClear(&v_);
    return &v_;
  }

 private:
  VARIANT v_;
};

}  // namespace fetchora::win32
