// CObject and run-time class information: dynamic creation, kind tests and serial schemas.
#pragma once

#include "platform/base/WinTypes.h"

class CObject;
class CArchive;

// A static descriptor stands for each class that uses the macros below, and its address is the
// identity of the class: kind tests compare pointers, not names. The m_pBaseClass links form a
// chain that ends with null at CObject.
struct CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;  // 0xFFFF for classes that are not serializable
  // Null for classes without dynamic creation; CreateObject then returns null.
  CObject* (*m_pfnCreateObject)();
  const CRuntimeClass* m_pBaseClass;

  CObject* CreateObject() const;
  BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;

  // Classes created from their names (archives, stored settings) are looked up here.
  static const CRuntimeClass* FromName(LPCSTR lpszClassName);
  // Returns null both for an unknown name and for a class that has no factory function.
  static CObject* CreateObject(LPCSTR lpszClassName);

  // Archive form of a class reference; implemented with CArchive.
  void Store(CArchive& ar) const;
  static const CRuntimeClass* Load(CArchive& ar, UINT* pwSchemaNum);
};

// Registers a class so that FromName finds it; one static instance per IMPLEMENT_ macro.
struct AFX_CLASSINIT {
  explicit AFX_CLASSINIT(const CRuntimeClass* pNewClass);
};

// The const_cast only serves the non-const return type of GetRuntimeClass; descriptors are defined
// const and must not be written through this pointer.
#define RUNTIME_CLASS(class_name) (const_cast<CRuntimeClass*>(&class_name::class##class_name))

// Leaves the class in public access, so members that follow need their own access specifier.
#define DECLARE_DYNAMIC(class_name)             \
 public:                                        \
  static const CRuntimeClass class##class_name; \
  CRuntimeClass* GetRuntimeClass() const override;

// The static CreateObject has the signature of m_pfnCreateObject, so its address can be stored in
// the descriptor.
#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) \
  DECLARE_DYNCREATE(class_name)    \
  friend CArchive& operator>>(CArchive& ar, class_name*& pOb);

// Defines the descriptor, the object that registers it and the GetRuntimeClass override together.
// Use it once per class, in a source file; the base class needs a descriptor too, because its
// address is stored here.
#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                           \
  const CRuntimeClass class_name::class##class_name = {#class_name, sizeof(class class_name), wSchema, \
                                                       pfnNew, RUNTIME_CLASS(base_class_name)};        \
  static const AFX_CLASSINIT _init_##class_name(&class_name::class##class_name);                       \
  CRuntimeClass* class_name::GetRuntimeClass() const                                                   \
  {                                                                                                    \
    return RUNTIME_CLASS(class_name);                                                                  \
  }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
  IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

// The class needs a constructor callable without arguments, because the factory uses a plain new;
// the caller owns the object.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name) \
  CObject* class_name::CreateObject()                    \
  {                                                      \
    return new class_name;                               \
  }                                                      \
  IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

// The expected descriptor goes to ReadObject; the static_cast that follows checks nothing itself.
#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                           \
  CObject* class_name::CreateObject()                                                    \
  {                                                                                      \
    return new class_name;                                                               \
  }                                                                                      \
  IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject) \
  CArchive& operator>>(CArchive& ar, class_name*& pOb)                                   \
  {                                                                                      \
    pOb = static_cast<class_name*>(ar.ReadObject(RUNTIME_CLASS(class_name)));            \
    return ar;                                                                           \
  }

// Or-ed into a schema number: the class accepts every older schema (GetObjectSchema tells which).
#define VERSIONABLE_SCHEMA (0x80000000)

// The virtual destructor lets an object from a factory be deleted through the CObject pointer it
// came as. Copying is deleted here, so derived classes get no implicit copy either.
class CObject {
 public:
  static const CRuntimeClass classCObject;
  virtual CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject() = default;

  BOOL IsKindOf(const CRuntimeClass* pClass) const;
  BOOL IsSerializable() const;
  virtual void Serialize(CArchive& ar);

 protected:
  CObject() = default;

 private:
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
};

// Casts that check the run-time class, as DYNAMIC_DOWNCAST does.
inline CObject* DynamicDowncast(const CRuntimeClass* pClass, CObject* pObject)
{
  // A null object gives null without a test. The kind test has to come before the static_cast in
  // DYNAMIC_DOWNCAST, which only changes the pointer type.
  return pObject && pObject->IsKindOf(pClass) ? pObject : nullptr;
}
#define DYNAMIC_DOWNCAST(class_name, object) \
  (static_cast<class_name*>(DynamicDowncast(RUNTIME_CLASS(class_name), (object))))
// Unlike DYNAMIC_DOWNCAST this consults no descriptor, so the caller must already know the class
// of the object.
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))
