// Property declarations of the grid's settings objects. Each names a field f<Name>, its reader
// <Name>() and a writer Set<Name>(v):
//   QV_STORED           stores only
//   QV_NOTIFY           stores, then calls the object's Changed()
//   QV_NOTIFY_CHANGED   does nothing for an equal value, else stores and calls Changed()
// Use them inside a class body; each leaves the access at public.
#pragma once

#define QV_STORED(Type, Name, Default)            \
 public:                                          \
  const Type& Name() const { return f##Name; }    \
  void Set##Name(Type Value) { f##Name = Value; } \
                                                  \
 protected:                                       \
  Type f##Name = Default;                         \
                                                  \
 public:

#define QV_NOTIFY(Type, Name, Default)  \
 public:                                \
  Type Name() const { return f##Name; } \
  void Set##Name(Type Value) {          \
    f##Name = Value;                    \
    Changed();                          \
  }                                     \
                                        \
 protected:                             \
  Type f##Name = Default;               \
                                        \
 public:

#define QV_NOTIFY_CHANGED(Type, Name, Default) \
 public:                                       \
  Type Name() const { return f##Name; }        \
  void Set##Name(Type Value) {                 \
    if (f##Name == Value) return;              \
    f##Name = Value;                           \
    Changed();                                 \
  }                                            \
                                               \
 protected:                                    \
  Type f##Name = Default;                      \
                                               \
 public:

// Copies one property's field from `src` in an Assign.
#define QV_COPY(Name) f##Name = src->f##Name
