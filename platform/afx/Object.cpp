/*
 * Keeps a process-wide list of class descriptors and answers questions about them. Static
 * AFX_CLASSINIT objects add their descriptors to the list, FromName searches it, and creation by
 * name builds on that search. Kind tests don't touch the list: they follow the base pointers that
 * link the descriptors.
 */
#include "platform/afx/Object.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace {

struct ClassRegistry {
  std::mutex lock;
  std::vector<const CRuntimeClass*> classes;
};

ClassRegistry& Registry()
{
  // A function-local static is built on first use, so registrations from static constructors in
  // other source files work in whatever order they run.
  static ClassRegistry registry;
  return registry;
}

}  // namespace

const CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), 0xFFFF, nullptr, nullptr};
static const AFX_CLASSINIT _init_CObject(&CObject::classCObject);

AFX_CLASSINIT::AFX_CLASSINIT(const CRuntimeClass* pNewClass)
{
  ClassRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.lock);
  // Only the pointer is kept, so the descriptor must live as long as the list.
  registry.classes.push_back(pNewClass);
}

CObject* CRuntimeClass::CreateObject() const
{
  return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
  // The walk starts at this class, so a class counts as derived from itself; a null pBaseClass
  // gives FALSE.
  for (const CRuntimeClass* p = this; p; p = p->m_pBaseClass)
    if (p == pBaseClass) return TRUE;
  return FALSE;
}

const CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName)
{
  if (!lpszClassName) return nullptr;
  ClassRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.lock);
  for (const CRuntimeClass* p : registry.classes)
    if (std::strcmp(p->m_lpszClassName, lpszClassName) == 0) return p;
  return nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCSTR lpszClassName)
{
  const CRuntimeClass* p = FromName(lpszClassName);
  // FromName has released the registry lock by now, so a constructor may look up classes itself.
  return p ? p->CreateObject() : nullptr;
}

CRuntimeClass* CObject::GetRuntimeClass() const
{
  return RUNTIME_CLASS(CObject);
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const
{
  return GetRuntimeClass()->IsDerivedFrom(pClass);
}

BOOL CObject::IsSerializable() const
{
  return GetRuntimeClass()->m_wSchema != 0xFFFF;
}

void CObject::Serialize(CArchive&) {}
