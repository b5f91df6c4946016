// The class registry: which native window class, handler and class style each
// widget tag gets. The classes are registered with the host the first time a
// native widget is built.
#pragma once

#include <cstdint>

#include "host/window.h"
#include "platform/status.h"

struct NativeWidget;

enum class ClassHandler : uint8_t {
  kGeneric,  // genericWindowHandler
  kPane,     // paneWindowHandler
  kOwn,      // the class's own, installed with ClassSetHandler
  kNone,     // a host control: the host's own handler
};

// Class style bit that asks for no background brush. It is a registration
// option, never a window style bit.
constexpr uint32_t kClassNoBackground = 0x20000000;

// Builds the window of a class without a registered native class (list view
// columns): (parent window, 1, id, caption) -> status.
using ClassCreateProc = Status (*)(HostWindow parent, uint32_t kind, uint16_t id, const char16_t* caption);

struct ClassRecord {
  uint32_t tag;
  const char16_t* nativeClass;  // null when the record has its own creation procedure
  ClassHandler handler;
  int16_t extraBytes;           // -1: not registered; windows come from the creation procedure
  uint16_t zero;
  uint32_t classStyle;
};

// The 38 records in their fixed order.
const ClassRecord* ClassTable();
constexpr uint32_t kClassCount = 39;
const ClassRecord* ClassFind(uint32_t tag);

// Installs the handler of a class whose records say kOwn (until one is
// installed, its windows use the generic handler), or the creation procedure
// of a record with extra bytes -1.
void ClassSetHandler(uint32_t tag, HostWindowProc handler);
void ClassSetCreateProc(uint32_t tag, ClassCreateProc proc);

// Registers every record with a handler and extra bytes other than -1, once
// per process; the first failure stops and is returned.
Status ClassRegisterAll();

// Makes the window of a native widget (its tag picks the class) and attaches
// the widget to it. Returns the host's error on failure.
Status ClassCreateWindow(NativeWidget* w, uint32_t style, uint32_t extra, const char16_t* caption);

// Forgets installed handlers and creation procedures (tests). Registration
// with the host stays: the host keeps classes for the life of the process.
void ClassRegistryReset();
